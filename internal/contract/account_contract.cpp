/*
 * Converts account request bodies from JSON into typed structs, and account replies back into
 * JSON. Each FromJson lets RequestFields::Of accept or refuse the body, then reads the fields into
 * a local struct. It returns either that struct or an error, so a caller never receives a
 * half-filled request.
 */
#include "internal/contract/account_contract.hpp"

#include "internal/contract/request_fields.hpp"
#include "internal/util/shapes.hpp"

namespace pos::contract {

Result<CreateAccountRequest> CreateAccountRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "CreateAccountRequest");
    if (!f) return fail(f.error());
    CreateAccountRequest r;
    // The braced list runs all the readers, left to right, before the loop looks at a result. The
    // error returned is therefore that of the first bad field in this list, whatever the order of
    // keys in the body: if name and number are both wrong, the caller hears about name.
    for (auto st : {f->Uuid("chart_of_account_id", r.chart_of_account_id), f->Text("name", r.name),
                    f->Text("number", r.number), f->Text("account_type", r.account_type),
                    f->Number("opening_balance", r.opening_balance), f->OptText("description", r.description)}) {
        if (!st) return fail(st.error());
    }
    return r;
}

Result<UpdateAccountRequest> UpdateAccountRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "UpdateAccountRequest");
    if (!f) return fail(f.error());
    UpdateAccountRequest r;
    // The optional targets keep a sent false or 0 distinct from a key that was not sent.
    for (auto st : {f->OptUuid("chart_of_account_id", r.chart_of_account_id), f->OptText("name", r.name),
                    f->OptText("number", r.number), f->OptText("account_type", r.account_type),
                    f->OptNumber("opening_balance", r.opening_balance), f->OptText("description", r.description),
                    f->OptBool("is_active", r.is_active)}) {
        if (!st) return fail(st.error());
    }
    return r;
}

Result<UpdateAccountBalanceRequest> UpdateAccountBalanceRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "UpdateAccountBalanceRequest");
    if (!f) return fail(f.error());
    UpdateAccountBalanceRequest r;
    if (auto st = f->Number("amount", r.amount); !st) return fail(st.error());
    return r;
}

util::Json AccountResponse::to_json() const {
    util::Json j = util::Json::object();
    j["id"] = util::json_uuid(id);
    j["organization_id"] = util::json_uuid(organization_id);
    j["outlet_id"] = util::json_opt_uuid(outlet_id);
    j["chart_of_account_id"] = util::json_uuid(chart_of_account_id);
    j["name"] = name;
    j["number"] = number;
    j["account_type"] = account_type;
    j["opening_balance"] = opening_balance;
    j["current_balance"] = current_balance;
    j["description"] = util::json_opt(description);
    j["is_active"] = is_active;
    j["is_system"] = is_system;
    j["created_at"] = created_at;
    j["updated_at"] = updated_at;
    // This key is added only when the nested chart was filled in, whereas the outlet_id and
    // description keys are written in every reply.
    if (chart_of_account) j["chart_of_account"] = chart_of_account->to_json();
    return j;
}

util::Json AccountBalanceResponse::to_json() const {
    util::Json j = util::Json::object();
    j["balance"] = balance;
    return j;
}

}  // namespace pos::contract
