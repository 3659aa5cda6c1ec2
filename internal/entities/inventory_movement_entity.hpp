#pragma once
// The inventory_movements table: the ledger of stock changes. One row per change
// of a product's stock at an outlet or of an ingredient's stock, with the signed
// quantity, the stock before and after as the writer knew it, the costs and the
// document that caused it. Rows are only ever inserted; writing a row changes no
// stock (each writer changes the stock it records itself).

#include <memory>
#include <optional>
#include <string>

#include "internal/entities/outlet_entity.hpp"
#include "internal/entities/product_entity.hpp"
#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::entities {

// What item_id names: the stock row of a product at the outlet, or the stock
// column of an ingredient. Every writer writes these in capitals.
inline constexpr const char* ItemTypeProduct = "PRODUCT";
inline constexpr const char* ItemTypeIngredient = "INGREDIENT";

// The kind of a change (lower case).
using InventoryMovementType = std::string;
inline constexpr const char* MovementTypeSale = "sale";               // sales: a product sold (negative)
inline constexpr const char* MovementTypeIngredient = "ingredient";   // sales: a recipe ingredient used (negative)
inline constexpr const char* MovementTypePurchase = "purchase";       // restock, purchase-order receipt (positive)
inline constexpr const char* MovementTypeVoid = "void";
inline constexpr const char* MovementTypeRefund = "refund";
inline constexpr const char* MovementTypeReturn = "return";
inline constexpr const char* MovementTypeDamage = "damage";
inline constexpr const char* MovementTypeExpiry = "expiry";
inline constexpr const char* MovementTypeAdjustment = "adjustment";
inline constexpr const char* MovementTypeTransferIn = "transfer_in";
inline constexpr const char* MovementTypeTransferOut = "transfer_out";

// The kind of document behind a change.
using InventoryMovementReferenceType = std::string;
inline constexpr const char* ReferenceTypePayment = "payment";              // reference_id: the payment
inline constexpr const char* ReferenceTypeManual = "manual";                // restock; no reference_id
inline constexpr const char* ReferenceTypePurchaseOrder = "purchase_order"; // reference_id: the purchase order

struct InventoryMovement {
    util::Uuid id{};
    util::Uuid organization_id{};
    util::Uuid outlet_id{};
    util::Uuid item_id{};
    std::string item_type;                       // ItemTypeProduct or ItemTypeIngredient
    InventoryMovementType movement_type;
    double quantity = 0;                         // numeric(12,3): signed change
    std::optional<double> previous_quantity;     // numeric(12,3)
    std::optional<double> new_quantity;          // numeric(12,3)
    double unit_cost = 0;                        // numeric(12,2)
    double total_cost = 0;                       // numeric(12,2)
    std::optional<InventoryMovementReferenceType> reference_type;
    std::optional<util::Uuid> reference_id;
    std::optional<util::Uuid> order_id;
    std::optional<util::Uuid> payment_id;
    util::Uuid user_id{};
    std::optional<std::string> reason;           // at most 255 characters
    std::optional<std::string> notes;
    // Written as the column default {} when left empty.
    std::optional<util::JsonMap> metadata;
    util::Timestamp created_at{};                // zero: the insert sets the current time

    // Relations, filled only by the reads that say so. The product carries its category.
    std::shared_ptr<Product> product;
    std::optional<Outlet> outlet;

    static constexpr const char* TableName() { return "inventory_movements"; }

    void BeforeCreate() {
        if (util::is_nil(id)) id = util::new_uuid();
    }

    bool IsPositiveMovement() const { return quantity > 0; }
    bool IsNegativeMovement() const { return quantity < 0; }
    // The display label of the movement type (exact, case-sensitive); "Unknown"
    // for any type the table does not know, "ingredient" included.
    std::string GetMovementDescription() const;
};

}  // namespace pos::entities
