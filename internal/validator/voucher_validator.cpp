/*
 * Checks that the requested count lies within fixed bounds before a draw. Both ends are included:
 * rows of 10 passes and 11 fails, limit of 50 passes and 51 fails. Zero and negative values fall
 * under the lower bound, with its own message.
 */
#include "internal/validator/voucher_validator.hpp"

#include "internal/util/error_codes.hpp"

namespace pos::validator {

std::optional<CheckFailure> VoucherValidatorImpl::ValidateListVouchersByRowsRequest(
    const contract::ListVouchersByRowsRequest& req) const {
    if (req.rows < 1) return CheckFailed("rows must be at least 1", util::kCodeInvalidRows);
    if (req.rows > 10) return CheckFailed("rows cannot exceed 10", util::kCodeInvalidRows);
    return std::nullopt;
}

std::optional<CheckFailure> VoucherValidatorImpl::ValidateListVouchersForSpinRequest(
    const contract::ListVouchersForSpinRequest& req) const {
    if (req.limit < 1) return CheckFailed("limit must be at least 1", util::kCodeInvalidLimit);
    if (req.limit > 50) return CheckFailed("limit cannot exceed 50", util::kCodeInvalidLimit);
    return std::nullopt;
}

}  // namespace pos::validator
