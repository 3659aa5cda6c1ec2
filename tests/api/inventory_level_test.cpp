// The stock-row store against a real PostgreSQL: the clamped adjustments,
// find-or-create, the bulk writes, the list filters, and that concurrent
// changes of one row are never lost.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <vector>

#include "internal/db/tx_manager.hpp"
#include "internal/repository/inventory_repository.hpp"
#include "tests/api/fixture.hpp"

namespace pos::apitest {
namespace {

// Drives the stock-row repository directly against the database and checks each result twice where
// it matters: through the value the call returns, and through an SQL read of the stored row. The
// fixture prepares one organization id, one outlet and one category, and the make_ helpers add
// products and stock rows that hang off them. Tests on concurrency build a second repository on a
// pool of their own, while the rest share repo_. Stored state is mostly compared as a short
// "quantity/reorder level" text, so an unwanted change of either number shows up in the same
// assertion.
class InventoryLevelsStore : public DbTest {
protected:
    // The order matters: make_outlet reads org_, so the id is drawn before the outlet is seeded,
    // and category_ is set before the category row and the later products that refer to it.
    void SetUp() override {
        DbTest::SetUp();
        org_ = util::new_uuid();
        outlet_ = make_outlet("Main");
        category_ = util::new_uuid();
        seed(seed::Category{.id = category_, .organization_id = org_, .name = "Drinks"});
        repo_ = std::make_shared<repository::InventoryRepositoryImpl>(database());
    }

    util::Uuid make_outlet(const std::string& name) {
        return seed(seed::Outlet{.organization_id = org_, .name = name});
    }

    // An empty sku is passed on as no value at all, not as empty text, so products made without
    // one do not share an empty code.
    util::Uuid make_product(const std::string& name, const std::string& sku = "") {
        return seed(seed::Product{.organization_id = org_,
                                  .category_id = category_,
                                  .sku = sku.empty() ? std::nullopt : std::optional<std::string>(sku),
                                  .name = name,
                                  .price = 10});
    }

    // Returns the id of the stock row, not of the product. Without an outlet argument the row
    // belongs to the fixture's "Main" outlet.
    util::Uuid make_row(const util::Uuid& product, std::int64_t quantity, std::int64_t reorder = 0,
                        std::optional<util::Uuid> outlet = std::nullopt) {
        return seed(seed::Inventory{.outlet_id = outlet.value_or(outlet_), .product_id = product, .quantity = quantity,
                                    .reorder_level = reorder});
    }

    // Quantity 3 with reorder level 2 reads as "3/2". Aggregating makes the query answer in every
    // case: no row gives "none", and a duplicate row for the pair would show as a second entry
    // after a comma.
    std::string quantity_of(const util::Uuid& product, std::optional<util::Uuid> outlet = std::nullopt) {
        return scalar("SELECT coalesce(string_agg(quantity::text || '/' || reorder_level::text, ','), 'none') "
                      "FROM inventory WHERE product_id = $1 AND outlet_id = $2",
                      db::Params().add(product).add(outlet.value_or(outlet_)));
    }

    appcontext::Context ctx_;
    util::Uuid org_{}, outlet_{}, category_{};
    std::shared_ptr<repository::InventoryRepositoryImpl> repo_;
};

TEST_F(InventoryLevelsStore, AdjustAndSetCreateMissingRowsAndClampAtZero) {
    auto fresh = make_product("Fresh");
    auto three = make_product("Three");
    make_row(three, 3, 2);
    auto set = make_product("Set");

    // There is no row yet, so the adjustment counts from zero: 0 + 5 = 5, with reorder level 0.
    auto created = repo_->AdjustQuantity(ctx_, fresh, outlet_, 5);
    ASSERT_TRUE(created) << created.error().text();
    EXPECT_EQ(created->quantity, 5);
    EXPECT_EQ(created->reorder_level, 0);
    EXPECT_EQ(quantity_of(fresh), "5/0");

    // 3 - 10 would be -7 and is clamped to 0. The call still succeeds, and the reorder level of 2
    // is left as it was.
    auto lowered = repo_->AdjustQuantity(ctx_, three, outlet_, -10);
    ASSERT_TRUE(lowered) << lowered.error().text();
    EXPECT_EQ(lowered->quantity, 0);
    EXPECT_EQ(quantity_of(three), "0/2");

    // The clamp also covers the creating path: a first adjustment of -4 makes a row with 0.
    auto negative = repo_->AdjustQuantity(ctx_, make_product("Negative start"), outlet_, -4);
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->quantity, 0);

