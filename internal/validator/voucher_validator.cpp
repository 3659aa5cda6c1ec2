#include "internal/validator/voucher_validator.hpp"

namespace pos::validator {

std::optional<CheckFailure> VoucherValidatorImpl::ValidateListVouchersByRowsRequest(
    const contract::ListVouchersByRowsRequest& req) const {
    if (req.rows < 1) return CheckFailure{"rows must be at least 1", "INVALID_ROWS"};
    if (req.rows > 10) return CheckFailure{"rows cannot exceed 10", "INVALID_ROWS"};
    return std::nullopt;
}

std::optional<CheckFailure> VoucherValidatorImpl::ValidateListVouchersForSpinRequest(
    const contract::ListVouchersForSpinRequest& req) const {
    if (req.limit < 1) return CheckFailure{"limit must be at least 1", "INVALID_LIMIT"};
    if (req.limit > 50) return CheckFailure{"limit cannot exceed 50", "INVALID_LIMIT"};
    return std::nullopt;
}

}  // namespace pos::validator
