#pragma once
// Checks of the vendor requests; each answers the first rule broken. Lengths
// count bytes; e-mail and phone patterns apply to the text as sent.

#include <optional>

#include "internal/contract/vendor_contract.hpp"
#include "internal/validator/check_failure.hpp"

namespace pos::validator {

class VendorValidator {
public:
    virtual ~VendorValidator() = default;
    virtual std::optional<CheckFailure> ValidateCreateVendorRequest(const contract::CreateVendorRequest& req) const = 0;
    virtual std::optional<CheckFailure> ValidateListVendorsRequest(const contract::ListVendorsRequest& req) const = 0;
    virtual std::optional<CheckFailure> ValidateUpdateVendorRequest(const contract::UpdateVendorRequest& req) const = 0;
};

class VendorValidatorImpl : public VendorValidator {
public:
    std::optional<CheckFailure> ValidateCreateVendorRequest(const contract::CreateVendorRequest& req) const override;
    std::optional<CheckFailure> ValidateListVendorsRequest(const contract::ListVendorsRequest& req) const override;
    std::optional<CheckFailure> ValidateUpdateVendorRequest(const contract::UpdateVendorRequest& req) const override;
};

}  // namespace pos::validator
