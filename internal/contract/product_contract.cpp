/*
 * Decodes product create and update bodies and writes products and their variants as JSON.
 * Top-level fields go through a RequestFields reader, while whole numbers and variants are looked
 * up in the body directly by the helpers here, which build their own failure texts. Each decoder
 * reads in a fixed order and returns at the first failure, so that order decides which error a
 * caller sees when several keys are bad. On the way out, a product embeds its variants through
 * their own to_json.
 */
#include "internal/contract/product_contract.hpp"

#include "internal/contract/json_fields.hpp"
#include "internal/contract/request_fields.hpp"
#include "internal/util/shapes.hpp"

namespace pos::contract {

namespace {

// Type name for metadata, shared by the product-level reads and read_variant so that both levels
// name the same type.
constexpr const char* kMapType = "map[string]interface {}";

// Builds the failure text for a value of the wrong JSON type. Shape "CreateProductRequest", path
// "variants.name" and type "string" end it with "into Go struct field
// CreateProductRequest.variants.name of type string". A number also has its value printed after
// its kind.
Error type_error(std::string_view shape, std::string_view path, const nlohmann::json& v, std::string_view go_type) {
    std::string text = "json: cannot unmarshal ";
    text.append(fields::JsonKind(v));
    if (v.is_number()) text.append(" ").append(v.dump());
    text.append(" into Go struct field ").append(shape).append(".").append(path).append(" of type ").append(go_type);
    return Error::invalid(std::move(text));
}

// A whole number under key (absent or null: unset).
Status read_opt_int(const nlohmann::json& obj, std::string_view shape, std::string_view key, std::string_view go_type,
                    std::optional<std::int64_t>& out) {
    // An absent key leaves out as it was, whereas an explicit null clears it. The two agree as
    // long as callers pass a field that is still unset, as both decoders do.
    const auto* v = fields::Find(obj, key);
    if (!v) return ok();
    if (v->is_null()) {
        out.reset();
        return ok();
    }
    // A value written as 3.0 is stored as a floating number and is refused even though it is
    // whole. The unsigned test keeps the later conversion from wrapping: 9223372036854775807
    // passes, 9223372036854775808 fails.
    if (!v->is_number_integer() || (v->is_number_unsigned() && v->get<std::uint64_t>() > INT64_MAX)) {
        return fail(type_error(shape, key, *v, go_type));
    }
    out = v->get<std::int64_t>();
    return ok();
}

// Reads one element of "variants". Failure texts name the outer request as the shape and put
// "variants." before the key, so they give no index of the failing element.
Result<CreateProductVariantRequest> read_variant(const nlohmann::json& item) {
    constexpr const char* shape = "CreateProductRequest";
    CreateProductVariantRequest v;
    // A null element is not skipped: it becomes a variant with default values, so [null,
    // {"name":"L"}] yields two variants. This has to come before the object check, which would
    // reject null.
    if (item.is_null()) return v;
    if (!item.is_object()) {
        return fail(type_error(shape, "variants", item, "contract.CreateProductVariantRequest"));
    }
    if (const auto* id = fields::Find(item, "product_id"); id && !id->is_null()) {
        // Two different failures are possible: a value that is not a string gets the type text,
        // and a string that does not parse gets the UUID text.
        if (!id->is_string()) return fail(type_error(shape, "variants.product_id", *id, "uuid.UUID"));
        auto parsed = util::parse_uuid(id->get<std::string>());
        if (!parsed) return fail(Error::invalid(UuidParseErrorText(id->get<std::string>())));
        v.product_id = *parsed;
    }
    if (const auto* name = fields::Find(item, "name"); name && !name->is_null()) {
        if (!name->is_string()) return fail(type_error(shape, "variants.name", *name, "string"));
        v.name = name->get<std::string>();
    }
    // The targets point into v, so a missing or null number simply keeps the 0 that v started
    // with.
    for (auto [key, target] : {std::pair<const char*, double*>{"price_modifier", &v.price_modifier},
                               std::pair<const char*, double*>{"cost", &v.cost}}) {
        const auto* n = fields::Find(item, key);
        if (!n || n->is_null()) continue;
        if (!n->is_number()) return fail(type_error(shape, std::string("variants.") + key, *n, "float64"));
        *target = n->get<double>();
    }
    if (const auto* md = fields::Find(item, "metadata"); md && !md->is_null()) {
        if (!md->is_object()) return fail(type_error(shape, "variants.metadata", *md, kMapType));
        v.metadata = *md;
    }
    return v;
}

}  // namespace

Result<CreateProductRequest> CreateProductRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "CreateProductRequest");
    if (!f) return fail(f.error());
    CreateProductRequest r;
    Status st;
    // Uuid, Text and Number fill plain fields, so after decoding an omitted price cannot be told
    // from a price of 0. The Opt readers keep that difference for the optional fields.
    if (!(st = f->Uuid("category_id", r.category_id))) return fail(st.error());
    if (!(st = f->OptText("sku", r.sku))) return fail(st.error());
    if (!(st = f->Text("name", r.name))) return fail(st.error());
    if (!(st = f->OptText("description", r.description))) return fail(st.error());
    if (!(st = f->Number("price", r.price))) return fail(st.error());
    if (!(st = f->Number("cost", r.cost))) return fail(st.error());
    if (!(st = f->Text("business_type", r.business_type))) return fail(st.error());
    if (!(st = f->OptText("image_url", r.image_url))) return fail(st.error());
    if (!(st = f->OptText("printer_type", r.printer_type))) return fail(st.error());
    if (!(st = f->OptObject("metadata", r.metadata, kMapType))) return fail(st.error());
    if (!(st = f->OptBool("is_active", r.is_active))) return fail(st.error());
    // A missing or null "variants" leaves the vector empty and is no error; another non-array
    // value fails the whole body.
    if (const auto* list = fields::Find(body, "variants"); list && !list->is_null()) {
        if (!list->is_array()) {
            return fail(type_error("CreateProductRequest", "variants", *list, "[]contract.CreateProductVariantRequest"));
        }
        for (const auto& item : *list) {
            // One bad element discards the entire request, including variants already read. The
            // order of the array is kept.
            auto v = read_variant(item);
            if (!v) return fail(v.error());
            r.variants.push_back(std::move(*v));
        }
    }
    if (!(st = read_opt_int(body, "CreateProductRequest", "initial_stock", "int", r.initial_stock))) return fail(st.error());
    if (!(st = read_opt_int(body, "CreateProductRequest", "reorder_level", "int", r.reorder_level))) return fail(st.error());
    // OptBool needs an optional to write to, while the request holds a plain bool; an unset value
    // becomes false here.
    std::optional<bool> create_inventory;
    if (!(st = f->OptBool("create_inventory", create_inventory))) return fail(st.error());
    r.create_inventory = create_inventory.value_or(false);
    return r;
}

