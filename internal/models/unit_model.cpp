#include "internal/models/unit_model.hpp"

#include "internal/contract/request_fields.hpp"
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

Result<CreateUnitRequest> CreateUnitRequest::FromJson(const nlohmann::json& body) {
    auto f = contract::RequestFields::Of(body, "models", "CreateUnitRequest");
    if (!f) return fail(f.error());
    CreateUnitRequest r;
    for (auto st : {f->Uuid("organization_id", r.organization_id), f->OptUuid("outlet_id", r.outlet_id),
                    f->Text("name", r.name), f->OptText("abbreviation", r.abbreviation),
                    f->Bool("is_active", r.is_active)}) {
        if (!st) return fail(st.error());
    }
    return r;
}

Result<UpdateUnitRequest> UpdateUnitRequest::FromJson(const nlohmann::json& body) {
    auto f = contract::RequestFields::Of(body, "models", "UpdateUnitRequest");
    if (!f) return fail(f.error());
    UpdateUnitRequest r;
    for (auto st : {f->OptUuid("outlet_id", r.outlet_id), f->Text("name", r.name),
                    f->OptText("abbreviation", r.abbreviation), f->Bool("is_active", r.is_active)}) {
        if (!st) return fail(st.error());
    }
    return r;
}

}  // namespace pos::models
