#include "internal/contract/unit_contract.hpp"

#include "internal/contract/request_fields.hpp"

namespace pos::contract {

Result<models::CreateUnitRequest> DecodeCreateUnitRequest(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "models", "CreateUnitRequest");
    if (!f) return fail(f.error());
    models::CreateUnitRequest r;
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
    for (auto st : {f->OptUuid("outlet_id", r.outlet_id), f->Text("name", r.name),
                    f->OptText("abbreviation", r.abbreviation), f->Bool("is_active", r.is_active)}) {
        if (!st) return fail(st.error());
    }
    return r;
}

}  // namespace pos::contract
