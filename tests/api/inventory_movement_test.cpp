// The movement ledger against real PostgreSQL: the ingredient movement written
// together with its stock change (both or neither, also inside a carried unit of
// work), the product movement that changes no stock, batch inserts that are all
// or nothing, and the store's reads and filters.

#include <string>
#include <vector>

#include "internal/db/tx_manager.hpp"
#include "internal/repository/ingredient_repository.hpp"
#include "internal/repository/inventory_movement_repository.hpp"
#include "internal/service/inventory_movement_service.hpp"
#include "tests/api/fixture.hpp"

namespace pos::apitest {
namespace {

// Checks that the ledger of stock movements and the ingredients' stock stay in step. Movements of
// ingredients and products go through the service, which works on the two repositories and the
// transaction manager built here over the same database; batch inserts and reads call the movement
// repository directly. Results are read back with plain SQL, mostly as text, so the number of
// decimals a column keeps is part of what is compared. The context passed to a call decides
// whether it stands alone or joins a unit of work already open.
class InventoryMovementsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        movements_ = std::make_shared<repository::InventoryMovementRepositoryImpl>(database());
        ingredients_ = std::make_shared<repository::IngredientRepositoryImpl>(database());
        tx_ = std::make_shared<db::TxManager>(database());
        // Built last because it takes the two repositories and the transaction manager created
        // above.
        service_ = std::make_shared<service::InventoryMovementServiceImpl>(movements_, ingredients_, tx_);
    }

    // The organization is a parameter so that a test can also create an ingredient outside org_.
    util::Uuid make_ingredient(const util::Uuid& organization_id, double stock) {
        return seed(seed::Ingredient{.organization_id = organization_id, .name = "Flour", .cost = 1, .stock = stock});
    }

    // The column comes back as text with its two decimals, so a stock of 7.5 reads "7.50".
    std::string stock(const util::Uuid& id) {
        return scalar("SELECT stock FROM ingredients WHERE id = $1", db::Params().add(id));
    }
    // Counts the whole table, with no filter by organization or item, so expected figures include
    // every movement a test has written so far.
    std::string count() { return scalar("SELECT count(*) FROM inventory_movements"); }

    // Records a "purchase" of the ingredient in the test organization.
    Status receive(const util::Uuid& ingredient, double quantity, double unit_cost, const std::string& reason,
                   const appcontext::Context& ctx = {}) {
        // The organization passed is org_ whatever the ingredient belongs to, which is how the
        // test with a foreign ingredient gets its mismatch. The default context carries no unit of
        // work; pass the one given by WithTransaction to take part in its unit.
        return service_->CreateIngredientMovement(ctx, ingredient, org_, outlet_, user_, "purchase", quantity,
                                                  unit_cost, reason, std::string("purchase_order"), po_);
    }

    // Builds a product sale in memory and stores nothing. Id, creation time, order and reference
    // are not set here; tests that depend on them set them or read them after the insert.
    entities::InventoryMovement movement(const util::Uuid& item, double quantity, const std::string& reason = "r") {
        entities::InventoryMovement m;
        m.organization_id = org_;
        m.outlet_id = outlet_;
        m.item_id = item;
        m.item_type = entities::ItemTypeProduct;
        m.movement_type = entities::MovementTypeSale;
        m.quantity = quantity;
        m.user_id = user_;
        m.reason = reason;
        return m;
    }

    std::shared_ptr<repository::InventoryMovementRepositoryImpl> movements_;
    std::shared_ptr<repository::IngredientRepositoryImpl> ingredients_;
    std::shared_ptr<db::TxManager> tx_;
    std::shared_ptr<service::InventoryMovementServiceImpl> service_;
    // GoogleTest creates a new fixture object for each test, so these ids differ from test to
    // test. No rows are seeded for them in SetUp.
    const util::Uuid org_ = util::new_uuid();
    const util::Uuid outlet_ = util::new_uuid();
    const util::Uuid user_ = util::new_uuid();
    const util::Uuid po_ = util::new_uuid();
};

