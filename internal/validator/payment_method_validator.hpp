#pragma once
// Checks of the payment method requests: the declared field rules only. A
// failure carries the code "304" and the request validator's own text, one
// line per failing field.

#include <memory>
#include <optional>

#include "internal/contract/payment_method_contract.hpp"
#include "internal/validator/check_failure.hpp"

namespace pos::validator {

class PaymentMethodValidator {
public:
    virtual ~PaymentMethodValidator() = default;
    virtual std::optional<CheckFailure> ValidateCreatePaymentMethodRequest(
        const contract::CreatePaymentMethodRequest& req) const = 0;
    virtual std::optional<CheckFailure> ValidateListPaymentMethodsRequest(
        const contract::ListPaymentMethodsRequest& req) const = 0;
    virtual std::optional<CheckFailure> ValidateUpdatePaymentMethodRequest(
        const contract::UpdatePaymentMethodRequest& req) const = 0;
};

class PaymentMethodValidatorImpl : public PaymentMethodValidator {
public:
    std::optional<CheckFailure> ValidateCreatePaymentMethodRequest(
        const contract::CreatePaymentMethodRequest& req) const override;
    std::optional<CheckFailure> ValidateListPaymentMethodsRequest(
        const contract::ListPaymentMethodsRequest& req) const override;
    std::optional<CheckFailure> ValidateUpdatePaymentMethodRequest(
        const contract::UpdatePaymentMethodRequest& req) const override;
};

std::shared_ptr<PaymentMethodValidatorImpl> NewPaymentMethodValidator();

}  // namespace pos::validator
