/*
 * Turns purchase-order request bodies into typed structs and writes reply structs back out as
 * JSON. Both FromJson methods take the same path: RequestFields accepts an object or null and
 * reads the single-valued fields, array_field then fetches each list, and read_items or read_ids
 * converts its elements. The first failure found ends the read, so a caller gets either a whole
 * request or one error. Business rules are not checked here: a negative quantity passes, and dates
 * stay texts as sent. In the other direction the to_json methods nest, from the list reply down to
 * items and attachments.
 */
#include "internal/contract/purchase_order_contract.hpp"

#include "internal/contract/file_contract.hpp"
#include "internal/contract/json_fields.hpp"
#include "internal/contract/request_fields.hpp"
#include "internal/util/shapes.hpp"

namespace pos::contract {

namespace {

// These names end up in failure texts, both as the type name for a bad body and as the start of
// field paths, so renaming one changes what clients read.
constexpr const char* kCreateShape = "CreatePurchaseOrderRequest";
constexpr const char* kUpdateShape = "UpdatePurchaseOrderRequest";

// Expects field as the full path, such as CreatePurchaseOrderRequest.items, since no shape name is
// added here.
Error field_type_error(const nlohmann::json& v, const std::string& field, std::string_view go_type) {
    return Error::invalid(fields::FieldTypeErrorText(v, field, go_type));
}

// The array under key: nullptr when absent or null; a value that is not an
// array fails as the decoder names it.
Result<const nlohmann::json*> array_field(const nlohmann::json& body, std::string_view key, const std::string& shape,
                                          std::string_view go_type) {
    // Success has two forms, a null pointer for no list and a pointer into body for a list, so
    // callers test the Result first and the pointer second. A null body, which RequestFields::Of
    // accepts, ends here before any key lookup. The pointer is good only while body lives.
    if (!body.is_object()) return static_cast<const nlohmann::json*>(nullptr);
    const auto* v = fields::Find(body, key);
    if (!v || v->is_null()) return static_cast<const nlohmann::json*>(nullptr);
    if (!v->is_array()) return fail(field_type_error(*v, shape + "." + std::string(key), go_type));
    return v;
}

// Each element of a list of UUID texts.
Result<std::vector<util::Uuid>> read_ids(const nlohmann::json& list, const std::string& field) {
    std::vector<util::Uuid> out;
    for (const auto& v : list) {
        // A null element keeps its place as a default Uuid instead of being dropped, so a list of
        // one null and one id gives two entries.
        if (v.is_null()) {
            out.push_back(util::Uuid{});
            continue;
        }
        if (!v.is_string()) return fail(field_type_error(v, field, "uuid.UUID"));
        const auto text = v.get<std::string>();
        auto id = util::parse_uuid(text);
        if (!id) return fail(Error::invalid(UuidParseErrorText(text)));
        out.push_back(*id);
    }
    return out;
}

// Each element of a list of line objects, read with read_one.
template <class Item, class ReadOne>
Result<std::vector<Item>> read_items(const nlohmann::json& list, const std::string& field, std::string_view go_type,
                                     ReadOne read_one) {
    std::vector<Item> out;
    for (const auto& v : list) {
        // Null passes and yields an item with its default values. Other non-objects are refused
        // here because RequestFields::Of would word the failure as a whole-value error, not as one
        // of the field.
        if (!v.is_object() && !v.is_null()) return fail(field_type_error(v, field, go_type));
        // Passing the list's path as the shape gives errors inside an element their full path: a
        // text under quantity is reported for CreatePurchaseOrderRequest.items.quantity.
        auto f = RequestFields::Of(v, "contract", field);
        if (!f) return fail(f.error());
        // A fresh item per element matters because the readers leave absent keys untouched; a
        // reused one would carry values over from the element before.
        Item item;
        if (auto st = read_one(*f, item); !st) return fail(st.error());
        out.push_back(std::move(item));
    }
    return out;
}

Status read_create_item(const RequestFields& f, CreatePurchaseOrderItemRequest& it) {
    // The braces run all five readers, left to right, before the loop looks at a result. The
    // failure returned is therefore the first in this written order, not the first in the body,
    // and reordering the entries changes which text a client sees when two fields are wrong.
    for (auto st : {f.Uuid("ingredient_id", it.ingredient_id), f.OptText("description", it.description),
                    f.Number("quantity", it.quantity), f.Uuid("unit_id", it.unit_id), f.Number("amount", it.amount)}) {
        if (!st) return st;
    }
    return ok();
}

Status read_update_item(const RequestFields& f, UpdatePurchaseOrderItemRequest& it) {
    for (auto st : {f.OptUuid("id", it.id), f.OptUuid("ingredient_id", it.ingredient_id),
                    f.OptText("description", it.description), f.OptNumber("quantity", it.quantity),
                    f.OptUuid("unit_id", it.unit_id), f.OptNumber("amount", it.amount)}) {
        if (!st) return st;
    }
    return ok();
}

}  // namespace

// Single fields come first, then items, then attachment ids, so a bad vendor_id is reported ahead
// of a bad item.
Result<CreatePurchaseOrderRequest> CreatePurchaseOrderRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", kCreateShape);
    if (!f) return fail(f.error());
    CreatePurchaseOrderRequest r;
    for (auto st : {f->Uuid("vendor_id", r.vendor_id), f->Text("po_number", r.po_number),
                    f->Text("transaction_date", r.transaction_date), f->Text("due_date", r.due_date),
                    f->OptText("reference", r.reference), f->OptText("status", r.status),
                    f->OptText("message", r.message)}) {
        if (!st) return fail(st.error());
    }
    const std::string shape = kCreateShape;
    auto items = array_field(body, "items", shape, "[]contract.CreatePurchaseOrderItemRequest");
    if (!items) return fail(items.error());
    // Missing, null and [] all end as the same empty vector here, since items is not optional in a
    // create request.
    if (*items) {
        auto list = read_items<CreatePurchaseOrderItemRequest>(**items, shape + ".items",
                                                               "contract.CreatePurchaseOrderItemRequest",
                                                               read_create_item);
        if (!list) return fail(list.error());
        r.items = std::move(*list);
    }
    auto ids = array_field(body, "attachment_file_ids", shape, "[]uuid.UUID");
    if (!ids) return fail(ids.error());
    if (*ids) {
        auto list = read_ids(**ids, shape + ".attachment_file_ids");
        if (!list) return fail(list.error());
        r.attachment_file_ids = std::move(*list);
    }
    return r;
}

