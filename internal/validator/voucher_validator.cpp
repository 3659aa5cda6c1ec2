#include "internal/validator/voucher_validator.hpp"

#include "internal/util/error_codes.hpp"

namespace pos::validator {

namespace {

// The draws' own codes, answered with 500 as every code outside the table.
constexpr util::ErrorCode kInvalidLimit{"INVALID_LIMIT", util::StatusForCode("INVALID_LIMIT")};
constexpr util::ErrorCode kInvalidRows{"INVALID_ROWS", util::StatusForCode("INVALID_ROWS")};

CheckFailure Failure(std::string message, const util::ErrorCode& code) {
    return CheckFailure{std::move(message), std::string(code.code)};
}

}  // namespace

std::optional<CheckFailure> VoucherValidatorImpl::ValidateListVouchersByRowsRequest(
    const contract::ListVouchersByRowsRequest& req) const {
    if (req.rows < 1) return Failure("rows must be at least 1", kInvalidRows);
    if (req.rows > 10) return Failure("rows cannot exceed 10", kInvalidRows);
    return std::nullopt;
}

std::optional<CheckFailure> VoucherValidatorImpl::ValidateListVouchersForSpinRequest(
    const contract::ListVouchersForSpinRequest& req) const {
    if (req.limit < 1) return Failure("limit must be at least 1", kInvalidLimit);
    if (req.limit > 50) return Failure("limit cannot exceed 50", kInvalidLimit);
    return std::nullopt;
}

}  // namespace pos::validator
