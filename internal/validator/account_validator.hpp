#pragma once
// Checks of the account requests. The routes check nothing beyond decoding
// except the balance setting, whose amount is required and not 0; its failure
// reads as the field-rule validator's own text.

#include <optional>

#include "internal/contract/account_contract.hpp"
#include "internal/validator/check_failure.hpp"

namespace pos::validator {

class AccountValidator {
public:
    virtual ~AccountValidator() = default;
    virtual std::optional<CheckFailure> ValidateUpdateAccountBalanceRequest(
        const contract::UpdateAccountBalanceRequest& req) const = 0;
};

class AccountValidatorImpl : public AccountValidator {
public:
    // "Key: 'UpdateAccountBalanceRequest.Amount' Error:Field validation for 'Amount'
    // failed on the 'required' tag" with the empty code.
    std::optional<CheckFailure> ValidateUpdateAccountBalanceRequest(
        const contract::UpdateAccountBalanceRequest& req) const override;
};

}  // namespace pos::validator
