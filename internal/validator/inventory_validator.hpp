#pragma once
// Checks of the inventory request bodies and the list query, each in a fixed
// order; the first failing check decides. The restock has no check here.

#include <memory>
#include <optional>

#include "internal/contract/inventory_contract.hpp"
#include "internal/validator/check_failure.hpp"

namespace pos::validator {

class InventoryValidator {
public:
    virtual ~InventoryValidator() = default;
    // Each gives nothing when the request passes (a null request fails).
    virtual std::optional<CheckFailure> ValidateAdjustInventoryRequest(
        const contract::AdjustInventoryRequest* req) const = 0;
    virtual std::optional<CheckFailure> ValidateCreateInventoryRequest(
        const contract::CreateInventoryRequest* req) const = 0;
    virtual std::optional<CheckFailure> ValidateListInventoryRequest(const contract::ListInventoryRequest* req) const = 0;
    virtual std::optional<CheckFailure> ValidateUpdateInventoryRequest(
        const contract::UpdateInventoryRequest* req) const = 0;
};

class InventoryValidatorImpl : public InventoryValidator {
public:
    std::optional<CheckFailure> ValidateAdjustInventoryRequest(const contract::AdjustInventoryRequest* req) const override;
    std::optional<CheckFailure> ValidateCreateInventoryRequest(const contract::CreateInventoryRequest* req) const override;
    std::optional<CheckFailure> ValidateListInventoryRequest(const contract::ListInventoryRequest* req) const override;
    std::optional<CheckFailure> ValidateUpdateInventoryRequest(const contract::UpdateInventoryRequest* req) const override;
};

}  // namespace pos::validator