    auto set_new = repo_->SetQuantity(ctx_, set, outlet_, -4);
    ASSERT_TRUE(set_new) << set_new.error().text();
    EXPECT_EQ(quantity_of(set), "0/0");
    auto set_again = repo_->SetQuantity(ctx_, set, outlet_, 12);
    ASSERT_TRUE(set_again);
    // The same id on both calls shows that the second one changed the existing row and did not
    // replace it.
    EXPECT_EQ(set_again->id, set_new->id);
    EXPECT_EQ(quantity_of(set), "12/0");
}

TEST_F(InventoryLevelsStore, BulkAdjustChangesEveryProductAtTheOutlet) {
    auto a = make_product("A"), b = make_product("B");
    make_row(a, 10);
    // Product A has a row (10 - 3 = 7) and B has none, so B's row is created with 4. One call has
    // to handle both kinds.
    ASSERT_TRUE(repo_->BulkAdjustQuantity(ctx_, {{a, -3}, {b, 4}}, outlet_));
    EXPECT_EQ(quantity_of(a), "7/0");
    EXPECT_EQ(quantity_of(b), "4/0");
}

TEST_F(InventoryLevelsStore, ConcurrentAdjustmentsOfOneRowAllCount) {
    // 60 requests at once on a row that does not exist yet (they race to create
    // it), then 60 more on the existing row.
    auto product = make_product("Busy");
    auto pool = open(db::PoolOptions{64, 64, 0});
    repository::InventoryRepositoryImpl repo(pool);
    std::atomic<int> failures{0};
    for (int round = 0; round < 2; ++round) {
        // The tasks capture product, repo and failures by reference, so AtOnce must have finished
        // them all before it returns. The second round also depends on that, since it is meant to
        // start with the row in place.
        AtOnce(std::vector<std::function<void()>>(60, [&] {
            if (!repo.AdjustQuantity(appcontext::Context{}, product, outlet_, 1)) ++failures;
        }));
    }
    EXPECT_EQ(failures.load(), 0);
    // Two rounds of 60 calls adding 1 each give 120. Failures are counted apart, so a lower figure
    // with no failures means that a change was overwritten.
    EXPECT_EQ(quantity_of(product), "120/0");
}

TEST_F(InventoryLevelsStore, ConcurrentReadChangeBulkUpdateUnitsDoNotLoseChanges) {
    // The sales pattern: read the row, lower it, write it back with BulkUpdate,
    // all in one unit of work. The read holds the row until the unit ends.
    auto product = make_product("Sold");
    make_row(product, 100);
    auto pool = open(db::PoolOptions{64, 64, 0});
    repository::InventoryRepositoryImpl repo(pool);
    db::TxManager tx(pool);
    std::atomic<int> failures{0};
    AtOnce(std::vector<std::function<void()>>(50, [&] {
        // Both repository calls take c, the context of this unit, and not a fresh one. That is
        // what puts the read and the write in the same transaction.
        auto st = tx.WithTransaction(appcontext::Context{}, [&](const appcontext::Context& c) -> Status {
            auto row = repo.GetByProductAndOutlet(c, product, outlet_);
            if (!row) return fail(row.error());
            // Lowers only the copy in memory; nothing is stored until BulkUpdate.
            row->UpdateQuantity(-1);
            std::vector<entities::Inventory> rows{*row};
            return repo.BulkUpdate(c, rows);
        });
        if (!st) ++failures;
    }));
    EXPECT_EQ(failures.load(), 0);
    // 100 - 50 × 1 = 50. If two units had read the same quantity, both would write the same
    // lowered value and the result would be above 50.
    EXPECT_EQ(quantity_of(product), "50/0");
}

TEST_F(InventoryLevelsStore, BulkUpdateIsAllOrNothingAndNamesTheFailingProduct) {
    auto a = make_product("A"), b = make_product("B"), c = make_product("C");
    auto row_a = make_row(a, 10);
    auto row_b = make_row(b, 20);
    make_row(c, 30);
    // The presence of an id decides what happens to an entry: the first two name existing rows and
    // are updates, the third keeps its nil id and is treated as an insert.
    std::vector<entities::Inventory> rows(3);
    rows[0].id = row_a, rows[0].outlet_id = outlet_, rows[0].product_id = a, rows[0].quantity = 1;
    rows[1].id = row_b, rows[1].outlet_id = outlet_, rows[1].product_id = b, rows[1].quantity = 2;
    // A new row for a pair that already has one: the insert is refused.
    rows[2].outlet_id = outlet_, rows[2].product_id = c, rows[2].quantity = 3;

    auto st = repo_->BulkUpdate(ctx_, rows);
    ASSERT_FALSE(st);
    // rfind with position 0 tests for a prefix. Only the part naming product C is fixed; the
    // database's own message after it may vary.
    EXPECT_EQ(st.error().text().rfind("failed to update inventory for product " + util::to_string(c) + ": ", 0), 0u)
        << st.error().text();
    // The entries for A and B were valid and came before the failing one, so their old quantities
    // show that the whole call was undone.
    EXPECT_EQ(quantity_of(a), "10/0");
    EXPECT_EQ(quantity_of(b), "20/0");
    EXPECT_EQ(quantity_of(c), "30/0");

    std::vector<entities::Inventory> none;
    // An empty list is a success, so callers need not check for it first.
    EXPECT_TRUE(repo_->BulkUpdate(ctx_, none));

    // Rows without id are inserted, the others saved in every column.
    auto d = make_product("D");
    std::vector<entities::Inventory> ok_rows(2);
    ok_rows[0].id = row_a, ok_rows[0].outlet_id = outlet_, ok_rows[0].product_id = a, ok_rows[0].quantity = 4,
    ok_rows[0].reorder_level = 1;
    ok_rows[1].outlet_id = outlet_, ok_rows[1].product_id = d, ok_rows[1].quantity = 6;
    ASSERT_TRUE(repo_->BulkUpdate(ctx_, ok_rows));
    // The id of an inserted row is written back into the caller's vector.
    EXPECT_FALSE(util::is_nil(ok_rows[1].id));
    EXPECT_EQ(quantity_of(a), "4/1");
    EXPECT_EQ(quantity_of(d), "6/0");
}

TEST_F(InventoryLevelsStore, BulkCreateWritesEveryRowInBatches) {
    // 250 rows: three inserts in one transaction.
    std::vector<entities::Inventory> rows;
    // Quantities run from 0 to 249, which sum to 249 × 250 / 2 = 31125. A lost or repeated batch
    // would change the count or the sum checked below.
    for (int i = 0; i < 250; ++i) {
        entities::Inventory r;
        r.outlet_id = outlet_;
        r.product_id = util::new_uuid();
        r.quantity = i;
        r.reorder_level = 2;
        rows.push_back(r);
    }
    ASSERT_TRUE(repo_->BulkCreate(ctx_, rows));
    EXPECT_EQ(scalar("SELECT count(*) || '/' || sum(quantity) FROM inventory"), "250/31125");

    // A batch that fails (a duplicate pair in the last batch) writes nothing.
    std::vector<entities::Inventory> bad;
    for (int i = 0; i < 201; ++i) {
        entities::Inventory r;
        r.outlet_id = outlet_;
        // Only the last of the 201 rows clashes, with a pair stored by the call above, so the good
        // rows before it must be taken back as well.
        r.product_id = i == 200 ? rows[0].product_id : util::new_uuid();
        bad.push_back(r);
    }
    EXPECT_FALSE(repo_->BulkCreate(ctx_, bad));
    EXPECT_EQ(scalar("SELECT count(*) FROM inventory"), "250");

    std::vector<entities::Inventory> empty;
    EXPECT_TRUE(repo_->BulkCreate(ctx_, empty));
}

TEST_F(InventoryLevelsStore, ReadsByPairAndRelations) {
    auto product = make_product("Latte", "LAT-1");
    // Quantity equals the reorder level here, the boundary case: IsLowStock below must be true at
    // 4 and 4.
    auto row = make_row(product, 4, 4);

    auto missing = repo_->GetByProductAndOutlet(ctx_, util::new_uuid(), outlet_);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().is_not_found());
    EXPECT_EQ(missing.error().text(), "record not found");

