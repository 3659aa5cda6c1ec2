/*
 * Converts customer request bodies to typed values, and customer records to reply JSON or to one
 * line of log text. Readers fail on the first wrong field in their list order. The two outputs
 * treat a missing contact field differently: the JSON drops the key, while the log text prints a
 * marker.
 */
#include "internal/contract/customer_contract.hpp"

#include "internal/contract/request_fields.hpp"
#include "internal/util/shapes.hpp"
#include "internal/util/time.hpp"

namespace pos::contract {

Result<CreateCustomerRequest> CreateCustomerRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "CreateCustomerRequest");
    if (!f) return fail(f.error());
    CreateCustomerRequest r;
    for (auto st : {f->Text("name", r.name), f->OptText("email", r.email), f->OptText("phone", r.phone),
                    f->OptText("address", r.address)}) {
        if (!st) return fail(st.error());
    }
    return r;
}

Result<UpdateCustomerRequest> UpdateCustomerRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "UpdateCustomerRequest");
    if (!f) return fail(f.error());
    UpdateCustomerRequest r;
    // is_active is optional so that an explicit false can be told from a key that was not sent.
    for (auto st : {f->OptText("name", r.name), f->OptText("email", r.email), f->OptText("phone", r.phone),
                    f->OptText("address", r.address), f->OptBool("is_active", r.is_active)}) {
        if (!st) return fail(st.error());
    }
    return r;
}

Result<SetDefaultCustomerRequest> SetDefaultCustomerRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "SetDefaultCustomerRequest");
    if (!f) return fail(f.error());
    SetDefaultCustomerRequest r;
    // With a single key there is no status list; a missing customer_id leaves the all-zero UUID,
    // which the caller has to handle.
    if (auto st = f->Uuid("customer_id", r.customer_id); !st) return fail(st.error());
    return r;
}

util::Json CustomerResponse::to_json() const {
    util::Json j = util::Json::object();
    j["id"] = util::json_uuid(id);
    j["organization_id"] = util::json_uuid(organization_id);
    j["name"] = name;
    // The test is for presence, not content: an email that is set to "" is still written as an
    // empty text.
    if (email) j["email"] = *email;
    if (phone) j["phone"] = *phone;
    if (address) j["address"] = *address;
    j["is_default"] = is_default;
    j["is_active"] = is_active;
    j["metadata"] = util::Json(metadata);
    j["created_at"] = util::json_time(created_at);
    j["updated_at"] = util::json_time(updated_at);
    return j;
}

std::string CustomerResponse::ToLogText() const {
    // Without an email the line reads "Email:<nil>"; with an empty one it reads "Email:" and
    // nothing more.
    auto opt = [](const std::optional<std::string>& v) { return v ? *v : std::string("<nil>"); };
    auto flag = [](bool b) { return b ? "true" : "false"; };
    // The leading text joined to a std::string keeps every later + a string operation, which the
    // plain character pointers from flag need.
    return "{ID:" + util::to_string(id) + " OrganizationID:" + util::to_string(organization_id) + " Name:" + name +
           " Email:" + opt(email) + " Phone:" + opt(phone) + " Address:" + opt(address) +
           " IsDefault:" + flag(is_default) + " IsActive:" + flag(is_active) + " Metadata:" + metadata.dump() +
           " CreatedAt:" + util::format_rfc3339(created_at) + " UpdatedAt:" + util::format_rfc3339(updated_at) + "}";
}


}  // namespace pos::contract
