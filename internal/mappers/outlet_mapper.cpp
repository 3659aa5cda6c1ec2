/*
 * Converts outlets between stored rows, domain shapes and route shapes. Rows keep their optional
 * address and time zone in the domain form, and the reply form then flattens or drops them. The
 * business type is a constant on both the create path and the reply path, so neither depends on
 * stored or sent data for it.
 */
#include "internal/mappers/outlet_mapper.hpp"

#include "internal/constants/business_type.hpp"

namespace pos::mappers {

// The address stays optional here, so code working on the domain form can still tell a missing
// address from an empty one.
models::OutletResponse OutletEntityToResponse(const entities::Outlet& o) {
    models::OutletResponse m;
    m.id = o.id;
    m.organization_id = o.organization_id;
    m.name = o.name;
    m.address = o.address;
    m.timezone = o.timezone;
    m.currency = o.currency;
    m.tax_rate = o.tax_rate;
    m.is_active = o.is_active;
    m.created_at = o.created_at;
    m.updated_at = o.updated_at;
    return m;
}

contract::OutletResponse OutletResponseToContract(const models::OutletResponse& o) {
    contract::OutletResponse r;
    r.id = o.id;
    r.organization_id = o.organization_id;
    r.name = o.name;
    // After this a missing address and a stored "" look the same to the client.
    r.address = o.address.value_or("");
    r.phone_number = std::nullopt;
    r.business_type = std::string(constants::BusinessTypeRestaurant);
    r.currency = o.currency;
    r.tax_rate = o.tax_rate;
    r.is_active = o.is_active;
    r.created_at = o.created_at;
    r.updated_at = o.updated_at;
    return r;
}

std::vector<contract::OutletResponse> OutletResponsesToContract(const std::vector<models::OutletResponse>& list) {
    std::vector<contract::OutletResponse> out;
    out.reserve(list.size());
    for (const auto& o : list) out.push_back(OutletResponseToContract(o));
    return out;
}

// Currency and business type are not passed on, so an update made through this request does not
// carry them.
models::UpdateOutletRequest UpdateOutletRequestToModel(const contract::UpdateOutletRequest& r) {
    models::UpdateOutletRequest m;
    m.organization_id = r.organization_id;
    m.name = r.name;
    m.address = r.address;
    m.phone_number = r.phone_number;
    m.tax_rate = r.tax_rate;
    m.is_active = r.is_active;
    return m;
}

models::CreateOutletRequest CreateOutletRequestToModel(const contract::CreateOutletRequest& r) {
    models::CreateOutletRequest m;
    m.organization_id = r.organization_id;
    m.name = r.name;
    m.address = r.address;
    m.phone_number = r.phone_number;
    m.business_type = std::string(constants::BusinessTypeRestaurant);
    m.currency = r.currency;
    m.tax_rate = r.tax_rate;
    return m;
}

}  // namespace pos::mappers
