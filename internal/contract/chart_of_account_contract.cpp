/*
 * Reads the bodies that create and change a chart of account, and writes accounts as JSON. The two
 * readers stop at the first failed field and drop the half-filled request. Writing can recurse: an
 * account writes its parent through the same to_json, and its type and children are nested in it
 * too.
 */
#include "internal/contract/chart_of_account_contract.hpp"

#include "internal/contract/request_fields.hpp"
#include "internal/contract/total_list.hpp"
#include "internal/util/shapes.hpp"

namespace pos::contract {

Result<CreateChartOfAccountRequest> CreateChartOfAccountRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "CreateChartOfAccountRequest");
    if (!f) return fail(f.error());
    CreateChartOfAccountRequest r;
    for (auto st : {f->Uuid("chart_of_account_type_id", r.chart_of_account_type_id),
                    f->OptUuid("parent_id", r.parent_id), f->Text("name", r.name), f->Text("code", r.code),
                    f->OptText("description", r.description)}) {
        if (!st) return fail(st.error());
    }
    return r;
}

Result<UpdateChartOfAccountRequest> UpdateChartOfAccountRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "UpdateChartOfAccountRequest");
    if (!f) return fail(f.error());
    UpdateChartOfAccountRequest r;
    // Reads for all six keys are done before the first status is checked, so the order of this
    // list decides which error the client sees when several values are wrong.
    for (auto st : {f->OptUuid("chart_of_account_type_id", r.chart_of_account_type_id),
                    f->OptUuid("parent_id", r.parent_id), f->OptText("name", r.name), f->OptText("code", r.code),
                    f->OptText("description", r.description), f->OptBool("is_active", r.is_active)}) {
        if (!st) return fail(st.error());
    }
    return r;
}

util::Json ChartOfAccountResponse::to_json() const {
    util::Json j = util::Json::object();
    j["id"] = util::json_uuid(id);
    j["organization_id"] = util::json_uuid(organization_id);
    j["outlet_id"] = util::json_opt_uuid(outlet_id);
    j["chart_of_account_type_id"] = util::json_uuid(chart_of_account_type_id);
    j["parent_id"] = util::json_opt_uuid(parent_id);
    j["name"] = name;
    j["code"] = code;
    j["description"] = util::json_opt(description);
    j["is_active"] = is_active;
    j["is_system"] = is_system;
    j["created_at"] = created_at;
    j["updated_at"] = updated_at;
    // Unlike outlet_id and parent_id above, whose keys are always written, these three keys appear
    // only when filled.
    if (chart_of_account_type) j["chart_of_account_type"] = chart_of_account_type->to_json();
    // The parent writes its own parent in turn, so the chain of pointers must end; a loop would
    // never return.
    if (parent) j["parent"] = parent->to_json();
    if (!children.empty()) j["children"] = ToJsonArray(children);
    return j;
}

}  // namespace pos::contract
