/*
 * Declares the implementation that records stock movements, built from a movement repository, an
 * ingredient repository and a transaction manager. Ingredient movements use all three, while
 * product movements need just the movement repository. The interface itself belongs to the
 * processor layer, so processors can call this service without including this header.
 */
#pragma once
// The movement service: one shared instance, held by the sales and purchasing
// processors, through which an ingredient's stock change is written together
// with its ledger row.

#include <memory>
#include <optional>
#include <string>

#include "internal/db/tx_manager.hpp"
#include "internal/processor/inventory_movement_processor.hpp"
#include "internal/repository/ingredient_repository.hpp"
#include "internal/repository/inventory_movement_repository.hpp"

namespace pos::service {

// The same interface the processors hold.
using InventoryMovementService = processor::InventoryMovementService;

// Holds no state of its own besides the three shared pointers, which must not be null when the
// methods that use them are called.
class InventoryMovementServiceImpl : public InventoryMovementService {
public:
    InventoryMovementServiceImpl(std::shared_ptr<repository::InventoryMovementRepository> inventoryMovementRepo,
                                 std::shared_ptr<repository::IngredientRepository> ingredientRepo,
                                 std::shared_ptr<db::TxManager> txManager)
        : inventoryMovementRepo_(std::move(inventoryMovementRepo)),
          ingredientRepo_(std::move(ingredientRepo)),
          txManager_(std::move(txManager)) {}

    // Quantity is the signed change to add to the stock; a negative one lowers it. The reference
    // type and id are optional and are stored as given, without a check that both are present
    // together.
    Status CreateIngredientMovement(const appcontext::Context& ctx, const util::Uuid& ingredientID,
                                    const util::Uuid& organizationID, const util::Uuid& outletID,
                                    const util::Uuid& userID, const entities::InventoryMovementType& movementType,
                                    double quantity, double unitCost, const std::string& reason,
                                    const std::optional<entities::InventoryMovementReferenceType>& referenceType,
                                    const std::optional<util::Uuid>& referenceID) override;
    // Takes the same arguments as the ingredient version but writes a ledger row without changing
    // stock, so a caller must not rely on it to move a product's level.
    Status CreateProductMovement(const appcontext::Context& ctx, const util::Uuid& productID,
                                 const util::Uuid& organizationID, const util::Uuid& outletID,
                                 const util::Uuid& userID, const entities::InventoryMovementType& movementType,
                                 double quantity, double unitCost, const std::string& reason,
                                 const std::optional<entities::InventoryMovementReferenceType>& referenceType,
                                 const std::optional<util::Uuid>& referenceID) override;

private:
    std::shared_ptr<repository::InventoryMovementRepository> inventoryMovementRepo_;
    // Used for the stock update of an ingredient, whose return value gives the level before the
    // change.
    std::shared_ptr<repository::IngredientRepository> ingredientRepo_;
    std::shared_ptr<db::TxManager> txManager_;
};

}  // namespace pos::service
