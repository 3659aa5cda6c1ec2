// Pure rules of products and stock rows: the price functions of the domain
// product and the low-stock and clamped-change rules of a stock row.

#include <gtest/gtest.h>

#include "internal/entities/inventory_entity.hpp"
#include "internal/models/product_model.hpp"

namespace pos {
namespace {

// Checks plain arithmetic on objects that each test fills by hand, with no fixture or database.
// The price test sets price and cost and reads the final price, margin and validity back. The
// stock test walks one row through a run of changes, so each step starts from the quantity the
// previous one left.
TEST(ProductsModel, PriceFunctions) {
    models::Product p;
    p.price = 20;
    p.cost = 5;
    models::ProductVariant large;
    large.price_modifier = 4.5;
    models::ProductVariant cheaper;
    cheaper.price_modifier = -2;
    EXPECT_DOUBLE_EQ(p.GetFinalPrice(), 20);
    EXPECT_DOUBLE_EQ(p.GetFinalPrice(&large), 24.5);
    EXPECT_DOUBLE_EQ(p.GetFinalPrice(&cheaper), 18);
    EXPECT_DOUBLE_EQ(p.GetProfitMargin(), 75);

    struct Case {
        double price, cost, margin;
        bool valid;
    };
    // The margin is the gain as a percentage of the price, (10 - 12) / 10 giving -20, and a price
    // of 0 yields 0 instead of a division by zero. Validity needs a cost of at least 0 and a price
    // strictly above it, so 10 against 10 fails.
    for (const auto& c : std::vector<Case>{{0, 0, 0, false}, {10, 0, 100, true}, {10, 10, 0, false},
                                           {10, -1, 110, false}, {10, 12, -20, false}, {-5, 0, 100, false}}) {
        models::Product q;
        q.price = c.price;
        q.cost = c.cost;
        EXPECT_DOUBLE_EQ(q.GetProfitMargin(), c.margin) << c.price << "/" << c.cost;
        EXPECT_EQ(q.IsValidPrice(), c.valid) << c.price << "/" << c.cost;
    }
}

TEST(ProductsInventoryRow, LowStockAndClampedChanges) {
    entities::Inventory row;
    EXPECT_TRUE(row.IsLowStock());   // 0 at level 0
    row.reorder_level = 3;
    row.quantity = 3;
    EXPECT_TRUE(row.IsLowStock());
    row.quantity = 4;
    EXPECT_FALSE(row.IsLowStock());

    row.UpdateQuantity(5);
    EXPECT_EQ(row.quantity, 9);
    // 9 - 10 would be -1, but the quantity stops at 0.
    row.UpdateQuantity(-10);
    EXPECT_EQ(row.quantity, 0);
    row.UpdateQuantity(-1);
    EXPECT_EQ(row.quantity, 0);
}

}  // namespace
}  // namespace pos
