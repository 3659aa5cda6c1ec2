/*
 * Builds a unit's JSON object key by key; deleted_at is the one key left out when it is unset,
 * while outlet_id and abbreviation are written whether or not they hold a value.
 */
#include "internal/models/unit_model.hpp"

#include "internal/util/shapes.hpp"

namespace pos::models {

util::Json Unit::to_json() const {
    util::Json j = util::Json::object();
    j["id"] = util::json_uuid(id);
    j["organization_id"] = util::json_uuid(organization_id);
    j["outlet_id"] = util::json_opt_uuid(outlet_id);
    j["name"] = name;
    j["abbreviation"] = util::json_opt(abbreviation);
    j["is_active"] = is_active;
    if (deleted_at) j["deleted_at"] = util::json_time(*deleted_at);
    j["created_at"] = util::json_time(created_at);
    j["updated_at"] = util::json_time(updated_at);
    return j;
}

}  // namespace pos::models
