/*
 * Builds the JSON form of an ingredient field by field, with ids and times going through the
 * shared helpers.
 */
#include "internal/models/ingredient_model.hpp"

#include "internal/contract/unit_contract.hpp"
#include "internal/util/shapes.hpp"

namespace pos::models {

util::Json Ingredient::to_json() const {
    util::Json j = util::Json::object();
    j["id"] = util::json_uuid(id);
    j["organization_id"] = util::json_uuid(organization_id);
    j["outlet_id"] = util::json_opt_uuid(outlet_id);
    j["name"] = name;
    j["unit_id"] = util::json_uuid(unit_id);
    j["cost"] = cost;
    j["stock"] = stock;
    j["is_semi_finished"] = is_semi_finished;
    j["is_active"] = is_active;
    // Wrapped as a plain JSON value, because the metadata may be null and not an object.
    j["metadata"] = util::Json(metadata);
    j["created_at"] = util::json_time(created_at);
    j["updated_at"] = util::json_time(updated_at);
    // The "unit" key is left out when the unit was not loaded, whereas "outlet_id" is written even
    // without an outlet.
    if (unit) j["unit"] = contract::UnitToJson(*unit);
    return j;
}

}  // namespace pos::models
