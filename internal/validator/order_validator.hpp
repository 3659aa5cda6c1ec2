#pragma once
// The field rules of the order and payment requests. Validate checks every
// rule of the record and fails with one line per broken rule:
// "Key: '<Type>.<Path>' Error:Field validation for '<Field>' failed on the '<tag>' tag",
// lines joined by a line feed (list elements named "<List>[<i>].<Field>").

#include "internal/contract/order_contract.hpp"
#include "internal/models/order_model.hpp"
#include "internal/util/error.hpp"

namespace pos::validator {

class OrderValidator {
public:
    virtual ~OrderValidator() = default;
    // Page required, at least 1; Limit required, 1 to 100.
    virtual Status Validate(const models::ListOrdersRequest& req) const = 0;
    // OrderID, PaymentMethodID required; Amount required, at least 0; SplitNumber and
    // SplitTotal at least 1 unless 0; SplitType one of AMOUNT, ITEM when given;
    // SplitDescription at most 255 characters; each allocation: OrderItemID required,
    // Amount required and at least 0.
    virtual Status Validate(const contract::CreatePaymentRequest& req) const = 0;
    // RefundAmount required, at least 0; Reason at most 255 characters.
    virtual Status Validate(const contract::RefundPaymentRequest& req) const = 0;
    // OrderID, Reason required; Type required, one of ALL, ITEM; Items required when
    // Type is ITEM; each item: OrderItemID required, Quantity required, at least 1.
    virtual Status Validate(const contract::VoidOrderRequest& req) const = 0;
    // Reason at most 255 characters; RefundAmount at least 0 when given; each line:
    // OrderItemID required, RefundQuantity at least 1 unless 0, RefundAmount at least 0
    // when given, Reason at most 255 characters.
    virtual Status Validate(const models::RefundOrderRequest& req) const = 0;
    // OrderID, PaymentMethodID required; Type required, one of ITEM, AMOUNT; Items
    // required when Type is ITEM, each: OrderItemID required, Quantity required and at
    // least 0; Amount required when Type is AMOUNT, at least 0.
    virtual Status Validate(const contract::SplitBillRequest& req) const = 0;
};

class OrderValidatorImpl : public OrderValidator {
public:
    Status Validate(const models::ListOrdersRequest& req) const override;
    Status Validate(const contract::CreatePaymentRequest& req) const override;
    Status Validate(const contract::RefundPaymentRequest& req) const override;
    Status Validate(const contract::VoidOrderRequest& req) const override;
    Status Validate(const models::RefundOrderRequest& req) const override;
    Status Validate(const contract::SplitBillRequest& req) const override;
};

}  // namespace pos::validator
