/*
 * Handles the JSON of unit converters: bodies that create, change or apply one, and the replies to
 * them. UnitResponse and IngredientResponse are the small id-and-name blocks that the larger
 * replies nest by calling their to_json. Requests go through RequestFields and give up on the
 * first failed key. No quantity is calculated here; factors and amounts are only carried between
 * JSON and the structs.
 */
#include "internal/contract/ingredient_unit_converter_contract.hpp"

#include "internal/contract/request_fields.hpp"
#include "internal/util/shapes.hpp"

namespace pos::contract {

util::Json UnitResponse::to_json() const {
    util::Json j = util::Json::object();
    j["id"] = util::json_uuid(id);
    j["name"] = name;
    return j;
}

util::Json IngredientResponse::to_json() const {
    util::Json j = util::Json::object();
    j["id"] = util::json_uuid(id);
    j["name"] = name;
    return j;
}

Result<CreateIngredientUnitConverterRequest> CreateIngredientUnitConverterRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "CreateIngredientUnitConverterRequest");
    if (!f) return fail(f.error());
    CreateIngredientUnitConverterRequest r;
    // A missing conversion_factor and an explicit 0 both arrive as 0, so the caller cannot tell
    // them apart. is_active is optional and does keep "not sent" separate from false.
    for (auto st : {f->Uuid("ingredient_id", r.ingredient_id), f->Uuid("from_unit_id", r.from_unit_id),
                    f->Uuid("to_unit_id", r.to_unit_id), f->Number("conversion_factor", r.conversion_factor),
                    f->OptBool("is_active", r.is_active)}) {
        if (!st) return fail(st.error());
    }
    return r;
}

Result<UpdateIngredientUnitConverterRequest> UpdateIngredientUnitConverterRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "UpdateIngredientUnitConverterRequest");
    if (!f) return fail(f.error());
    UpdateIngredientUnitConverterRequest r;
    // ingredient_id is not among the keys, so a converter cannot be moved to another ingredient
    // through this request. A factor sent as 0 is kept as a value, unlike a missing one.
    for (auto st : {f->OptUuid("from_unit_id", r.from_unit_id), f->OptUuid("to_unit_id", r.to_unit_id),
                    f->OptNumber("conversion_factor", r.conversion_factor), f->OptBool("is_active", r.is_active)}) {
        if (!st) return fail(st.error());
    }
    return r;
}

Result<ConvertUnitRequest> ConvertUnitRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "ConvertUnitRequest");
    if (!f) return fail(f.error());
    ConvertUnitRequest r;
    // All four reads finish before the loop starts. Missing ids stay all-zero and a missing
    // quantity stays 0, without an error.
    for (auto st : {f->Uuid("ingredient_id", r.ingredient_id), f->Uuid("from_unit_id", r.from_unit_id),
                    f->Uuid("to_unit_id", r.to_unit_id), f->Number("quantity", r.quantity)}) {
        if (!st) return fail(st.error());
    }
    return r;
}

util::Json IngredientUnitConverterResponse::to_json() const {
    util::Json j = util::Json::object();
    j["id"] = util::json_uuid(id);
    j["organization_id"] = util::json_uuid(organization_id);
    j["ingredient_id"] = util::json_uuid(ingredient_id);
    j["from_unit_id"] = util::json_uuid(from_unit_id);
    j["to_unit_id"] = util::json_uuid(to_unit_id);
    j["conversion_factor"] = conversion_factor;
    j["is_active"] = is_active;
    j["created_at"] = util::json_time(created_at);
    j["updated_at"] = util::json_time(updated_at);
    j["created_by"] = util::json_uuid(created_by);
    j["updated_by"] = util::json_uuid(updated_by);
    // The ids above are always written; these name blocks are added one by one, only for what was
    // loaded, so a reply may hold from_unit without to_unit.
    if (ingredient) j["ingredient"] = ingredient->to_json();
    if (from_unit) j["from_unit"] = from_unit->to_json();
    if (to_unit) j["to_unit"] = to_unit->to_json();
    return j;
}

// Gives a bare array, without the totals and page numbers that the paged list reply has; no
// converters gives [].
util::Json ConvertersToJson(const std::vector<IngredientUnitConverterResponse>& converters) {
    util::Json list = util::Json::array();
    for (const auto& c : converters) list.push_back(c.to_json());
    return list;
}

// Here both units and the ingredient are plain members, not optionals, so their blocks are always
// present and must be filled before this call.
util::Json ConvertUnitResponse::to_json() const {
    util::Json j = util::Json::object();
    j["from_quantity"] = from_quantity;
    j["from_unit"] = from_unit.to_json();
    j["to_quantity"] = to_quantity;
    j["to_unit"] = to_unit.to_json();
    j["conversion_factor"] = conversion_factor;
    j["ingredient"] = ingredient.to_json();
    return j;
}

util::Json IngredientUnitsResponse::to_json() const {
    util::Json j = util::Json::object();
    j["ingredient_id"] = util::json_uuid(ingredient_id);
    j["ingredient_name"] = ingredient_name;
    j["base_unit_id"] = util::json_uuid(base_unit_id);
    j["base_unit_name"] = base_unit_name;
    // Built as an array from the start, so an ingredient without units answers [] and not null.
    util::Json units_json = util::Json::array();
    for (const auto& u : units) units_json.push_back(u.to_json());
    j["units"] = std::move(units_json);
    return j;
}

}  // namespace pos::contract
