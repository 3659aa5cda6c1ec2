/*
 * Turns a zero amount in a balance update into a single "required" field error under the empty
 * code; any other amount passes.
 */
#include "internal/validator/account_validator.hpp"

#include "internal/validator/common.hpp"

namespace pos::validator {

std::optional<CheckFailure> AccountValidatorImpl::ValidateUpdateAccountBalanceRequest(
    const contract::UpdateAccountBalanceRequest& req) const {
    if (req.amount != 0) return std::nullopt;
    ValidationErrors errs;
    errs.errors.push_back({"Amount", "required", ""});
    return CheckFailed(errs.text("UpdateAccountBalanceRequest"), util::kCodeNone);
}

}  // namespace pos::validator
