#pragma once
// Conversions between outlet rows, domain shapes and reply shapes.

#include <vector>

#include "internal/contract/outlet_contract.hpp"
#include "internal/entities/outlet_entity.hpp"
#include "internal/models/outlet_model.hpp"

namespace pos::mappers {

models::OutletResponse OutletEntityToResponse(const entities::Outlet& o);
// The reply form of the outlet routes: no address reads "", "phone_number"
// is null and "business_type" is "restaurant"; the time zone is dropped.
contract::OutletResponse OutletResponseToContract(const models::OutletResponse& o);
std::vector<contract::OutletResponse> OutletResponsesToContract(const std::vector<models::OutletResponse>& list);
models::UpdateOutletRequest UpdateOutletRequestToModel(const contract::UpdateOutletRequest& r);
// The business type becomes "restaurant" whatever was sent.
models::CreateOutletRequest CreateOutletRequestToModel(const contract::CreateOutletRequest& r);

}  // namespace pos::mappers
