#pragma once
// Checks of the draw requests' bounds, answered with the textual codes
// "INVALID_LIMIT" and "INVALID_ROWS".

#include <optional>

#include "internal/contract/voucher_contract.hpp"
#include "internal/validator/check_failure.hpp"

namespace pos::validator {

class VoucherValidator {
public:
    virtual ~VoucherValidator() = default;
    virtual std::optional<CheckFailure> ValidateListVouchersByRowsRequest(
        const contract::ListVouchersByRowsRequest& req) const = 0;
    virtual std::optional<CheckFailure> ValidateListVouchersForSpinRequest(
        const contract::ListVouchersForSpinRequest& req) const = 0;
};

class VoucherValidatorImpl : public VoucherValidator {
public:
    // rows from 1 to 10.
    std::optional<CheckFailure> ValidateListVouchersByRowsRequest(
        const contract::ListVouchersByRowsRequest& req) const override;
    // limit from 1 to 50.
    std::optional<CheckFailure> ValidateListVouchersForSpinRequest(
        const contract::ListVouchersForSpinRequest& req) const override;
};

}  // namespace pos::validator
