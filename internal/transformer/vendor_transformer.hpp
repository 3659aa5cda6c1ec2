#pragma once
// Conversions between the vendor routes' shapes (contract) and the vendor
// rules' shapes (models), field for field.

#include <vector>

#include "internal/contract/vendor_contract.hpp"
#include "internal/models/vendor_model.hpp"

namespace pos::transformer {

models::CreateVendorRequest CreateVendorRequestToModel(const contract::CreateVendorRequest& req);
models::UpdateVendorRequest UpdateVendorRequestToModel(const contract::UpdateVendorRequest& req);
// "search" when not empty, "is_active" when given.
models::VendorFilters ListVendorsRequestToFilters(const contract::ListVendorsRequest& req);

contract::VendorResponse VendorModelResponseToResponse(const models::VendorResponse& v);
std::vector<contract::VendorResponse> VendorModelResponsesToResponses(const std::vector<models::VendorResponse>& vs);

}  // namespace pos::transformer
