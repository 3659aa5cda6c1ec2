/*
 * Copies organization data field by field between stored rows, domain shapes and reply shapes,
 * without checking any value. Requests go from contract to model on the way in, and replies go
 * from entity to model to contract on the way out. The sign-up reply is the one composite: it
 * joins the organization, its first admin user and its default outlet, and uses the user mapper
 * for the admin.
 */
#include "internal/mappers/organization_mapper.hpp"

#include "internal/mappers/user_mapper.hpp"

namespace pos::mappers {

models::OrganizationResponse OrganizationEntityToResponse(const entities::Organization& o) {
    models::OrganizationResponse m;
    m.id = o.id;
    m.name = o.name;
    m.email = o.email;
    m.phone_number = o.phone_number;
    m.plan_type = o.plan_type;
    m.created_at = o.created_at;
    m.updated_at = o.updated_at;
    return m;
}

// The list form and the sign-up reply both go through here, so a field added to the reply needs
// one change.
contract::OrganizationResponse OrganizationResponseToContract(const models::OrganizationResponse& o) {
    contract::OrganizationResponse r;
    r.id = o.id;
    r.name = o.name;
    r.email = o.email;
    r.phone_number = o.phone_number;
    r.plan_type = o.plan_type;
    r.created_at = o.created_at;
    r.updated_at = o.updated_at;
    return r;
}

std::vector<contract::OrganizationResponse> OrganizationResponsesToContract(
    const std::vector<models::OrganizationResponse>& list) {
    std::vector<contract::OrganizationResponse> out;
    out.reserve(list.size());
    for (const auto& o : list) out.push_back(OrganizationResponseToContract(o));
    return out;
}

models::CreateOrganizationRequest CreateOrganizationRequestToModel(const contract::CreateOrganizationRequest& r) {
    models::CreateOrganizationRequest m;
    m.organization_name = r.organization_name;
    m.organization_email = r.organization_email;
    m.organization_phone_number = r.organization_phone_number;
    m.plan_type = r.plan_type;
    m.admin_name = r.admin_name;
    m.admin_email = r.admin_email;
    m.admin_password = r.admin_password;
    m.outlet_name = r.outlet_name;
    m.outlet_address = r.outlet_address;
    m.outlet_timezone = r.outlet_timezone;
    m.outlet_currency = r.outlet_currency;
    return m;
}

models::UpdateOrganizationRequest UpdateOrganizationRequestToModel(const contract::UpdateOrganizationRequest& r) {
    models::UpdateOrganizationRequest m;
    m.name = r.name;
    m.email = r.email;
    m.phone_number = r.phone_number;
    m.plan_type = r.plan_type;
    return m;
}

// Builds the sign-up reply from three parts, each converted in its own way.
contract::CreateOrganizationResponse CreateOrganizationResponseToContract(const models::CreateOrganizationResponse& r) {
    contract::CreateOrganizationResponse out;
    out.organization = OrganizationResponseToContract(r.organization);
    // The admin passes through both user conversions, which leave out the password hash, before
    // becoming JSON. Since r is const, the record is copied into the first by-value parameter and
    // stays intact.
    out.admin_user = UserModelResponseToResponse(UserEntityToResponse(r.admin_user)).to_json();
    // The outlet is filled by hand because OutletResponseToContract would set "business_type" to
    // "restaurant", while this reply keeps it "".
    const auto& o = r.default_outlet;
    auto& d = out.default_outlet;
    d.id = o.id;
    d.organization_id = o.organization_id;
    d.name = o.name;
    d.address = o.address.value_or("");
    d.phone_number = std::nullopt;
    d.business_type = "";
    d.currency = o.currency;
    d.tax_rate = o.tax_rate;
    d.is_active = o.is_active;
    d.created_at = o.created_at;
    d.updated_at = o.updated_at;
    return out;
}

}  // namespace pos::mappers