TEST_F(InventoryMovementsTest, IngredientMovementWritesTheRowAndRaisesTheStock) {
    const auto flour = make_ingredient(org_, 5);
    ASSERT_TRUE(receive(flour, 2.5, 4, "Purchase order PO-1 received"));
    EXPECT_EQ(stock(flour), "7.50");
    // The row is joined into one text so that a single comparison covers all its columns. Joining
    // with NULL gives NULL in SQL, so columns expected to be empty are tested with IS NULL instead
    // of being joined themselves.
    auto rows = sql(
        "SELECT organization_id::text || ' ' || outlet_id::text || ' ' || item_id::text || ' ' || item_type || ' ' || "
        "movement_type || ' ' || quantity || ' ' || previous_quantity || ' ' || new_quantity || ' ' || unit_cost || "
        "' ' || total_cost || ' ' || reference_type || ' ' || reference_id::text || ' ' || user_id::text || ' ' || "
        "reason || ' ' || (order_id IS NULL) || (payment_id IS NULL) || (notes IS NULL) || ' ' || metadata::text || "
        "' ' || (created_at IS NOT NULL) FROM inventory_movements");
    ASSERT_EQ(rows.size(), 1u);
    // 5.000 + 2.500 = 7.500 for the quantities, and 2.5 × 4 = 10.00 for the total cost. Quantities
    // keep three decimals, costs two.
    EXPECT_EQ(std::string(rows[0][0].c_str()),
              util::to_string(org_) + " " + util::to_string(outlet_) + " " + util::to_string(flour) +
                  " INGREDIENT purchase 2.500 5.000 7.500 4.00 10.00 purchase_order " + util::to_string(po_) + " " +
                  util::to_string(user_) + " Purchase order PO-1 received truetruetrue {} true");
}

TEST_F(InventoryMovementsTest, IngredientMovementQuantitiesAndReasons) {
    struct Case {
        double stock;
        double quantity;
        std::string reason;
        std::string row;          // quantity previous new reason (or <null>)
        std::string stock_after;  // the ingredient's column keeps two decimals
    };
    // The second case shows the two precisions: 5 + 0.125 is kept as 5.125 in the movement but
    // rounded to 5.13 in the stock. The first shows that a negative quantity lowers the stock,
    // even with the type "purchase".
    const std::vector<Case> cases = {
        {5, -1.5, "used", "-1.500 5.000 3.500 used", "3.50"},
        {5, 0.125, "x", "0.125 5.000 5.125 x", "5.13"},
        {5, 1, "", "1.000 5.000 6.000 ", "6.00"},  // an empty reason is stored as empty text
    };
    for (const auto& c : cases) {
        // The query below has no WHERE clause and expects a single row, so the movement of the
        // previous case has to go first.
        sql("DELETE FROM inventory_movements");
        const auto id = make_ingredient(org_, c.stock);
        ASSERT_TRUE(receive(id, c.quantity, 0, c.reason)) << c.quantity;
        // The coalesce keeps a NULL reason apart from an empty one: NULL would read "<null>",
        // while empty text leaves just the trailing space seen in the third case.
        EXPECT_EQ(scalar("SELECT quantity || ' ' || previous_quantity || ' ' || new_quantity || ' ' || "
                         "coalesce(reason, '<null>') FROM inventory_movements"),
                  c.row);
        EXPECT_EQ(stock(id), c.stock_after) << c.quantity;
    }
}

TEST_F(InventoryMovementsTest, AnotherOrganizationsIngredientWritesNothing) {
    // The ingredient exists, but under another organization than the one receive() passes. The
    // answer must be the same as for a missing record, with neither table changed.
    const auto foreign = make_ingredient(util::new_uuid(), 5);
    auto st = receive(foreign, 2, 1, "x");
    ASSERT_FALSE(st);
    EXPECT_TRUE(st.error().is_not_found());
    EXPECT_EQ(st.error().text(), "record not found");
    EXPECT_EQ(count(), "0");
    EXPECT_EQ(stock(foreign), "5.00");
}

TEST_F(InventoryMovementsTest, AFailedStockUpdateTakesTheMovementBack) {
    // The stock column holds at most 99999999.99: raising it by 1 fails after the
    // movement row (whose columns can hold the new quantity) is inserted.
    const auto flour = make_ingredient(org_, 99999999);
    // 99999999 + 1 = 100000000 is over the column's limit. Since the movement is inserted first, a
    // count of 0 below can only come from undoing that insert.
    auto st = receive(flour, 1, 1, "x");
    ASSERT_FALSE(st);
    EXPECT_EQ(count(), "0");
    EXPECT_EQ(stock(flour), "99999999.00");
}

