/*
 * Turns inventory replies into JSON and request bodies into typed requests. On the way out, a
 * to_json copies its struct's fields under fixed keys and calls to_json on the rows it holds, so a
 * report is built from the inside out. On the way in, a Decode function opens the body with
 * RequestFields::Of, reads the fields one by one into a local request and returns at the first
 * failure, so the caller gets either a whole request or one error. The functions share no state,
 * and nothing here looks up whether an outlet, product or item exists.
 */
#include "internal/contract/inventory_contract.hpp"

#include "internal/contract/json_fields.hpp"
#include "internal/contract/product_contract.hpp"
#include "internal/contract/request_fields.hpp"
#include "internal/util/shapes.hpp"

namespace pos::contract {

namespace {

// Wraps the decoder's wording in an invalid error. The restock decoder needs it because it walks
// its list by hand instead of through a RequestFields reader.
Error field_type_error(const nlohmann::json& v, std::string_view field, std::string_view go_type) {
    return Error::invalid(fields::FieldTypeErrorText(v, field, go_type));
}

}  // namespace

// ProductID feeds both the top-level "product_id" and the id inside "product", so the two cannot
// differ.
util::Json InventoryResponse::to_json() const {
    // The product in the product reply shape with only its id and name filled.
    ProductResponse product;
    product.id = ProductID;
    product.name = ProductName;
    product.metadata = util::JsonMap();  // null
    product.is_active = false;

    util::Json j = util::Json::object();
    j["id"] = util::json_uuid(ID);
    j["outlet_id"] = util::json_uuid(OutletID);
    j["product_id"] = util::json_uuid(ProductID);
    j["quantity"] = Quantity;
    j["reorder_level"] = ReorderLevel;
    j["is_low_stock"] = IsLowStock;
    j["updated_at"] = util::json_time(UpdatedAt);
    j["product"] = product.to_json();
    return j;
}

// The bare array, with no paging keys around it; no rows gives [].
util::Json InventoryResponsesJson(const std::vector<InventoryResponse>& rows) {
    util::Json list = util::Json::array();
    for (const auto& r : rows) list.push_back(r.to_json());
    return list;
}

util::Json RestockItemResult::to_json() const {
    util::Json j = util::Json::object();
    j["item_id"] = util::json_uuid(ItemID);
    j["item_type"] = ItemType;
    j["item_name"] = ItemName;
    j["previous_quantity"] = PreviousQty;
    j["new_quantity"] = NewQty;
    j["added_quantity"] = AddedQty;
    j["success"] = Success;
    // Inside this struct Error is the string member, which hides the error type of the same name.
    // The key depends on that text alone, not on Success.
    if (!Error.empty()) j["error"] = Error;
    return j;
}

util::Json RestockInventoryResponse::to_json() const {
    util::Json items = util::Json::array();
    for (const auto& i : Items) items.push_back(i.to_json());
    util::Json j = util::Json::object();
    j["outlet_id"] = util::json_uuid(OutletID);
    j["items"] = std::move(items);
    j["reason"] = Reason;
    j["restocked_at"] = util::json_time(RestockedAt);
    return j;
}

// The outlet id and the generation time are already text in this struct, so they go out as they
// are, without json_uuid or json_time.
util::Json InventoryReportSummaryResponse::to_json() const {
    util::Json j = util::Json::object();
    j["total_products"] = TotalProducts;
    j["total_ingredients"] = TotalIngredients;
    j["total_value"] = TotalValue;
    j["low_stock_products"] = LowStockProducts;
    j["low_stock_ingredients"] = LowStockIngredients;
    j["zero_stock_products"] = ZeroStockProducts;
    j["zero_stock_ingredients"] = ZeroStockIngredients;
    j["total_sold_products"] = TotalSoldProducts;
    j["total_sold_ingredients"] = TotalSoldIngredients;
    j["outlet_id"] = OutletID;
    j["outlet_name"] = OutletName;
    j["generated_at"] = GeneratedAt;
    return j;
}

namespace {

// "quantity" to "updated_at": the figures both report rows carry.
template <class Row>
void add_stock_figures(util::Json& j, const Row& r) {
    // Row is a template parameter because the two row structs share no base. A figure added here
    // must exist under the same name in both structs, or one of the two calls stops compiling.
    j["quantity"] = r.Quantity;
    j["reorder_level"] = r.ReorderLevel;
    j["unit_cost"] = r.UnitCost;
    j["total_value"] = r.TotalValue;
    j["total_in"] = r.TotalIn;
    j["total_out"] = r.TotalOut;
    j["is_low_stock"] = r.IsLowStock;
    j["is_zero_stock"] = r.IsZeroStock;
    j["updated_at"] = r.UpdatedAt;
}

}  // namespace

util::Json InventoryProductDetailResponse::to_json() const {
    util::Json j = util::Json::object();
    j["id"] = ID;
    j["product_id"] = ProductID;
    j["product_name"] = ProductName;
    j["category_name"] = CategoryName;
    add_stock_figures(j, *this);
    return j;
}

util::Json InventoryIngredientDetailResponse::to_json() const {
    util::Json j = util::Json::object();
    j["id"] = ID;
    j["ingredient_id"] = IngredientID;
    j["ingredient_name"] = IngredientName;
    j["unit_name"] = UnitName;
    add_stock_figures(j, *this);
    return j;
}

util::Json InventoryReportDetailResponse::to_json() const {
    util::Json products = util::Json::array();
    for (const auto& p : Products) products.push_back(p.to_json());
    util::Json ingredients = util::Json::array();
    for (const auto& i : Ingredients) ingredients.push_back(i.to_json());
    util::Json j = util::Json::object();
    // The key is written even without a summary. Both arms are Json so that the conditional has a
    // single type.
    j["summary"] = Summary ? Summary->to_json() : util::Json(nullptr);
    j["products"] = std::move(products);
    j["ingredients"] = std::move(ingredients);
    return j;
}

// The order of the reads decides which error is reported: with outlet_id and quantity both wrong,
// the caller hears only about outlet_id.
Result<CreateInventoryRequest> DecodeCreateInventoryRequest(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "CreateInventoryRequest");
    if (!f) return fail(f.error());
    CreateInventoryRequest r;
    if (auto st = f->Uuid("outlet_id", r.OutletID); !st) return fail(st.error());
    if (auto st = f->Uuid("product_id", r.ProductID); !st) return fail(st.error());
    if (auto st = f->Int("quantity", r.Quantity); !st) return fail(st.error());
    if (auto st = f->Int("reorder_level", r.ReorderLevel); !st) return fail(st.error());
    return r;
}

