/*
 * Copies vendor requests, list filters and vendor results between the HTTP and domain shapes, with
 * no validation and no shared state. The purchase-order replies use the single-vendor conversion
 * too, so a change to it reaches them as well as the vendor replies.
 */
#include "internal/transformer/vendor_transformer.hpp"

namespace pos::transformer {

models::CreateVendorRequest CreateVendorRequestToModel(const contract::CreateVendorRequest& req) {
    // The nine values are matched by position. Several are neighbouring contact fields, so a
    // swapped pair could still compile and store values under the wrong name.
    return models::CreateVendorRequest{req.name,           req.email,      req.phone_number,
                                       req.address,        req.contact_person, req.tax_number,
                                       req.payment_terms,  req.notes,      req.is_active};
}

models::UpdateVendorRequest UpdateVendorRequestToModel(const contract::UpdateVendorRequest& req) {
    return models::UpdateVendorRequest{req.name,          req.email,      req.phone_number,
                                       req.address,       req.contact_person, req.tax_number,
                                       req.payment_terms, req.notes,      req.is_active};
}

models::VendorFilters ListVendorsRequestToFilters(const contract::ListVendorsRequest& req) {
    models::VendorFilters f;
    // Empty search text leaves the filter unset, so it does not become a search for "".
    if (!req.search.empty()) f.search = req.search;
    f.is_active = req.is_active;
    return f;
}

contract::VendorResponse VendorModelResponseToResponse(const models::VendorResponse& v) {
    contract::VendorResponse r;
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

std::vector<contract::VendorResponse> VendorModelResponsesToResponses(const std::vector<models::VendorResponse>& vs) {
    std::vector<contract::VendorResponse> out;
    out.reserve(vs.size());
    // Keeps the order of the rows; no rows give an empty list.
    for (const auto& v : vs) out.push_back(VendorModelResponseToResponse(v));
    return out;
}

}  // namespace pos::transformer
