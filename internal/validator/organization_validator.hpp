/*
 * Declares the organization request checks as an abstract interface and one concrete class that
 * overrides them; neither holds fields, and the const methods report through their return value
 * instead of changing the request.
 */
#pragma once
// Checks of the sign-up, list and update requests of organizations.

#include <optional>
#include <string>

#include "internal/contract/organization_contract.hpp"
#include "internal/validator/check_failure.hpp"

namespace pos::validator {

class OrganizationValidator {
public:
    // Virtual so that deleting an implementation through a pointer to this base runs the derived
    // destructor.
    virtual ~OrganizationValidator() = default;
    // Each gives nothing when the request passes, else the first failure.
    virtual std::optional<CheckFailure> ValidateCreateOrganizationRequest(
        const contract::CreateOrganizationRequest* req) const = 0;
    // The list request comes by reference and so must exist, while the create and update requests
    // come by pointer, whose type admits null.
    virtual std::optional<CheckFailure> ValidateListOrganizationsRequest(
        const contract::ListOrganizationsRequest& req) const = 0;
    virtual std::optional<CheckFailure> ValidateUpdateOrganizationRequest(
        const contract::UpdateOrganizationRequest* req) const = 0;
};

class OrganizationValidatorImpl : public OrganizationValidator {
public:
    std::optional<CheckFailure> ValidateCreateOrganizationRequest(
        const contract::CreateOrganizationRequest* req) const override;
    std::optional<CheckFailure> ValidateListOrganizationsRequest(
        const contract::ListOrganizationsRequest& req) const override;
    std::optional<CheckFailure> ValidateUpdateOrganizationRequest(
        const contract::UpdateOrganizationRequest* req) const override;
};

}  // namespace pos::validator
