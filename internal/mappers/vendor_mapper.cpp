/*
 * Copies vendor rows to domain replies, singly or as a list in the same order. Inactive vendors
 * are converted like the others, with is_active telling them apart. The purchase order mapper uses
 * the single form for its vendor, so a field added here shows up there too.
 */
#include "internal/mappers/vendor_mapper.hpp"

namespace pos::mappers {

models::VendorResponse VendorEntityToResponse(const entities::Vendor& v) {
    models::VendorResponse r;
    r.id = v.id;
    r.organization_id = v.organization_id;
    r.name = v.name;
    r.email = v.email;
    r.phone_number = v.phone_number;
    r.address = v.address;
    r.contact_person = v.contact_person;
    r.tax_number = v.tax_number;
    r.payment_terms = v.payment_terms;
    r.notes = v.notes;
    r.is_active = v.is_active;
    r.created_at = v.created_at;
    r.updated_at = v.updated_at;
    return r;
}

std::vector<models::VendorResponse> VendorEntitiesToResponses(const std::vector<entities::Vendor>& vendors) {
    std::vector<models::VendorResponse> out;
    out.reserve(vendors.size());
    for (const auto& v : vendors) out.push_back(VendorEntityToResponse(v));
    return out;
}

}  // namespace pos::mappers
