#pragma once
// The movement service as the processors that write through it see it (sales
// and purchasing hold it; internal/service/inventory_movement_service.hpp
// implements it).

#include <optional>
#include <string>

#include "internal/appcontext/appcontext.hpp"
#include "internal/entities/inventory_movement_entity.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::processor {

class InventoryMovementService {
public:
    virtual ~InventoryMovementService() = default;

    // Records an ingredient movement and adds quantity to the ingredient's stock,
    // both or neither: they run in one transaction (a savepoint inside the one
    // the context carries). The ingredient must be the organization's; the first
    // failing step's error comes back unwrapped ("record not found" for a missing
    // ingredient, "no rows affected" when the stock update matched no row).
    virtual Status CreateIngredientMovement(const appcontext::Context& ctx, const util::Uuid& ingredientID,
                                            const util::Uuid& organizationID, const util::Uuid& outletID,
                                            const util::Uuid& userID,
                                            const entities::InventoryMovementType& movementType, double quantity,
                                            double unitCost, const std::string& reason,
                                            const std::optional<entities::InventoryMovementReferenceType>& referenceType,
                                            const std::optional<util::Uuid>& referenceID) = 0;
    // Records a product movement (previous and new quantity 0) without reading or
    // changing any stock.
    virtual Status CreateProductMovement(const appcontext::Context& ctx, const util::Uuid& productID,
                                         const util::Uuid& organizationID, const util::Uuid& outletID,
                                         const util::Uuid& userID,
                                         const entities::InventoryMovementType& movementType, double quantity,
                                         double unitCost, const std::string& reason,
                                         const std::optional<entities::InventoryMovementReferenceType>& referenceType,
                                         const std::optional<util::Uuid>& referenceID) = 0;
};

}  // namespace pos::processor
