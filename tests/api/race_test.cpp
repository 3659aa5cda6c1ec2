// Read-modify-write races over the real server: requests sent at the same
// moment must leave what each of them committed, and a uniqueness check that
// loses its race to the database answers as the check does.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/api/auth_helpers.hpp"
#include "tests/api/seed.hpp"

namespace pos::apitest {
namespace {

// Sends overlapping HTTP requests at one tenant's rows and then checks that the result is one that
// some one-by-one order of the same requests could give. Each test seeds its rows, collects the
// requests as closures, passes them to AtOnce and afterwards reads the outcome through a login,
// the replies or direct SQL. The closures capture locals by reference and the checks follow
// straight after, so the tests rely on AtOnce returning once all of them have finished.
class Races : public AuthApiTest {};

// Thirty renames (6 closures of 5) overlap one password change. An update that wrote back a whole
// user row read before the change would restore the old hash, which the final login would reveal.
TEST_F(Races, APasswordChangedDuringUserUpdatesStays) {
    auto t = make_tenant();
    auto cashier = make_user(t.organization_id, "cashier", t.outlet_id);
    const std::string path = "/api/v1/users/" + util::to_string(cashier.id);
    std::vector<std::function<void()>> work;
    for (int i = 0; i < 6; ++i) {
        // i is captured by value because the loop variable has moved on by the time the closure
        // runs.
        work.emplace_back([&, i] {
            for (int n = 0; n < 5; ++n) {
                // i * 10 + n gives each request its own name, since n stays below 10: i = 3, n = 4
                // sends "Renamed 34".
                auto r = put(path, R"({"name":"Renamed )" + std::to_string(i * 10 + n) + R"("})", t.admin.token);
                EXPECT_EQ(r.status, 200) << r.body;
            }
        });
    }
    work.emplace_back([&] {
        auto r = put(path + "/password", R"({"current_password":"password123","new_password":"changed-password"})",
                     cashier.token);
        EXPECT_EQ(r.status, 200) << r.body;
    });
    AtOnce(work);

    auto login = post("/api/v1/auth/login", R"({"email":")" + cashier.email + R"(","password":"changed-password"})");
    EXPECT_EQ(login.status, 200) << login.body;
}

// Twelve restocks of 1 start from a stock of 5, so a single lost update would leave less than 17.
TEST_F(Races, ConcurrentIngredientRestocksChainTheirLedgerRows) {
    auto t = make_tenant();
    const auto unit = seed(seed::Unit{.organization_id = t.organization_id});
    const auto sugar = seed(seed::Ingredient{.organization_id = t.organization_id, .unit_id = unit, .stock = 5});
    const std::string body = R"({"outlet_id":")" + util::to_string(t.outlet_id) + R"(","items":[{"item_id":")" +
                             util::to_string(sugar) + R"(","item_type":"INGREDIENT","quantity":1}],"reason":"delivery"})";
    // The vector holds twelve copies of one closure; they share body and the token, which they
    // just read.
    std::vector<std::function<void()>> work(12, [&] {
        auto r = post("/api/v1/inventory/restock", body, t.admin.token);
        EXPECT_EQ(r.status, 200) << r.body;
    });
    AtOnce(work);

    EXPECT_EQ(scalar("SELECT stock::int FROM ingredients WHERE id = $1", db::Params().add(sugar)), "17");
    // Each ledger row moved the level by its own unit: the levels before them
    // are 5, 6, ..., 16 once each, never one level twice.
    EXPECT_EQ(scalar("SELECT string_agg(previous_quantity::int::text, ',' ORDER BY previous_quantity) "
                     "FROM inventory_movements WHERE item_id = $1",
                     db::Params().add(sugar)),
              "5,6,7,8,9,10,11,12,13,14,15,16");
    // Together with the list above, this makes the rows one chain: 5 to 6, 6 to 7, up to 16 to 17.
    EXPECT_EQ(scalar("SELECT count(*) FROM inventory_movements WHERE item_id = $1 "
                     "AND new_quantity <> previous_quantity + 1",
                     db::Params().add(sugar)),
              "0");
}

TEST_F(Races, TwoProductChangesAtOnceKeepBoth) {
    auto t = make_tenant();
    const auto category = seed(seed::Category{.organization_id = t.organization_id});
    const auto product = seed(seed::Product{.organization_id = t.organization_id, .category_id = category});
    const std::string path = "/api/v1/products/" + util::to_string(product);
    // Values change each round so that a lost write shows: in round 3 a stale price would read
    // "102/Round 3" instead of "103/Round 3".
    for (int round = 1; round <= 8; ++round) {
        const std::string price = std::to_string(100 + round);
        const std::string description = "Round " + std::to_string(round);
        AtOnce({[&] { EXPECT_EQ(put(path, R"({"price":)" + price + "}", t.admin.token).status, 200); },
                [&] {
                    EXPECT_EQ(put(path, R"({"description":")" + description + R"("})", t.admin.token).status, 200);
                }});
        EXPECT_EQ(scalar("SELECT price::int::text || '/' || description FROM products WHERE id = $1",
                         db::Params().add(product)),
                  price + "/" + description);
    }
}

TEST_F(Races, AnAddressTakenByARacingRequestIsRefusedAsTheCheckRefusesIt) {
    auto t = make_tenant();
    const std::string body =
        R"({"name":"Twin","email":"twin@example.com","password":"password123","role":"cashier"})";
    // Sized before the requests start, so each closure writes its own element and the vector never
    // reallocates under them.
    std::vector<Reply> replies(6);
    std::vector<std::function<void()>> work;
    for (std::size_t i = 0; i < replies.size(); ++i) {
        work.emplace_back([&, i] { replies[i] = post("/api/v1/users", body, t.admin.token); });
    }
    AtOnce(work);
    // The refusal of a request that comes after the row exists.
    const Reply checked = post("/api/v1/users", body, t.admin.token);
    // If the late request were itself created, it could not serve as the model refusal, so the
    // test stops here.
    ASSERT_NE(checked.status, 201);

    // One request wins with 201; every loser must match the model refusal in status and in body,
    // so a raw database error would fail the comparison.
    int created = 0;
    for (const auto& r : replies) {
        if (r.status == 201) {
            ++created;
            continue;
        }
        EXPECT_EQ(r.status, checked.status) << r.body;
        EXPECT_EQ(r.body, checked.body);
    }
    EXPECT_EQ(created, 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM users WHERE email = 'twin@example.com'"), "1");
}

}  // namespace
}  // namespace pos::apitest
