/*
 * Declares the purchase order checks as an abstract class and its implementation, which adds two
 * private per-item checks. The create and update checks walk their items and hand each one over
 * with its position, which ends up in the message. No fields are held, so calls are independent of
 * each other.
 */
#pragma once
// Checks of the purchase-order requests; each answers the first rule broken.
// Lengths count bytes of the untrimmed text; dates must read as YYYY-MM-DD as
// sent (no trimming).

#include <optional>

#include "internal/contract/purchase_order_contract.hpp"
#include "internal/validator/check_failure.hpp"

namespace pos::validator {

class PurchaseOrderValidator {
public:
    virtual ~PurchaseOrderValidator() = default;
    virtual std::optional<CheckFailure> ValidateCreatePurchaseOrderRequest(
        const contract::CreatePurchaseOrderRequest& req) const = 0;
    virtual std::optional<CheckFailure> ValidateListPurchaseOrdersRequest(
        const contract::ListPurchaseOrdersRequest& req) const = 0;
    virtual std::optional<CheckFailure> ValidateUpdatePurchaseOrderRequest(
        const contract::UpdatePurchaseOrderRequest& req) const = 0;
};

class PurchaseOrderValidatorImpl : public PurchaseOrderValidator {
public:
    std::optional<CheckFailure> ValidateCreatePurchaseOrderRequest(
        const contract::CreatePurchaseOrderRequest& req) const override;
    std::optional<CheckFailure> ValidateListPurchaseOrdersRequest(
        const contract::ListPurchaseOrdersRequest& req) const override;
    std::optional<CheckFailure> ValidateUpdatePurchaseOrderRequest(
        const contract::UpdatePurchaseOrderRequest& req) const override;

private:
    // Static because it reads only the item and i, the item's zero-based position used to build
    // texts such as items[0].quantity.
    static std::optional<CheckFailure> validatePurchaseOrderItem(const contract::CreatePurchaseOrderItemRequest& item,
                                                                 std::size_t i);
    // Takes the update form of an item, whose quantity and amount may be absent and are then
    // skipped.
    static std::optional<CheckFailure> validateUpdatePurchaseOrderItem(
        const contract::UpdatePurchaseOrderItemRequest& item, std::size_t i);
};

}  // namespace pos::validator
