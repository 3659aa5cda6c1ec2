#pragma once
// Checks of the customer requests. The declared field rules come first (code
// "VALIDATION_ERROR" with the request validator's own text); then the texts
// are trimmed (the e-mail address also lower-cased) in the request itself, and
// their lengths checked, each failure with its own code.

#include <memory>
#include <optional>

#include "internal/contract/customer_contract.hpp"
#include "internal/validator/check_failure.hpp"

namespace pos::validator {

class CustomerValidator {
public:
    virtual ~CustomerValidator() = default;
    virtual std::optional<CheckFailure> ValidateCreateCustomerRequest(contract::CreateCustomerRequest& req) const = 0;
    virtual std::optional<CheckFailure> ValidateListCustomersRequest(contract::ListCustomersRequest& req) const = 0;
    virtual std::optional<CheckFailure> ValidateSetDefaultCustomerRequest(
        contract::SetDefaultCustomerRequest& req) const = 0;
    virtual std::optional<CheckFailure> ValidateUpdateCustomerRequest(contract::UpdateCustomerRequest& req) const = 0;
};

class CustomerValidatorImpl : public CustomerValidator {
public:
    std::optional<CheckFailure> ValidateCreateCustomerRequest(contract::CreateCustomerRequest& req) const override;
    std::optional<CheckFailure> ValidateListCustomersRequest(contract::ListCustomersRequest& req) const override;
    std::optional<CheckFailure> ValidateSetDefaultCustomerRequest(
        contract::SetDefaultCustomerRequest& req) const override;
    std::optional<CheckFailure> ValidateUpdateCustomerRequest(contract::UpdateCustomerRequest& req) const override;
};

std::shared_ptr<CustomerValidatorImpl> NewCustomerValidator();

}  // namespace pos::validator