// Reads into optionals, so a quantity that was sent as 0 stays distinct from one that was not
// sent.
Result<UpdateInventoryRequest> DecodeUpdateInventoryRequest(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "UpdateInventoryRequest");
    if (!f) return fail(f.error());
    UpdateInventoryRequest r;
    if (auto st = f->OptInt("quantity", r.Quantity); !st) return fail(st.error());
    if (auto st = f->OptInt("reorder_level", r.ReorderLevel); !st) return fail(st.error());
    return r;
}

Result<AdjustInventoryRequest> DecodeAdjustInventoryRequest(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "AdjustInventoryRequest");
    if (!f) return fail(f.error());
    AdjustInventoryRequest r;
    if (auto st = f->Uuid("product_id", r.ProductID); !st) return fail(st.error());
    if (auto st = f->Uuid("outlet_id", r.OutletID); !st) return fail(st.error());
    if (auto st = f->Int("delta", r.Delta); !st) return fail(st.error());
    if (auto st = f->Text("reason", r.Reason); !st) return fail(st.error());
    return r;
}

// Reads the outlet, then the list, then the reason, so a bad list is reported before a bad reason.
// Entries keep their body order and are not merged: two with the same item_id stay two.
Result<RestockInventoryRequest> DecodeRestockInventoryRequest(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "RestockInventoryRequest");
    if (!f) return fail(f.error());
    RestockInventoryRequest r;
    if (auto st = f->Uuid("outlet_id", r.OutletID); !st) return fail(st.error());
    if (body.is_object()) {
        // An absent or null list is no error and leaves Items empty, the same result as [].
        if (const auto* items = fields::Find(body, "items"); items && !items->is_null()) {
            if (!items->is_array()) {
                // The expected type here is the list. For "items": "x" the text ends in "cannot
                // unmarshal string into Go struct field RestockInventoryRequest.items of type
                // []contract.RestockItem".
                return fail(field_type_error(*items, "RestockInventoryRequest.items", "[]contract.RestockItem"));
            }
            for (const auto& item : *items) {
                // A wrong element is reported with the element type, without the [] prefix, so [7]
                // gives "number" and "contract.RestockItem". A null element is let through to
                // RequestFields::Of.
                if (!item.is_object() && !item.is_null()) {
                    return fail(field_type_error(item, "RestockInventoryRequest.items", "contract.RestockItem"));
                }
                auto fi = RequestFields::Of(item, "contract", "RestockInventoryRequest.items");
                if (!fi) return fail(fi.error());
                RestockItem ri;
                if (auto st = fi->Uuid("item_id", ri.ItemID); !st) return fail(st.error());
                if (auto st = fi->Text("item_type", ri.ItemType); !st) return fail(st.error());
                if (auto st = fi->Int("quantity", ri.Quantity); !st) return fail(st.error());
                r.Items.push_back(std::move(ri));
            }
        }
    }
    if (auto st = f->Text("reason", r.Reason); !st) return fail(st.error());
    return r;
}

}  // namespace pos::contract
