/*
 * Decodes recipe bodies and writes recipes with their related records as JSON. The single and bulk
 * create decoders share read_line, which differs between them only in the shape and path used for
 * failure texts; the update decoder relies on the RequestFields reader instead. Decoding stops at
 * the first failure. Replies nest: a recipe embeds its product, variant and ingredient when set,
 * and an ingredient embeds its unit.
 */
#include "internal/contract/product_recipe_contract.hpp"

#include "internal/contract/json_fields.hpp"
#include "internal/contract/request_fields.hpp"
#include "internal/util/shapes.hpp"

namespace pos::contract {

namespace {

// Reads one create line; path prefixes the keys in the failure texts
// ("recipes." inside the bulk body).
Result<CreateProductRecipeRequest> read_line(const nlohmann::json& obj, const std::string& shape,
                                             const std::string& path) {
    // Joins shape, path and key into the field name. For "quantity" that gives
    // "CreateProductRecipeRequest.quantity" in a single body and
    // "BulkCreateProductRecipeRequest.recipes.quantity" in a bulk one.
    auto type_error = [&](std::string_view key, const nlohmann::json& v, std::string_view go_type) {
        return Error::invalid(fields::FieldTypeErrorText(v, shape + "." + path + std::string(key), go_type));
    };
    // Callers pass go_type because the failure text separates ids that may be null ("*uuid.UUID")
    // from those stored as plain values ("uuid.UUID"). Only a value that is not a string uses it;
    // a malformed string gets the UUID parse text.
    auto read_id = [&](std::string_view key, std::optional<util::Uuid>& out, std::string_view go_type) -> Status {
        const auto* v = fields::Find(obj, key);
        if (!v) return ok();
        if (v->is_null()) {
            out.reset();
            return ok();
        }
        if (!v->is_string()) return fail(type_error(key, *v, go_type));
        auto id = util::parse_uuid(v->get<std::string>());
        if (!id) return fail(Error::invalid(UuidParseErrorText(v->get<std::string>())));
        out = *id;
        return ok();
    };
    // Missing and null both leave out untouched, so the 0 set by the request's initialiser stands.
    auto read_number = [&](std::string_view key, double& out) -> Status {
        const auto* v = fields::Find(obj, key);
        if (!v || v->is_null()) return ok();
        if (!v->is_number()) return fail(type_error(key, *v, "float64"));
        out = v->get<double>();
        return ok();
    };

    CreateProductRecipeRequest r;
    // Null counts as an empty line and succeeds with default values. It must be tested before the
    // object check below, which would turn it into an error.
    if (obj.is_null()) return r;
    if (!obj.is_object()) {
        // An empty path means the value is the whole body, so the text names the type alone.
        // Otherwise the trailing dot is cut off: "recipes." becomes "recipes", giving
        // "BulkCreateProductRecipeRequest.recipes".
        return fail(Error::invalid(
            path.empty() ? fields::ValueTypeErrorText(obj, "contract." + shape)
                         : fields::FieldTypeErrorText(obj, shape + "." + path.substr(0, path.size() - 1),
                                                      "contract.CreateProductRecipeRequest")));
    }
    // read_id writes to optionals, but these two ids are plain fields in the request, so they are
    // held here and reduced to the nil UUID at the end when unset.
    std::optional<util::Uuid> product, ingredient;
    Status st;
    if (!(st = read_id("outlet_id", r.outlet_id, "*uuid.UUID"))) return fail(st.error());
    if (!(st = read_id("product_id", product, "uuid.UUID"))) return fail(st.error());
    if (!(st = read_id("variant_id", r.variant_id, "*uuid.UUID"))) return fail(st.error());
    if (!(st = read_id("ingredient_id", ingredient, "uuid.UUID"))) return fail(st.error());
    if (!(st = read_number("quantity", r.quantity))) return fail(st.error());
    if (!(st = read_number("waste_percentage", r.waste_percentage))) return fail(st.error());
    r.product_id = product.value_or(util::nil_uuid());
    r.ingredient_id = ingredient.value_or(util::nil_uuid());
    return r;
}

}  // namespace

Result<CreateProductRecipeRequest> CreateProductRecipeRequest::FromJson(const nlohmann::json& body) {
    // No RequestFields reader is needed, since read_line handles null and non-object bodies
    // itself.
    return read_line(body, "CreateProductRecipeRequest", "");
}

Result<BulkCreateProductRecipeRequest> BulkCreateProductRecipeRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "BulkCreateProductRecipeRequest");
    if (!f) return fail(f.error());
    BulkCreateProductRecipeRequest r;
    const auto* list = fields::Find(body, "recipes");
    // A bulk body without recipes is accepted and yields an empty list, so callers must be ready
    // for zero lines.
    if (!list || list->is_null()) return r;
    if (!list->is_array()) {
        return fail(Error::invalid(fields::FieldTypeErrorText(*list, "BulkCreateProductRecipeRequest.recipes",
                                                              "[]contract.CreateProductRecipeRequest")));
    }
    // All or nothing: one bad line fails the whole body and drops the lines already read. A null
    // item adds a default line, so on success there are as many recipes as array items.
    for (const auto& item : *list) {
        auto line = read_line(item, "BulkCreateProductRecipeRequest", "recipes.");
        if (!line) return fail(line.error());
        r.recipes.push_back(std::move(*line));
    }
    return r;
}