Result<UpdatePurchaseOrderRequest> UpdatePurchaseOrderRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", kUpdateShape);
    if (!f) return fail(f.error());
    UpdatePurchaseOrderRequest r;
    for (auto st : {f->OptUuid("vendor_id", r.vendor_id), f->OptText("po_number", r.po_number),
                    f->OptText("transaction_date", r.transaction_date), f->OptText("due_date", r.due_date),
                    f->OptText("reference", r.reference), f->OptText("status", r.status),
                    f->OptText("message", r.message)}) {
        if (!st) return fail(st.error());
    }
    const std::string shape = kUpdateShape;
    auto items = array_field(body, "items", shape, "[]contract.UpdatePurchaseOrderItemRequest");
    if (!items) return fail(items.error());
    // Assigning even an empty list sets the optional, so [] gives a present vector of size 0 while
    // a missing key gives no vector.
    if (*items) {
        auto list = read_items<UpdatePurchaseOrderItemRequest>(**items, shape + ".items",
                                                               "contract.UpdatePurchaseOrderItemRequest",
                                                               read_update_item);
        if (!list) return fail(list.error());
        r.items = std::move(*list);
    }
    auto ids = array_field(body, "attachment_file_ids", shape, "[]uuid.UUID");
    if (!ids) return fail(ids.error());
    if (*ids) {
        auto list = read_ids(**ids, shape + ".attachment_file_ids");
        if (!list) return fail(list.error());
        r.attachment_file_ids = std::move(*list);
    }
    return r;
}

// The ingredient and unit ids are written even when the nested objects were not filled in.
util::Json PurchaseOrderItemResponse::to_json() const {
    util::Json j = util::Json::object();
    j["id"] = util::json_uuid(id);
    j["purchase_order_id"] = util::json_uuid(purchase_order_id);
    j["ingredient_id"] = util::json_uuid(ingredient_id);
    j["description"] = util::json_opt(description);
    j["quantity"] = quantity;
    j["unit_id"] = util::json_uuid(unit_id);
    j["amount"] = amount;
    j["created_at"] = util::json_time(created_at);
    j["updated_at"] = util::json_time(updated_at);
    if (ingredient) j["ingredient"] = ingredient->to_json();
    if (unit) j["unit"] = unit->to_json();
    return j;
}

util::Json PurchaseOrderAttachmentResponse::to_json() const {
    util::Json j = util::Json::object();
    j["id"] = util::json_uuid(id);
    j["purchase_order_id"] = util::json_uuid(purchase_order_id);
    j["file_id"] = util::json_uuid(file_id);
    j["created_at"] = util::json_time(created_at);
    if (file) j["file"] = FileResponseJson(*file);
    return j;
}

// total_amount is written as stored, not summed from the items.
util::Json PurchaseOrderResponse::to_json() const {
    util::Json j = util::Json::object();
    j["id"] = util::json_uuid(id);
    j["organization_id"] = util::json_uuid(organization_id);
    j["vendor_id"] = util::json_uuid(vendor_id);
    j["po_number"] = po_number;
    j["transaction_date"] = util::json_time(transaction_date);
    j["due_date"] = util::json_time(due_date);
    j["reference"] = util::json_opt(reference);
    j["status"] = status;
    j["message"] = util::json_opt(message);
    j["total_amount"] = total_amount;
    j["created_at"] = util::json_time(created_at);
    j["updated_at"] = util::json_time(updated_at);
    if (vendor) j["vendor"] = vendor->to_json();
    // An order without items has no items key at all, unlike the list of orders below, which is
    // written as [] when empty.
    if (!items.empty()) {
        util::Json list = util::Json::array();
        for (const auto& it : items) list.push_back(it.to_json());
        j["items"] = std::move(list);
    }
    if (!attachments.empty()) {
        util::Json list = util::Json::array();
        for (const auto& a : attachments) list.push_back(a.to_json());
        j["attachments"] = std::move(list);
    }
    return j;
}

util::Json PurchaseOrdersToJson(const std::vector<PurchaseOrderResponse>& pos) {
    util::Json list = util::Json::array();
    for (const auto& po : pos) list.push_back(po.to_json());
    return list;
}

// The paging figures go out as the caller set them; total_pages is not worked out from total_count
// and limit.
util::Json ListPurchaseOrdersResponse::to_json() const {
    util::Json j = util::Json::object();
    j["purchase_orders"] = PurchaseOrdersToJson(purchase_orders);
    j["total_count"] = total_count;
    j["page"] = page;
    j["limit"] = limit;
    j["total_pages"] = total_pages;
    return j;
}

}  // namespace pos::contract
