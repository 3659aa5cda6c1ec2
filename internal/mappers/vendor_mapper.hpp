#pragma once
// Conversion of a vendor row to its domain reply, field for field.

#include <vector>

#include "internal/entities/vendor_entity.hpp"
#include "internal/models/vendor_model.hpp"

namespace pos::mappers {

models::VendorResponse VendorEntityToResponse(const entities::Vendor& vendor);
std::vector<models::VendorResponse> VendorEntitiesToResponses(const std::vector<entities::Vendor>& vendors);

}  // namespace pos::mappers
