#pragma once
// Conversions between organization rows, domain shapes and reply shapes.

#include <vector>

#include "internal/contract/organization_contract.hpp"
#include "internal/entities/organization_entity.hpp"
#include "internal/models/organization_model.hpp"

namespace pos::mappers {

models::OrganizationResponse OrganizationEntityToResponse(const entities::Organization& o);
contract::OrganizationResponse OrganizationResponseToContract(const models::OrganizationResponse& o);
std::vector<contract::OrganizationResponse> OrganizationResponsesToContract(
    const std::vector<models::OrganizationResponse>& list);
models::CreateOrganizationRequest CreateOrganizationRequestToModel(const contract::CreateOrganizationRequest& r);
models::UpdateOrganizationRequest UpdateOrganizationRequestToModel(const contract::UpdateOrganizationRequest& r);
// The sign-up reply. Its default outlet shows the address or "", "phone_number"
// null and "business_type" "" (the time zone is not part of the shape).
contract::CreateOrganizationResponse CreateOrganizationResponseToContract(const models::CreateOrganizationResponse& r);

}  // namespace pos::mappers