    auto full = repo_->GetWithRelations(ctx_, row);
    ASSERT_TRUE(full) << full.error().text();
    ASSERT_TRUE(full->outlet);
    EXPECT_EQ(full->outlet->name, "Main");
    ASSERT_TRUE(full->product);
    EXPECT_EQ(full->product->name, "Latte");
    ASSERT_TRUE(full->product->category);
    EXPECT_EQ(full->product->category->name, "Drinks");
    EXPECT_TRUE(full->IsLowStock());

    auto by_product = repo_->GetByProduct(ctx_, product);
    ASSERT_TRUE(by_product);
    ASSERT_EQ(by_product->size(), 1u);
    EXPECT_TRUE(by_product->front().outlet);

    // An id that matches no row is not an error for this call; it succeeds and changes nothing.
    // Delete behaves differently, answering not found.
    EXPECT_TRUE(repo_->UpdateReorderLevel(ctx_, util::new_uuid(), org_, 3));
    ASSERT_TRUE(repo_->UpdateReorderLevel(ctx_, row, org_, 1));
    EXPECT_EQ(quantity_of(product), "4/1");
}

// A write by id reaches only a row at one of the given organization's outlets:
// another organization's id changes nothing, and a delete answers not found.
TEST_F(InventoryLevelsStore, WritesByIDStayInTheOrganization) {
    auto product = make_product("Latte", "LAT-1");
    auto row = make_row(product, 4, 4);
    const auto other_org = util::new_uuid();

    EXPECT_TRUE(repo_->UpdateReorderLevel(ctx_, row, other_org, 9));
    // A real row under the wrong organization and an unknown id under the right one must give the
    // same answer, so a caller cannot tell the two apart.
    for (const auto& [id, org] : {std::pair{row, other_org}, std::pair{util::new_uuid(), org_}}) {
        auto st = repo_->Delete(ctx_, id, org);
        ASSERT_FALSE(st);
        EXPECT_TRUE(st.error().is_not_found());
    }
    EXPECT_EQ(quantity_of(product), "4/4");

    ASSERT_TRUE(repo_->Delete(ctx_, row, org_));
    EXPECT_EQ(quantity_of(product), "none");
}

