/*
 * Writes inventory movements to the ledger through the movement repository. Both kinds of movement
 * get their common fields from build_movement, and the caller then fills in the quantity before
 * and after. For an ingredient, the stock update runs first inside a transaction and supplies the
 * earlier level; for a product, a single ledger row is written and no stock is touched.
 */
#include "internal/service/inventory_movement_service.hpp"

#include "internal/util/time.hpp"

namespace pos::service {

namespace {

// Leaves previous_quantity and new_quantity for the caller to set, since only the caller knows
// whether a stock level was read. Both must be set before the row is saved.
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
    // The total keeps the sign of the quantity: -3 units at 2.5 give -7.5. Code that sums these
    // totals has to allow for negative values.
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
    // The row and the stock change commit together: a failed ledger write takes
    // the stock change back with it. The stock changes first, in one statement
    // that holds the row until commit and gives the level it started from, so
    // the ledger row names the levels of this change, also when others change
    // the stock at the same moment.
    return txManager_->WithTransaction(ctx, [&](const appcontext::Context& tx) -> Status {
        // Quantity is a signed change, not a new level. Both repository calls in this lambda must
        // receive tx and not ctx, or they would not take part in the transaction.
        auto previous = ingredientRepo_->UpdateStock(tx, ingredientID, quantity, organizationID);
        if (!previous) {
            // A missing ingredient is reported as a fresh not-found error, which drops any detail
            // the repository attached. Other errors pass unchanged. Returning a failure here also
            // means no ledger row is written.
            if (previous.error().is_not_found()) return fail(Error::not_found());
            return fail(previous.error());
        }
        auto movement = build_movement(ingredientID, entities::ItemTypeIngredient, organizationID, outletID, userID,
                                       movementType, quantity, unitCost, reason, referenceType, referenceID);
        // The new level is computed from the returned one and not read again: a previous level of
        // 10 with a quantity of -3 is recorded as 10 and 7.
        movement.previous_quantity = *previous;
        movement.new_quantity = *previous + quantity;
        return inventoryMovementRepo_->Create(tx, movement);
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
    // These zeros are fixed values and not measured levels, because no stock is read here. Reports
    // should not take them as a product's stock.
    movement.previous_quantity = 0;
    movement.new_quantity = 0;
    return inventoryMovementRepo_->Create(ctx, movement);
}

}  // namespace pos::service
