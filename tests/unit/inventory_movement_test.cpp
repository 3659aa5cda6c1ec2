// The movement record's helpers: the display label of each movement type (exact,
// case-sensitive) and the sign tests.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "internal/entities/inventory_movement_entity.hpp"

namespace pos::entities {
namespace {

TEST(InventoryMovementRecord, DescriptionOfEachMovementType) {
    // A type without a label gives "Unknown" and not an error, so a new movement type needs its
    // own entry to be shown properly. "adjustment" is the one whose label is more than its own
    // words in title case.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"sale", "Sale"},           {"void", "Void"},
        {"refund", "Refund"},       {"return", "Return"},
        {"damage", "Damage"},       {"expiry", "Expiry"},
        {"purchase", "Purchase"},   {"adjustment", "Manual Adjustment"},
        {"transfer_in", "Transfer In"}, {"transfer_out", "Transfer Out"},
        {"ingredient", "Unknown"},  {"Sale", "Unknown"},
        {"", "Unknown"},
    };
    for (const auto& [type, label] : cases) {
        InventoryMovement m;
        m.movement_type = type;
        EXPECT_EQ(m.GetMovementDescription(), label) << type;
    }
}

TEST(InventoryMovementRecord, SignOfTheQuantity) {
    // The inner pair holds the expected positive and negative answers. Zero is neither, so "not
    // positive" must not be read as "negative".
    const std::vector<std::pair<double, std::pair<bool, bool>>> cases = {
        {2.5, {true, false}}, {-0.001, {false, true}}, {0, {false, false}}};
    for (const auto& [quantity, expected] : cases) {
        InventoryMovement m;
        m.quantity = quantity;
        EXPECT_EQ(m.IsPositiveMovement(), expected.first) << quantity;
        EXPECT_EQ(m.IsNegativeMovement(), expected.second) << quantity;
    }
}

TEST(InventoryMovementRecord, BeforeCreateKeepsAGivenId) {
    // A record created without an id must have one after BeforeCreate.
    InventoryMovement fresh;
    fresh.BeforeCreate();
    EXPECT_FALSE(util::is_nil(fresh.id));
    InventoryMovement given;
    given.id = util::new_uuid();
    // The id is copied before the call, so the comparison below can notice if BeforeCreate
    // replaces it.
    const auto id = given.id;
    given.BeforeCreate();
    EXPECT_EQ(given.id, id);
}

}  // namespace
}  // namespace pos::entities