TEST_F(InventoryMovementsTest, RunsInsideTheCarriedUnitOfWork) {
    const auto flour = make_ingredient(org_, 5);
    const auto full = make_ingredient(org_, 99999999);

    // A failing movement inside a unit of work undoes only itself; the unit goes on and commits.
    auto st = tx_->WithTransaction({}, [&](const appcontext::Context& ctx) -> Status {
        // A Status is true on success, so this branch is taken when the overflowing movement was
        // unexpectedly accepted; the unit is then failed to make the test fail.
        if (auto failed = receive(full, 1, 1, "overflow", ctx); failed) return fail(Error::internal("expected a failure"));
        return receive(flour, 2, 1, "kept", ctx);
    });
    ASSERT_TRUE(st) << st.error().text();
    // Had the first movement stayed, its reason "overflow" would be in the list too.
    EXPECT_EQ(scalar("SELECT string_agg(reason, ',') FROM inventory_movements"), "kept");
    EXPECT_EQ(stock(flour), "7.00");
    EXPECT_EQ(stock(full), "99999999.00");

    // A unit that fails afterwards takes its movements back with it.
    st = tx_->WithTransaction({}, [&](const appcontext::Context& ctx) -> Status {
        // The movement itself succeeds and would bring the stock to 7 + 3 = 10; only the error
        // returned after it makes the unit roll back.
        if (auto ok = receive(flour, 3, 1, "rolled back", ctx); !ok) return ok;
        return fail(Error::internal("later step failed"));
    });
    ASSERT_FALSE(st);
    // The one remaining row is the "kept" movement of the first unit.
    EXPECT_EQ(count(), "1");
    EXPECT_EQ(stock(flour), "7.00");
}

TEST_F(InventoryMovementsTest, ProductMovementChangesNoStock) {
    const auto product = util::new_uuid();
    // The item id has no product row, and the call succeeds all the same. Previous and new
    // quantity are both stored as 0, and the total cost takes the sign of the quantity: -3 × 2.5 =
    // -7.50. A reference type may come without a reference id.
    ASSERT_TRUE(service_->CreateProductMovement({}, product, org_, outlet_, user_, "sale", -3, 2.5, "sold",
                                                std::string("payment"), std::nullopt));
    EXPECT_EQ(scalar("SELECT item_type || ' ' || movement_type || ' ' || quantity || ' ' || previous_quantity || ' ' "
                     "|| new_quantity || ' ' || unit_cost || ' ' || total_cost || ' ' || reference_type || ' ' || "
                     "(reference_id IS NULL) FROM inventory_movements WHERE item_id = $1",
                     db::Params().add(product)),
              "PRODUCT sale -3.000 0.000 0.000 2.50 -7.50 payment true");
}

TEST_F(InventoryMovementsTest, BatchInsertsAreAllOrNothing) {
    std::vector<entities::InventoryMovement> none;
    // An empty list succeeds and writes nothing.
    ASSERT_TRUE(movements_->CreateInBatches({}, none, 100));
    EXPECT_EQ(count(), "0");

    const auto item = util::new_uuid();
    std::vector<entities::InventoryMovement> rows;
    // In batches of 100 these make inserts of 100, 100 and 50 rows. Each quantity is different, so
    // the sum below also catches a row stored twice in place of another.
    for (int i = 0; i < 250; ++i) rows.push_back(movement(item, -(i + 1)));
    ASSERT_TRUE(movements_->CreateInBatches({}, rows, 100));
    EXPECT_EQ(count(), "250");
    EXPECT_EQ(scalar("SELECT sum(quantity) FROM inventory_movements"), "-31375.000");  // -(1 + ... + 250)
    // movement() sets no id, so 250 distinct ones show that each row received its own.
    EXPECT_EQ(scalar("SELECT count(DISTINCT id) FROM inventory_movements"), "250");

    // A row of the third batch cannot be stored: the first two batches go too.
    sql("DELETE FROM inventory_movements");
    std::vector<entities::InventoryMovement> failing;
    // Index 230 falls in the third batch (200 to 249). Its reason of 300 characters is what the
    // table refuses.
    for (int i = 0; i < 250; ++i) failing.push_back(movement(item, -1, i == 230 ? std::string(300, 'x') : "ok"));
    EXPECT_FALSE(movements_->CreateInBatches({}, failing, 100));
    EXPECT_EQ(count(), "0");
}