Result<UpdateProductRecipeRequest> UpdateProductRecipeRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "UpdateProductRecipeRequest");
    if (!f) return fail(f.error());
    // The product and ingredient of a recipe are not read here, so this request cannot move a
    // recipe to another one.
    UpdateProductRecipeRequest r;
    Status st;
    if (!(st = f->OptUuid("outlet_id", r.outlet_id))) return fail(st.error());
    if (!(st = f->OptUuid("variant_id", r.variant_id))) return fail(st.error());
    // Both numbers are plain doubles, so a sent 0 looks the same as a field that was never filled.
    if (!(st = f->Number("quantity", r.quantity))) return fail(st.error());
    if (!(st = f->Number("waste_percentage", r.waste_percentage))) return fail(st.error());
    return r;
}

util::Json ProductRecipeUnitResponse::to_json() const {
    util::Json j = util::Json::object();
    j["id"] = util::json_uuid(id);
    j["name"] = name;
    j["symbol"] = symbol;
    j["created_at"] = util::json_time(created_at);
    j["updated_at"] = util::json_time(updated_at);
    return j;
}

util::Json ProductRecipeIngredientResponse::to_json() const {
    util::Json j = util::Json::object();
    j["id"] = util::json_uuid(id);
    j["organization_id"] = util::json_uuid(organization_id);
    // An ingredient without an outlet still gets the key, so its presence says nothing about
    // whether an outlet is set.
    j["outlet_id"] = util::json_opt_uuid(outlet_id);
    j["name"] = name;
    j["unit_id"] = util::json_uuid(unit_id);
    j["cost"] = cost;
    j["stock"] = stock;
    j["is_semi_finished"] = is_semi_finished;
    j["is_active"] = is_active;
    j["metadata"] = util::Json(metadata);
    j["created_at"] = util::json_time(created_at);
    j["updated_at"] = util::json_time(updated_at);
    // unit_id is written in every case; the nested object is an extra that depends on the optional
    // being set.
    if (unit) j["unit"] = unit->to_json();
    return j;
}

util::Json ProductRecipeResponse::to_json() const {
    util::Json j = util::Json::object();
    j["id"] = util::json_uuid(id);
    j["organization_id"] = util::json_uuid(organization_id);
    j["outlet_id"] = util::json_opt_uuid(outlet_id);
    j["product_id"] = util::json_uuid(product_id);
    j["variant_id"] = util::json_opt_uuid(variant_id);
    j["ingredient_id"] = util::json_uuid(ingredient_id);
    j["quantity"] = quantity;
    j["waste_percentage"] = waste_percentage;
    j["created_at"] = util::json_time(created_at);
    j["updated_at"] = util::json_time(updated_at);
    // These keys are left out, not written as null, when unset, while the matching ids above stay
    // in the reply. The product brings its own variants along if it holds some, separately from
    // product_variant.
    if (product) j["product"] = product->to_json();
    if (product_variant) j["product_variant"] = product_variant->to_json();
    if (ingredient) j["ingredient"] = ingredient->to_json();
    return j;
}

}  // namespace pos::contract
