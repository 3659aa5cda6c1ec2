#pragma once
// Checks of the outlet requests. Every failure carries the code "310".

#include <memory>
#include <optional>
#include <string_view>

#include "internal/contract/outlet_contract.hpp"
#include "internal/validator/check_failure.hpp"

namespace pos::validator {

class OutletValidator {
public:
    virtual ~OutletValidator() = default;
    // Each gives nothing when the request passes, else the first failure.
    virtual std::optional<CheckFailure> ValidateCreateOutletRequest(const contract::CreateOutletRequest& req) const = 0;
    virtual std::optional<CheckFailure> ValidateListOutletsRequest(const contract::ListOutletsRequest& req) const = 0;
    virtual std::optional<CheckFailure> ValidateUpdateOutletRequest(const contract::UpdateOutletRequest& req) const = 0;
};

class OutletValidatorImpl : public OutletValidator {
public:
    std::optional<CheckFailure> ValidateCreateOutletRequest(const contract::CreateOutletRequest& req) const override;
    std::optional<CheckFailure> ValidateListOutletsRequest(const contract::ListOutletsRequest& req) const override;
    std::optional<CheckFailure> ValidateUpdateOutletRequest(const contract::UpdateOutletRequest& req) const override;
};

std::shared_ptr<OutletValidatorImpl> NewOutletValidator();

// "+" followed by 7 to 15 digits; fifteen digits may not begin with 0.
bool IsE164(std::string_view phone);

}  // namespace pos::validator
