/*
 * Turns a movement's stored type text into a display label by scanning a small fixed table.
 */
#include "internal/entities/inventory_movement_entity.hpp"

#include <array>
#include <string_view>
#include <utility>

namespace pos::entities {

std::string InventoryMovement::GetMovementDescription() const {
    // The size is written out, so a new row needs it raised too; set too high, it leaves empty
    // pairs, and an empty movement_type would then match one and return an empty label.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kLabels{{
        {MovementTypeSale, "Sale"},
        {MovementTypeVoid, "Void"},
        {MovementTypeRefund, "Refund"},
        {MovementTypeReturn, "Return"},
        {MovementTypeDamage, "Damage"},
        {MovementTypeExpiry, "Expiry"},
        {MovementTypePurchase, "Purchase"},
        {MovementTypeAdjustment, "Manual Adjustment"},
        {MovementTypeTransferIn, "Transfer In"},
        {MovementTypeTransferOut, "Transfer Out"},
    }};
    for (const auto& [type, label] : kLabels) {
        if (movement_type == type) return std::string(label);
    }
    return "Unknown";
}

}  // namespace pos::entities
