/*
 * Reads and writes the types that accounts are grouped under, and holds the time format shared by
 * the accounting shapes. Requests pass through RequestFields, which yields a status per key, and
 * the first failure ends the read.
 */
#include "internal/contract/chart_of_account_type_contract.hpp"

#include "internal/contract/request_fields.hpp"
#include "internal/util/shapes.hpp"

namespace pos::contract {

// The fraction is cut, not rounded: 10:04:05.900 is written as 10:04:05. The text becomes a JSON
// string on return.
util::Json AccountingTime(const util::Timestamp& t) { return util::format_rfc3339_seconds(t); }

Result<CreateChartOfAccountTypeRequest> CreateChartOfAccountTypeRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "CreateChartOfAccountTypeRequest");
    if (!f) return fail(f.error());
    CreateChartOfAccountTypeRequest r;
    for (auto st : {f->Text("name", r.name), f->Text("code", r.code), f->OptText("description", r.description)}) {
        if (!st) return fail(st.error());
    }
    return r;
}

Result<UpdateChartOfAccountTypeRequest> UpdateChartOfAccountTypeRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "UpdateChartOfAccountTypeRequest");
    if (!f) return fail(f.error());
    UpdateChartOfAccountTypeRequest r;
    for (auto st : {f->OptText("name", r.name), f->OptText("code", r.code), f->OptText("description", r.description),
                    f->OptBool("is_active", r.is_active)}) {
        if (!st) return fail(st.error());
    }
    return r;
}

util::Json ChartOfAccountTypeResponse::to_json() const {
    util::Json j = util::Json::object();
    j["id"] = util::json_uuid(id);
    j["name"] = name;
    j["code"] = code;
    j["description"] = util::json_opt(description);
    j["is_active"] = is_active;
    // Both times are already text and are copied as they stand, so whoever fills the response
    // chooses their format.
    j["created_at"] = created_at;
    j["updated_at"] = updated_at;
    return j;
}

}  // namespace pos::contract
