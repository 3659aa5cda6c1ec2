/*
 * Turns JSON bodies into the create and update shapes of a unit, and units into reply JSON. Both
 * decoders open the body through RequestFields, let it fill a local request and return either that
 * request or an error, so a caller never sees a half-filled shape. A page is written by running
 * UnitToJson over its units.
 */
#include "internal/contract/unit_contract.hpp"

#include "internal/contract/request_fields.hpp"
#include "internal/util/shapes.hpp"

namespace pos::contract {

Result<models::CreateUnitRequest> DecodeCreateUnitRequest(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "models", "CreateUnitRequest");
    if (!f) return fail(f.error());
    models::CreateUnitRequest r;
    // The braced list is built before the loop starts, so every field is read, in this order, even
    // after one fails. The loop then returns the first error in list order: with both name and
    // is_active wrong, name is reported.
    for (auto st : {f->Uuid("organization_id", r.organization_id), f->OptUuid("outlet_id", r.outlet_id),
                    f->Text("name", r.name), f->OptText("abbreviation", r.abbreviation),
                    f->Bool("is_active", r.is_active)}) {
        if (!st) return fail(st.error());
    }
    return r;
}

Result<models::UpdateUnitRequest> DecodeUpdateUnitRequest(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "models", "UpdateUnitRequest");
    if (!f) return fail(f.error());
    models::UpdateUnitRequest r;
    // No organization_id is read here, so one sent in an update body has no effect.
    for (auto st : {f->OptUuid("outlet_id", r.outlet_id), f->Text("name", r.name),
                    f->OptText("abbreviation", r.abbreviation), f->Bool("is_active", r.is_active)}) {
        if (!st) return fail(st.error());
    }
    return r;
}

util::Json UnitToJson(const models::UnitResponse& unit) {
    util::Json j = util::Json::object();
    j["id"] = util::json_uuid(unit.id);
    j["organization_id"] = util::json_uuid(unit.organization_id);
    j["outlet_id"] = util::json_opt_uuid(unit.outlet_id);
    j["name"] = unit.name;
    j["abbreviation"] = util::json_opt(unit.abbreviation);
    j["is_active"] = unit.is_active;
    if (unit.deleted_at) j["deleted_at"] = util::json_time(*unit.deleted_at);
    j["created_at"] = util::json_time(unit.created_at);
    j["updated_at"] = util::json_time(unit.updated_at);
    return j;
}

util::Json UnitPageToJson(const models::PaginatedResponse<models::UnitResponse>& page) {
    util::Json units = util::Json::array();
    for (const auto& unit : page.data) units.push_back(UnitToJson(unit));
    util::Json j = util::Json::object();
    j["data"] = std::move(units);
    j["pagination"] = page.pagination.to_json();
    return j;
}

}  // namespace pos::contract
