#pragma once
// Checks of the ingredient-use requests by their field rules, then the quantity
// rules (and, for lists, the date order). A field-rule failure gives
// "validation failed: <Field>: <message>, ..." with one entry per failing field
// in field order.
//   create: OrderID, ProductID, IngredientID required; GrossQty, NetQty required
//           and > 0; WasteQty >= 0; Unit required, at most 50 characters;
//           then both quantity rules.
//   update: GrossQty, NetQty > 0, WasteQty >= 0, Unit at most 50 characters, each
//           when given; the first quantity rule when gross and net are given,
//           the second when waste is given too.
//   list:   Page >= 1; Limit from 1 to 100; "start date must be before end date"
//           when both dates are given and the start lies after the end.

#include <memory>
#include <string>

#include "internal/models/order_ingredient_transaction_model.hpp"
#include "internal/util/error.hpp"
#include "internal/validator/common.hpp"

namespace pos::validator {

class OrderIngredientTransactionValidator {
public:
    virtual ~OrderIngredientTransactionValidator() = default;
    virtual Status ValidateCreateOrderIngredientTransactionRequest(
        const models::CreateOrderIngredientTransactionRequest& req) const = 0;
    virtual Status ValidateListOrderIngredientTransactionsRequest(
        const models::ListOrderIngredientTransactionsRequest& req) const = 0;
    virtual Status ValidateUpdateOrderIngredientTransactionRequest(
        const models::UpdateOrderIngredientTransactionRequest& req) const = 0;
};

class OrderIngredientTransactionValidatorImpl : public OrderIngredientTransactionValidator {
public:
    Status ValidateCreateOrderIngredientTransactionRequest(
        const models::CreateOrderIngredientTransactionRequest& req) const override;
    Status ValidateListOrderIngredientTransactionsRequest(
        const models::ListOrderIngredientTransactionsRequest& req) const override;
    Status ValidateUpdateOrderIngredientTransactionRequest(
        const models::UpdateOrderIngredientTransactionRequest& req) const override;
};

// The message of a failed rule: "is required", "must be at least <p>", ... by tag.
std::string getValidationMessage(const FieldError& err);

}  // namespace pos::validator