TEST_F(InventoryLevelsStore, ListFiltersCountsAndPages) {
    // Four rows at two outlets: Latte is stocked at both, so filters on product and on outlet give
    // different counts.
    auto second = make_outlet("Second");
    auto latte = make_product("Latte", "LAT-1");
    auto mocha = make_product("Mocha", "MOC-1");
    auto tea = make_product("Tea", "TEA-1");
    make_row(latte, 0, 0);
    make_row(mocha, 5, 2);
    make_row(tea, 2, 3);
    make_row(latte, 9, 1, second);

    struct Case {
        repository::Filters filters;
        std::int64_t total;
    };
    // Expected totals for the four rows above. "mo" finds Mocha whatever the letter case, combined
    // filters must all hold, and low_stock "false" does not select the well-stocked rows but
    // leaves the list unfiltered.
    const std::vector<Case> cases = {
        {{}, 4},
        {{{"outlet_id", util::to_string(outlet_)}}, 3},
        {{{"search", "a"}}, 4},          // Latte x2, Mocha, Tea
        {{{"search", "LAT"}}, 2},
        {{{"search", "t_a"}}, 1},        // "_" matches any one character: Tea
        {{{"category_id", util::to_string(category_)}, {"search", "mo"}}, 1},
        {{{"low_stock", "true"}}, 2},    // 0 <= 0 and 2 <= 3
        {{{"low_stock", "false"}}, 4},
        {{{"zero_stock", "true"}}, 1},
        {{{"product_id", util::to_string(latte)}}, 2},
    };
    for (const auto& c : cases) {
        auto count = repo_->Count(ctx_, c.filters);
        ASSERT_TRUE(count) << count.error().text();
        EXPECT_EQ(*count, c.total);
        // The limit of 10 exceeds every expected total, so the page must hold all matches and its
        // size can be compared with the total.
        auto page = repo_->List(ctx_, c.filters, 10, 0);
        ASSERT_TRUE(page) << page.error().text();
        EXPECT_EQ(page->total, c.total);
        EXPECT_EQ(static_cast<std::int64_t>(page->rows.size()), c.total);
        for (const auto& r : page->rows) {
            EXPECT_TRUE(r.product && r.product->category && r.outlet);
        }
    }
    // Limit 3 from offset 3 leaves one of the four rows, while total still counts every match and
    // not just the page.
    auto paged = repo_->List(ctx_, {}, 3, 3);
    ASSERT_TRUE(paged);
    EXPECT_EQ(paged->total, 4);
    EXPECT_EQ(paged->rows.size(), 1u);
    // The odd text is the filter's name, not its value. A name the store does not know makes List
    // fail; it is not ignored.
    EXPECT_FALSE(repo_->List(ctx_, {{"quantity; DROP TABLE inventory", "1"}}, 10, 0));
}

}  // namespace
}  // namespace pos::apitest