TEST_F(InventoryMovementsTest, ReadsAndFilters) {
    const auto category = util::new_uuid();
    const auto product = util::new_uuid();
    seed(seed::Category{.id = category, .organization_id = org_, .name = "Bakery"});
    seed(seed::Product{.id = product, .organization_id = org_, .category_id = category, .name = "Bread", .price = 3});
    const auto order = util::new_uuid();

    // The two sales share product, order and reference and differ in time, which is what the
    // ordering checks rely on. The delivery is for an item without a product row, so reads must
    // also cope with a movement that has no product.
    auto older = movement(product, -1, "first sale");
    older.order_id = order;
    older.reference_type = "payment";
    older.reference_id = po_;
    older.created_at = *util::parse_rfc3339("2024-03-10T01:00:00Z");
    auto newer = movement(product, -2, "second sale");
    newer.order_id = order;
    newer.reference_type = "payment";
    newer.reference_id = po_;
    newer.created_at = *util::parse_rfc3339("2024-03-10T02:00:00Z");
    auto other = movement(util::new_uuid(), 5, "delivery");
    other.movement_type = "purchase";
    other.created_at = *util::parse_rfc3339("2024-03-11T00:00:00Z");
    // Iterating over pointers hands Create the variables themselves and not copies; the lookups
    // below use their ids.
    for (auto* m : {&older, &newer, &other}) ASSERT_TRUE(movements_->Create({}, *m));

    auto missing = movements_->GetByID({}, util::new_uuid());
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().is_not_found());

    auto by_id = movements_->GetWithRelations({}, newer.id);
    ASSERT_TRUE(by_id);
    EXPECT_EQ(by_id->reason, std::optional<std::string>("second sale"));
    ASSERT_TRUE(by_id->product);
    EXPECT_EQ(by_id->product->name, "Bread");
    ASSERT_TRUE(by_id->product->category);
    EXPECT_EQ(by_id->product->category->name, "Bakery");
    // No metadata was set on the movement, yet it is read back as an empty object and not as a
    // missing value.
    EXPECT_TRUE(by_id->metadata && by_id->metadata->empty());

    auto by_order = movements_->GetByOrderID({}, order);
    ASSERT_TRUE(by_order);
    ASSERT_EQ(by_order->size(), 2u);
    EXPECT_EQ((*by_order)[0].id, newer.id);  // newest first
    EXPECT_EQ((*by_order)[1].id, older.id);
    auto by_reference = movements_->GetByReference({}, "payment", po_);
    ASSERT_TRUE(by_reference);
    EXPECT_EQ(by_reference->size(), 2u);

    // Limit 1 and offset 1 skip the newest movement, so the page holds the older one while total
    // still counts both.
    auto page = movements_->GetByProductAndOutlet({}, product, outlet_, 1, 1);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->total, 2);
    ASSERT_EQ(page->rows.size(), 1u);
    EXPECT_EQ(page->rows[0].id, older.id);

    struct Case {
        repository::Filters filters;
        std::int64_t total;
    };
    // "bre" is found through the product's name and "deliv" through the reason. Both date bounds
    // are inclusive: the sale at exactly 02:00 counts with date_from (together with the delivery)
    // and with date_to (together with the first sale).
    const std::vector<Case> cases = {
        {{}, 3},
        {{{"search", "bre"}}, 2},
        {{{"search", "deliv"}}, 1},
        {{{"movement_type", "sale"}}, 2},
        {{{"date_from", "2024-03-10T02:00:00Z"}}, 2},
        {{{"date_to", "2024-03-10T02:00:00Z"}, {"search", "sale"}}, 2},
        {{{"item_id", util::to_string(product)}, {"reference_type", "payment"}}, 2},
        {{{"outlet_id", util::to_string(util::new_uuid())}}, 0},
    };
    // List and Count must agree on every filter. The limit of 10 is above the three rows stored,
    // so the page size can be compared with the total as well.
    for (const auto& c : cases) {
        auto listed = movements_->List({}, c.filters, 10, 0);
        ASSERT_TRUE(listed) << listed.error().text();
        EXPECT_EQ(listed->total, c.total);
        EXPECT_EQ(static_cast<std::int64_t>(listed->rows.size()), c.total);
        auto counted = movements_->Count({}, c.filters);
        ASSERT_TRUE(counted);
        EXPECT_EQ(*counted, c.total);
    }
    // An unknown filter name is an error, not a filter that is silently skipped.
    auto unknown = movements_->List({}, {{"reason; DROP TABLE x", "1"}}, 10, 0);
    EXPECT_FALSE(unknown);
}

}  // namespace
}  // namespace pos::apitest