bool UpdateProductRequest::HasAnyField() const {
    // Tests whether each optional is set, not what it holds: {"price":0} and {"is_active":false}
    // both count as a change, {} does not. A field added to the request must be added here too, or
    // a body holding just that field will look empty.
    return category_id || sku || name || description || price || cost || business_type || image_url ||
           printer_type || metadata || is_active || reorder_level;
}

Result<UpdateProductRequest> UpdateProductRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "UpdateProductRequest");
    if (!f) return fail(f.error());
    UpdateProductRequest r;
    Status st;
    // Stock on hand, variants and create_inventory are not read for an update, so sending them has
    // no effect on the request.
    if (!(st = f->OptUuid("category_id", r.category_id))) return fail(st.error());
    if (!(st = f->OptText("sku", r.sku))) return fail(st.error());
    if (!(st = f->OptText("name", r.name))) return fail(st.error());
    if (!(st = f->OptText("description", r.description))) return fail(st.error());
    if (!(st = f->OptNumber("price", r.price))) return fail(st.error());
    if (!(st = f->OptNumber("cost", r.cost))) return fail(st.error());
    if (!(st = f->OptText("business_type", r.business_type))) return fail(st.error());
    if (!(st = f->OptText("image_url", r.image_url))) return fail(st.error());
    if (!(st = f->OptText("printer_type", r.printer_type))) return fail(st.error());
    if (!(st = f->OptObject("metadata", r.metadata, kMapType))) return fail(st.error());
    if (!(st = f->OptBool("is_active", r.is_active))) return fail(st.error());
    if (!(st = read_opt_int(body, "UpdateProductRequest", "reorder_level", "int", r.reorder_level))) return fail(st.error());
    return r;
}

util::Json ProductVariantResponse::to_json() const {
    util::Json j = util::Json::object();
    // get_ptr gives a usable pointer only because j already holds an object; on a default null
    // value it would return a null pointer. Eight matches the keys written below.
    j.get_ptr<util::Json::object_t*>()->reserve(8);
    j["id"] = util::json_uuid(id);
    j["product_id"] = util::json_uuid(product_id);
    j["name"] = name;
    j["price_modifier"] = price_modifier;
    j["cost"] = cost;
    j["metadata"] = util::Json(metadata);
    j["created_at"] = util::json_time(created_at);
    j["updated_at"] = util::json_time(updated_at);
    return j;
}

util::Json ProductResponse::to_json() const {
    util::Json j = util::Json::object();
    // Fifteen keys are written unconditionally, and the sixteenth place is for "variants".
    j.get_ptr<util::Json::object_t*>()->reserve(16);
    j["id"] = util::json_uuid(id);
    j["organization_id"] = util::json_uuid(organization_id);
    j["category_id"] = util::json_uuid(category_id);
    // An unset sku, description or image_url still gets its key, unlike an empty variant list,
    // which drops its key further down.
    j["sku"] = util::json_opt(sku);
    j["name"] = name;
    j["description"] = util::json_opt(description);
    j["price"] = price;
    j["cost"] = cost;
    j["business_type"] = business_type;
    j["image_url"] = util::json_opt(image_url);
    j["printer_type"] = printer_type;
    j["metadata"] = util::Json(metadata);
    j["is_active"] = is_active;
    j["created_at"] = util::json_time(created_at);
    j["updated_at"] = util::json_time(updated_at);
    if (!variants.empty()) {
        util::Json list = util::Json::array();
        list.get_ptr<util::Json::array_t*>()->reserve(variants.size());
        for (const auto& v : variants) list.push_back(v.to_json());
        j["variants"] = std::move(list);
    }
    return j;
}

}  // namespace pos::contract
