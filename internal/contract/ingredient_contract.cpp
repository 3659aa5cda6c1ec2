#include "internal/contract/ingredient_contract.hpp"

#include "internal/contract/request_fields.hpp"

namespace pos::contract {

Result<models::CreateIngredientRequest> DecodeCreateIngredientRequest(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "models", "CreateIngredientRequest");
    if (!f) return fail(f.error());
    models::CreateIngredientRequest r;
    for (auto st : {f->Uuid("organization_id", r.organization_id), f->OptUuid("outlet_id", r.outlet_id),
                    f->Text("name", r.name), f->Uuid("unit_id", r.unit_id), f->Number("cost", r.cost),
                    f->Number("stock", r.stock), f->Bool("is_semi_finished", r.is_semi_finished),
                    f->Bool("is_active", r.is_active), f->OptObject("metadata", r.metadata)}) {
        if (!st) return fail(st.error());
    }
    return r;
}

Result<models::UpdateIngredientRequest> DecodeUpdateIngredientRequest(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "models", "UpdateIngredientRequest");
    if (!f) return fail(f.error());
    models::UpdateIngredientRequest r;
    for (auto st : {f->OptUuid("outlet_id", r.outlet_id), f->Text("name", r.name), f->Uuid("unit_id", r.unit_id),
                    f->Number("cost", r.cost), f->Number("stock", r.stock),
                    f->Bool("is_semi_finished", r.is_semi_finished), f->Bool("is_active", r.is_active),
                    f->OptObject("metadata", r.metadata)}) {
        if (!st) return fail(st.error());
    }
    return r;
}

}  // namespace pos::contract
