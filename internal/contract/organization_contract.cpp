/*
 * Reads the sign-up and organization update bodies and writes the matching replies. Both readers
 * let RequestFields check the body as a whole, then read the fields by key into a local request
 * that is returned only if no field failed. The replies build a JSON object key by key, and the
 * sign-up reply nests the organization's and the outlet's own JSON.
 */
#include "internal/contract/organization_contract.hpp"

#include "internal/contract/request_fields.hpp"
#include "internal/util/shapes.hpp"

namespace pos::contract {

Result<CreateOrganizationRequest> CreateOrganizationRequest::FromJson(const nlohmann::json& body) {
    auto reader = RequestFields::Of(body, "contract", "CreateOrganizationRequest");
    if (!reader) return fail(reader.error());
    CreateOrganizationRequest req;
    // All fields are read, in this order, before the loop looks at the results, so the topmost bad
    // field supplies the error.
    for (Status st : {
             reader->Text("organization_name", req.organization_name),
             reader->OptText("organization_email", req.organization_email),
             reader->OptText("organization_phone_number", req.organization_phone_number),
             reader->Text("plan_type", req.plan_type),
             reader->Text("admin_name", req.admin_name),
             reader->Text("admin_email", req.admin_email),
             reader->Text("admin_password", req.admin_password),
             reader->Text("outlet_name", req.outlet_name),
             reader->OptText("outlet_address", req.outlet_address),
             reader->OptText("outlet_timezone", req.outlet_timezone),
             reader->Text("outlet_currency", req.outlet_currency),
         }) {
        if (!st) return fail(st.error());
    }
    return req;
}

// Keys here are bare, such as "name", where sign-up uses prefixed ones such as
// "organization_name".
Result<UpdateOrganizationRequest> UpdateOrganizationRequest::FromJson(const nlohmann::json& body) {
    auto reader = RequestFields::Of(body, "contract", "UpdateOrganizationRequest");
    if (!reader) return fail(reader.error());
    UpdateOrganizationRequest req;
    for (Status st : {
             reader->OptText("name", req.name),
             reader->OptText("email", req.email),
             reader->OptText("phone_number", req.phone_number),
             reader->OptText("plan_type", req.plan_type),
         }) {
        if (!st) return fail(st.error());
    }
    return req;
}

util::Json OrganizationResponse::to_json() const {
    util::Json j = util::Json::object();
    j["id"] = util::json_uuid(id);
    j["name"] = name;
    j["email"] = util::json_opt(email);
    j["phone_number"] = util::json_opt(phone_number);
    j["plan_type"] = plan_type;
    j["created_at"] = util::json_time(created_at);
    j["updated_at"] = util::json_time(updated_at);
    return j;
}

util::Json CreateOrganizationResponse::to_json() const {
    util::Json j = util::Json::object();
    j["organization"] = organization.to_json();
    // Already JSON, so it is copied in unchanged, while its two neighbours are converted by their
    // own to_json.
    j["admin_user"] = admin_user;
    j["default_outlet"] = default_outlet.to_json();
    return j;
}

}  // namespace pos::contract
