#include "internal/service/inventory_movement_service.hpp"

#include "internal/util/time.hpp"

namespace pos::service {

namespace {

entities::InventoryMovement build_movement(const util::Uuid& itemID, const char* itemType,
                                           const util::Uuid& organizationID, const util::Uuid& outletID,
                                           const util::Uuid& userID,
                                           const entities::InventoryMovementType& movementType, double quantity,
                                           double unitCost, const std::string& reason,
                                           const std::optional<entities::InventoryMovementReferenceType>& referenceType,
                                           const std::optional<util::Uuid>& referenceID) {
    entities::InventoryMovement m;
    m.id = util::new_uuid();
    m.organization_id = organizationID;
    m.outlet_id = outletID;
    m.user_id = userID;
    m.item_id = itemID;
    m.item_type = itemType;
    m.movement_type = movementType;
    m.quantity = quantity;
    m.unit_cost = unitCost;
    m.total_cost = unitCost * quantity;
    m.reference_type = referenceType;
    m.reference_id = referenceID;
    m.reason = reason;  // stored also when empty
    m.created_at = util::now_local();
    return m;
}

}  // namespace

Status InventoryMovementServiceImpl::CreateIngredientMovement(
    const appcontext::Context& ctx, const util::Uuid& ingredientID, const util::Uuid& organizationID,
    const util::Uuid& outletID, const util::Uuid& userID, const entities::InventoryMovementType& movementType,
    double quantity, double unitCost, const std::string& reason,
    const std::optional<entities::InventoryMovementReferenceType>& referenceType,
    const std::optional<util::Uuid>& referenceID) {
    // The row and the stock change commit together: a failed stock update takes
    // the row back with it.
    return txManager_->WithTransaction(ctx, [&](const appcontext::Context& tx) -> Status {
        auto ingredient = ingredientRepo_->GetByID(tx, ingredientID, organizationID);
        if (!ingredient) return fail(ingredient.error());

        auto movement = build_movement(ingredientID, entities::ItemTypeIngredient, organizationID, outletID, userID,
                                       movementType, quantity, unitCost, reason, referenceType, referenceID);
        movement.previous_quantity = ingredient->stock;
        movement.new_quantity = ingredient->stock + quantity;
        if (auto st = inventoryMovementRepo_->Create(tx, movement); !st) return st;
        return ingredientRepo_->UpdateStock(tx, ingredientID, quantity, organizationID);
    });
}

Status InventoryMovementServiceImpl::CreateProductMovement(
    const appcontext::Context& ctx, const util::Uuid& productID, const util::Uuid& organizationID,
    const util::Uuid& outletID, const util::Uuid& userID, const entities::InventoryMovementType& movementType,
    double quantity, double unitCost, const std::string& reason,
    const std::optional<entities::InventoryMovementReferenceType>& referenceType,
    const std::optional<util::Uuid>& referenceID) {
    auto movement = build_movement(productID, entities::ItemTypeProduct, organizationID, outletID, userID,
                                   movementType, quantity, unitCost, reason, referenceType, referenceID);
    movement.previous_quantity = 0;
    movement.new_quantity = 0;
    return inventoryMovementRepo_->Create(ctx, movement);
}

}  // namespace pos::service
