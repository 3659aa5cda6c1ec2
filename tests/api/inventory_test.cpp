// The stock-row routes and the restock over real HTTP and PostgreSQL: the
// create, read, update and delete of a row with their checks in order, the list
// with its defaults and filters, adjustment with the floor at zero (also under
// 50 concurrent requests), the low- and zero-stock lists, restock of products and
// ingredients item by item with their ledger rows, and another organization's
// rows, outlets, products and ingredients answered as missing ones.

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/api/inventory_helpers.hpp"

namespace pos::apitest {
namespace {

// Each test acts as the admin of one tenant and compares the exact reply, then looks in the
// database to see what was really stored. The second tenant supplies ids the caller must not
// reach. Several tests count a whole table without a filter, so they need the inventory and ledger
// tables to be empty when they start.
class InventoryApi : public InventoryApiTest {
protected:
    void SetUp() override {
        // GoogleTest calls only the most derived SetUp, so the base set-up runs only through this
        // explicit call.
        InventoryApiTest::SetUp();
        t_ = make_tenant();
        other_ = make_tenant("Other Org");
        // The product starts without a stock row. Tests that need one add it with make_stock; the
        // others rely on its absence, as the create and the concurrent adjustment do.
        cola_ = make_product(t_.organization_id, "Cola", 2.5);
    }

    // The default reason is there to pass the reason check, so callers that test something else
    // can leave it out. The text goes through the JSON library and is escaped, unlike the
    // hand-joined bodies elsewhere.
    std::string adjust_body(const util::Uuid& product, const util::Uuid& outlet, std::int64_t delta,
                            const std::string& reason = "count") {
        nlohmann::ordered_json j;
        j["product_id"] = id_text(product);
        j["outlet_id"] = id_text(outlet);
        j["delta"] = delta;
        j["reason"] = reason;
        return j.dump();
    }

    // Looks the id up by outlet and product, because the server picks it and the expected reply
    // has to contain it. The pair is enough as a key, since a second row for it is refused.
    std::string row_id(const util::Uuid& outlet, const util::Uuid& product) {
        return scalar("SELECT id FROM inventory WHERE outlet_id = $1 AND product_id = $2",
                      db::Params().add(outlet).add(product));
    }

    TestTenant t_;
    TestTenant other_;
    util::Uuid cola_{};
};

// ---- create, read, update, delete ----

TEST_F(InventoryApi, CreatesReadsUpdatesAndDeletesARow) {
    nlohmann::ordered_json body = {{"outlet_id", id_text(t_.outlet_id)},
                                   {"product_id", id_text(cola_)},
                                   {"quantity", 7},
                                   {"reorder_level", 3}};
    auto created = post("/api/v1/inventory", body.dump(), t_.admin.token);
    // Stops the test here on failure, as everything below works on the row this request made.
    ASSERT_EQ(created.status, 200) << created.body;
    const auto id = util::parse_uuid_or_nil(row_id(t_.outlet_id, cola_));
    EXPECT_EQ(MaskVolatile(created.body),
              success_envelope(inventory_json(id, t_.outlet_id, cola_, 7, 3, "Cola")));

    // The same outlet and product a second time. The duplicate is reported as a service error with
    // status 500 and code 900, not as a bad request, and the message names the product before the
    // outlet.
    auto again = post("/api/v1/inventory", body.dump(), t_.admin.token);
    EXPECT_EQ(again.status, 500);
    EXPECT_EQ(again.body, error_envelope("900", "inventory_service",
                                         "inventory already exists for product " + id_text(cola_) + " in outlet " +
                                             id_text(t_.outlet_id)));

    const std::string path = "/api/v1/inventory/" + id_text(id);
    auto read = get(path, t_.admin.token);
    EXPECT_EQ(read.status, 200);
    EXPECT_EQ(MaskVolatile(read.body), success_envelope(inventory_json(id, t_.outlet_id, cola_, 7, 3, "Cola")));

    // Only quantity is sent, so this also shows that an omitted field keeps its value: 7/3 becomes
    // 2/3, with the reorder level untouched.
    auto updated = put(path, R"({"quantity":2})", t_.admin.token);
    EXPECT_EQ(updated.status, 200);
    EXPECT_EQ(MaskVolatile(updated.body), success_envelope(inventory_json(id, t_.outlet_id, cola_, 2, 3, "Cola")));
    EXPECT_EQ(scalar("SELECT quantity || '/' || reorder_level FROM inventory WHERE id = $1", db::Params().add(id)),
              "2/3");

    auto deleted = del(path, t_.admin.token);
    EXPECT_EQ(deleted.status, 200);
    EXPECT_EQ(deleted.body, success_envelope(R"({"message":"Inventory deleted successfully"})"));
    EXPECT_EQ(stock_of(t_.outlet_id, cola_), "<none>");

    // Deleting a row twice is an error and not a silent success; the second delete gets the same
    // reply as reading the missing row.
    for (const auto& r : {del(path, t_.admin.token), get(path, t_.admin.token)}) {
        EXPECT_EQ(r.status, 500);
        EXPECT_EQ(r.body, error_envelope("900", "inventory_service", "inventory not found: record not found"));
    }
}

// Many bodies break more than one rule, and the expected cause shows which check comes first. A
// body with a wrongly typed quantity also lacks both ids, yet the decoding error wins; with
// quantity and reorder_level both -1, quantity is reported.
TEST_F(InventoryApi, CreateChecksTheBodyInOrder) {
    const std::string outlet = id_text(t_.outlet_id);
    const std::string product = id_text(cola_);
    // In these cases code 303 stands with a body that cannot be decoded or lacks a field, and 310
    // with a value that is present but out of range.
    struct Case {
        std::string body;
        std::string code;
        std::string cause;
    };
    const std::vector<Case> cases = {
        {"", "303", "EOF"},
        {R"({"outlet_id":"abc"})", "303", "invalid UUID length: 3"},
        {R"({"quantity":"5"})", "303",
         "json: cannot unmarshal string into Go struct field CreateInventoryRequest.quantity of type int"},
        {R"({"quantity":1.5})", "303",
         "json: cannot unmarshal number 1.5 into Go struct field CreateInventoryRequest.quantity of type int"},
        {R"({})", "303", "outlet_id is required"},
        {R"({"outlet_id":")" + outlet + R"("})", "303", "product_id is required"},
        {R"({"outlet_id":")" + outlet + R"(","product_id":")" + product + R"(","quantity":-1,"reorder_level":-1})",
         "310", "quantity must be non-negative"},
        {R"({"outlet_id":")" + outlet + R"(","product_id":")" + product + R"(","reorder_level":-1})", "310",
         "reorder_level must be non-negative"},
    };
    for (const auto& c : cases) {
        auto r = post("/api/v1/inventory", c.body, t_.admin.token);
        EXPECT_EQ(r.status, 400) << c.body;
        EXPECT_EQ(r.body, error_envelope(c.code, "request", c.cause)) << c.body;
    }
    // No refused request may leave a row behind, including those that named a valid outlet and
    // product.
    EXPECT_EQ(scalar("SELECT count(*) FROM inventory"), "0");
}

// Unlike create, update answers broken JSON and a wrong type with one fixed cause and does not
// pass on the decoder's text. An object without fields is refused too, not treated as a change of
// nothing.
TEST_F(InventoryApi, UpdateChecksPathAndBody) {
    const auto id = make_stock(t_.outlet_id, cola_, 4, 1);
    const std::string path = "/api/v1/inventory/" + id_text(id);
    struct Case {
        std::string path;
        std::string body;
        std::string code;
        std::string cause;
    };
    // The bad path comes with a valid body, so only the id can be the reason for that refusal. The
    // other cases use a real row and fail on the body.
    const std::vector<Case> cases = {
        {"/api/v1/inventory/abc", R"({"quantity":1})", "310", "Invalid inventory ID"},
        {path, "{", "303", "Invalid request body"},
        {path, R"({"quantity":"x"})", "303", "Invalid request body"},
        {path, "{}", "303", "at least one field must be provided for update"},
        {path, R"({"quantity":-1})", "310", "quantity must be non-negative"},
        {path, R"({"reorder_level":-2})", "310", "reorder_level must be non-negative"},
    };
    for (const auto& c : cases) {
        auto r = put(c.path, c.body, t_.admin.token);
        EXPECT_EQ(r.status, 400) << c.body;
        EXPECT_EQ(r.body, error_envelope(c.code, "request", c.cause)) << c.body;
    }
    // Still the values given to make_stock, so none of the refused updates was applied even in
    // part.
    EXPECT_EQ(scalar("SELECT quantity || '/' || reorder_level FROM inventory WHERE id = $1", db::Params().add(id)),
              "4/1");
    // Read and delete check the id in the path the same way as update, and answer before any
    // lookup could report a missing row.
    for (const auto& r : {get("/api/v1/inventory/abc", t_.admin.token), del("/api/v1/inventory/abc", t_.admin.token)}) {
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.body, error_envelope("310", "request", "Invalid inventory ID"));
    }
}

// ---- list ----

TEST_F(InventoryApi, ListPagesTheCallersOutletByDefault) {
    std::vector<util::Uuid> ids;
    // Row i holds quantity i with reorder level 5. Twenty-one rows leave one over after two pages
    // of ten or one page of twenty, which tests the rounding up of total_pages.
    for (int i = 0; i < 21; ++i) {
        ids.push_back(make_stock(t_.outlet_id, make_product(t_.organization_id, "P" + std::to_string(i)), i, 5));
    }
    const auto second_outlet = make_outlet(t_.organization_id, "Second");
    // A row in another outlet of the same organization. The default list must leave it out, so the
    // total below stays 21 and not 22.
    make_stock(second_outlet, cola_, 9);

    // Returns the data part of a successful reply. It uses EXPECT because the ASSERT macros return
    // without a value and do not compile in a lambda that returns one; after a wrong status it
    // therefore still goes on to parse the body.
    auto page_of = [&](const std::string& query) {
        auto r = get("/api/v1/inventory" + query, t_.admin.token);
        EXPECT_EQ(r.status, 200) << query << r.body;
        return nlohmann::json::parse(r.body)["data"];
    };
    // Without parameters the list takes page 1, limit 10 and the caller's own outlet: 21 rows at
    // 10 a page make 3 pages.
    auto first = page_of("");
    EXPECT_EQ(first["inventory"].size(), 10u);
    EXPECT_EQ(first["total_count"], 21);
    EXPECT_EQ(first["page"], 1);
    EXPECT_EQ(first["limit"], 10);
    EXPECT_EQ(first["total_pages"], 3);
    for (const auto& row : first["inventory"]) EXPECT_EQ(row["outlet_id"], id_text(t_.outlet_id));

    // The first page takes 20 of the 21 rows, so page 2 holds the last one.
    auto second = page_of("?page=2&limit=20");
    EXPECT_EQ(second["inventory"].size(), 1u);
    EXPECT_EQ(second["total_pages"], 2);
    // A page that is not a number falls back to 1, whereas the number 0 is refused further down.
    EXPECT_EQ(page_of("?page=abc")["page"], 1);
    // Naming another outlet of the same organization replaces the default and finds the single
    // Cola row there.
    EXPECT_EQ(page_of("?outlet_id=" + id_text(second_outlet))["total_count"], 1);
    // Rows 0..5 are at or below their level 5; row 0 alone is empty.
    EXPECT_EQ(page_of("?low_stock_only=true")["total_count"], 6);
    // "yes" does not switch the filter on: all 21 rows come back, as with "false".
    EXPECT_EQ(page_of("?low_stock_only=yes")["total_count"], 21);
    EXPECT_EQ(page_of("?low_stock_only=false")["total_count"], 21);
    // The two filters narrow the result together. Only P0, with quantity 0, passes both.
    EXPECT_EQ(page_of("?low_stock_only=1&zero_stock_only=1")["total_count"], 1);
    // The search ignores case and matches part of a name.
    EXPECT_EQ(page_of("?search=p2")["total_count"], 2);  // P2 and P20

    // An outlet of another organization gives an ordinary empty page, not an error. With no rows
    // total_pages is 0, while page and limit still show their defaults.
    auto empty = get("/api/v1/inventory?outlet_id=" + id_text(other_.outlet_id), t_.admin.token);
    EXPECT_EQ(empty.status, 200);
    EXPECT_EQ(empty.body,
              success_envelope(R"({"inventory":[],"total_count":0,"page":1,"limit":10,"total_pages":0})"));

    // The values just outside each bound: a limit may be 1 to 100 and a page starts at 1. Such
    // numbers are refused and not pulled back into range.
    for (const auto& [query, cause] : std::vector<std::pair<std::string, std::string>>{
             {"?limit=0", "limit must be between 1 and 100"},
             {"?limit=101", "limit must be between 1 and 100"},
             {"?page=0", "page must be at least 1"}}) {
        auto r = get("/api/v1/inventory" + query, t_.admin.token);
        EXPECT_EQ(r.status, 400) << query;
        EXPECT_EQ(r.body, error_envelope("310", "request", cause)) << query;
    }
}

TEST_F(InventoryApi, ListOfACallerWithoutOutletIsEmpty) {
    // This row makes the empty answer meaningful: there is stock in the organization, but the
    // manager has no outlet to take as the default.
    make_stock(t_.outlet_id, cola_, 3);
    auto manager = make_user(t_.organization_id, "manager");
    auto r = get("/api/v1/inventory", manager.token);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, success_envelope(R"({"inventory":[],"total_count":0,"page":1,"limit":10,"total_pages":0})"));
    // The same manager sees the row once the outlet is named, so the empty list above comes from
    // the missing default and not from a lack of rights.
    EXPECT_EQ(nlohmann::json::parse(get("/api/v1/inventory?outlet_id=" + id_text(t_.outlet_id), manager.token).body)
                  ["data"]["total_count"],
              1);
}

// ---- adjust ----

TEST_F(InventoryApi, AdjustStopsAtZeroAndCreatesAMissingRow) {
    // Taking 5 from 3 would give -2; the adjustment succeeds and stores 0 instead of refusing. The
    // reorder level of 1 must survive it.
    const auto id = make_stock(t_.outlet_id, cola_, 3, 1);
    auto down = post("/api/v1/inventory/adjust", adjust_body(cola_, t_.outlet_id, -5), t_.admin.token);
    EXPECT_EQ(down.status, 200);
    // The row as the store returns it: no product attached, so no name.
    EXPECT_EQ(MaskVolatile(down.body), success_envelope(inventory_json(id, t_.outlet_id, cola_, 0, 1, "")));
    EXPECT_EQ(stock_of(t_.outlet_id, cola_), "0");

    // Tea has no stock row yet. Adjusting it by 5 creates one that starts from nothing, giving
    // quantity 5 and reorder level 0.
    const auto tea = make_product(t_.organization_id, "Tea");
    auto up = post("/api/v1/inventory/adjust", adjust_body(tea, t_.outlet_id, 5), t_.admin.token);
    EXPECT_EQ(up.status, 200);
    const auto created = util::parse_uuid_or_nil(row_id(t_.outlet_id, tea));
    EXPECT_EQ(MaskVolatile(up.body), success_envelope(inventory_json(created, t_.outlet_id, tea, 5, 0, "")));
    EXPECT_EQ(scalar("SELECT quantity || '/' || reorder_level FROM inventory WHERE id = $1", db::Params().add(created)),
              "5/0");
    // An adjustment writes no ledger row.
    EXPECT_EQ(scalar("SELECT count(*) FROM inventory_movements"), "0");
}

TEST_F(InventoryApi, AdjustChecksTheBodyInOrder) {
    const std::string p = id_text(cola_);
    const std::string o = id_text(t_.outlet_id);
    // Starts an object with both ids valid and closes it after the extra text, so extra must begin
    // with a comma. Cases built this way can fail only on delta or reason.
    auto body = [&](const std::string& extra) {
        return R"({"product_id":")" + p + R"(","outlet_id":")" + o + "\"" + extra + "}";
    };
    struct Case {
        std::string body;
        std::string code;
        std::string cause;
    };
    // A reason of blanks counts as missing (303) and not as too short (310). The 256 characters
    // are one more than the limit allows.
    const std::vector<Case> cases = {
        {"[1]", "303", "json: cannot unmarshal array into Go value of type contract.AdjustInventoryRequest"},
        {R"({"outlet_id":")" + o + R"(","delta":1,"reason":"x"})", "303", "product_id is required"},
        {R"({"product_id":")" + p + R"(","delta":1,"reason":"x"})", "303", "outlet_id is required"},
        {body(R"(,"delta":0,"reason":"x")"), "310", "delta cannot be zero"},
        {body(R"(,"delta":1,"reason":"   ")"), "303", "reason is required"},
        {body(R"(,"delta":1,"reason":")" + std::string(256, 'r') + "\""), "310",
         "reason must be between 1 and 255 characters"},
    };
    for (const auto& c : cases) {
        auto r = post("/api/v1/inventory/adjust", c.body, t_.admin.token);
        EXPECT_EQ(r.status, 400) << c.body;
        EXPECT_EQ(r.body, error_envelope(c.code, "request", c.cause)) << c.body;
    }
    // Exactly 255 characters is still accepted, which fixes the limit from the other side.
    auto longest = post("/api/v1/inventory/adjust", body(R"(,"delta":1,"reason":")" + std::string(255, 'r') + "\""),
                        t_.admin.token);
    EXPECT_EQ(longest.status, 200) << longest.body;
    // The accepted request alone accounts for this 1. Had a refused body with delta 1 been applied
    // as well, the stock would be higher.
    EXPECT_EQ(stock_of(t_.outlet_id, cola_), "1");
}

TEST_F(InventoryApi, FiftyConcurrentAdjustmentsOfOneRowLoseNothing) {
    // The row does not exist yet: the first requests also race to create it.
    std::vector<long> statuses(50, 0);
    std::vector<std::thread> threads;
    // Each thread writes only its own slot of a vector that is sized beforehand, so no lock is
    // needed. The index is captured by value because the loop changes it while the threads run.
    for (int i = 0; i < 50; ++i) {
        threads.emplace_back([&, i] {
            statuses[i] = post("/api/v1/inventory/adjust", adjust_body(cola_, t_.outlet_id, 2), t_.admin.token).status;
        });
    }
    // All threads must be joined before the statuses are read, and before the locals they hold by
    // reference go out of scope.
    for (auto& t : threads) t.join();
    for (long s : statuses) EXPECT_EQ(s, 200);
    // Fifty times 2 makes 100. Two requests that read the same old quantity, or a creation that
    // overwrote another, would leave less.
    EXPECT_EQ(stock_of(t_.outlet_id, cola_), "100");
}

// ---- low and zero stock ----

TEST_F(InventoryApi, LowAndZeroStockListsOfAnOutlet) {
    // Low stock means quantity at or below the reorder level: Cola at 0/0 and Tea at 5/5 qualify,
    // Milk at 6/5 does not. Juice would qualify but lies in another outlet.
    const auto empty = make_stock(t_.outlet_id, cola_, 0, 0);
    const auto tea = make_product(t_.organization_id, "Tea");
    const auto at_level = make_stock(t_.outlet_id, tea, 5, 5);
    make_stock(t_.outlet_id, make_product(t_.organization_id, "Milk"), 6, 5);
    make_stock(make_outlet(t_.organization_id, "Second"), make_product(t_.organization_id, "Juice"), 0, 0);

    auto low = get("/api/v1/inventory/low-stock/" + id_text(t_.outlet_id), t_.admin.token);
    EXPECT_EQ(low.status, 200);
    auto low_rows = nlohmann::json::parse(low.body)["data"];
    // The next statement reads both elements, so any other size must end the test here.
    ASSERT_EQ(low_rows.size(), 2u);
    std::vector<std::string> low_ids{low_rows[0]["id"], low_rows[1]["id"]};
    // The order of the list is not part of what is tested, so both sides are sorted before they
    // are compared.
    std::sort(low_ids.begin(), low_ids.end());
    std::vector<std::string> expected{id_text(empty), id_text(at_level)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(low_ids, expected);

    // Tea is low but not empty, so only Cola remains. The reply is a plain array without paging
    // fields, and its rows carry the product name.
    auto zero = get("/api/v1/inventory/zero-stock/" + id_text(t_.outlet_id), t_.admin.token);
    EXPECT_EQ(zero.status, 200);
    EXPECT_EQ(MaskVolatile(zero.body),
              success_envelope("[" + inventory_json(empty, t_.outlet_id, cola_, 0, 0, "Cola") + "]"));

    // This foreign row is both low and empty, so the empty lists below show that it is hidden, not
    // that there was nothing to find.
    make_stock(other_.outlet_id, make_product(other_.organization_id, "Foreign"), 0, 0);
    // A foreign outlet and an id that belongs to nothing must give the same reply, so a caller
    // cannot tell which outlets exist elsewhere.
    for (const auto& outlet : {other_.outlet_id, util::new_uuid()}) {
        for (const char* kind : {"low-stock", "zero-stock"}) {
            auto r = get(std::string("/api/v1/inventory/") + kind + "/" + id_text(outlet), t_.admin.token);
            EXPECT_EQ(r.status, 200);
            EXPECT_EQ(r.body, success_envelope("[]")) << kind;
        }
    }
    auto bad = get("/api/v1/inventory/low-stock/abc", t_.admin.token);
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(bad.body, error_envelope("310", "request", "Invalid outlet ID"));
}

// ---- tenancy ----

TEST_F(InventoryApi, AnotherOrganizationsIdsAnswerAsMissingOnes) {
    const auto foreign_product = make_product(other_.organization_id, "Foreign");
    const auto foreign_row = make_stock(other_.outlet_id, foreign_product, 8, 2);
    const std::string path = "/api/v1/inventory/" + id_text(foreign_row);

    // Every refusal here has the same envelope and differs only in its cause.
    const auto refused = [](const std::string& cause) { return error_envelope("900", "inventory_service", cause); };
    // Each create or adjustment mixes one foreign or unknown id with one of the caller's own, so
    // the cause shows which id was refused. The last entry uses a random product id and expects
    // the same text as the foreign product before it.
    const std::vector<Refusal> rows = {
        {"GET", path, "", 500, refused("inventory not found: record not found")},
        {"PUT", path, R"({"quantity":1})", 500, refused("inventory not found: record not found")},
        {"DELETE", path, "", 500, refused("inventory not found: record not found")},
        {"POST", "/api/v1/inventory",
         R"({"outlet_id":")" + id_text(t_.outlet_id) + R"(","product_id":")" + id_text(foreign_product) + R"("})",
         500, refused("invalid product: record not found")},
        {"POST", "/api/v1/inventory",
         R"({"outlet_id":")" + id_text(other_.outlet_id) + R"(","product_id":")" + id_text(cola_) + R"("})",
         500, refused("invalid outlet: record not found")},
        {"POST", "/api/v1/inventory/adjust", adjust_body(cola_, other_.outlet_id, 4),
         500, refused("invalid outlet: record not found")},
        {"POST", "/api/v1/inventory/adjust", adjust_body(foreign_product, t_.outlet_id, 4),
         500, refused("invalid product: record not found")},
        {"POST", "/api/v1/inventory/adjust", adjust_body(util::new_uuid(), t_.outlet_id, 4),
         500, refused("invalid product: record not found")},
    };
    expect_refusals(rows, t_.admin.token);
    // The PUT would have set the quantity to 1 and the DELETE would have removed the row; 8/2
    // shows that neither reached it.
    EXPECT_EQ(scalar("SELECT quantity || '/' || reorder_level FROM inventory WHERE id = $1",
                     db::Params().add(foreign_row)),
              "8/2");
    // Only the foreign row exists. This matters for adjust, which otherwise creates a row that is
    // missing.
    EXPECT_EQ(scalar("SELECT count(*) FROM inventory"), "1");
}

// ---- restock ----

class InventoryRestockApi : public InventoryApi {
protected:
    // Items and reason are joined in as raw text: items must already be a JSON array, and the
    // reason must not need escaping. The outlet is optional because a default argument cannot
    // refer to the member t_; without it the tenant's own outlet is used.
    std::string restock(const std::string& items, const std::string& reason = "delivery",
                        std::optional<util::Uuid> outlet = std::nullopt) {
        return R"({"outlet_id":")" + id_text(outlet.value_or(t_.outlet_id)) + R"(","items":)" + items +
               R"(,"reason":")" + reason + "\"}";
    }
    // The type is free text and the quantity is signed, so that wrong types and amounts of zero or
    // less can be sent as well.
    static std::string item(const util::Uuid& id, const std::string& type, std::int64_t quantity) {
        return R"({"item_id":")" + id_text(id) + R"(","item_type":")" + type + R"(","quantity":)" +
               std::to_string(quantity) + "}";
    }
    // Builds the expected reply for one item. An empty error gives success true and leaves the
    // error key out; any other text gives success false with the error as the last key. Key order
    // matters, since the reply is compared as text.
    static std::string result(const util::Uuid& id, const std::string& type, const std::string& name,
                              std::int64_t before, std::int64_t after, std::int64_t added, const std::string& error = "") {
        return R"({"item_id":")" + id_text(id) + R"(","item_type":")" + type + R"(","item_name":")" + name +
               R"(","previous_quantity":)" + std::to_string(before) + R"(,"new_quantity":)" + std::to_string(after) +
               R"(,"added_quantity":)" + std::to_string(added) + R"(,"success":)" + (error.empty() ? "true" : "false") +
               (error.empty() ? "" : R"(,"error":")" + error + "\"") + "}";
    }
    // The ledger rows as "type item_type quantity previous new reference_type reason user", oldest first.
    std::vector<std::string> movements() {
        std::vector<std::string> out;
        // The order of the columns must match the text built by movement(). Joining with a NULL
        // makes the whole text NULL in SQL, so an empty reference_id is turned into "-". Quantity
        // settles the order of rows written at the same time.
        for (const auto& r : sql("SELECT item_id::text || ' ' || item_type || ' ' || movement_type || ' ' || "
                                 "quantity::text || ' ' || previous_quantity::text || ' ' || new_quantity::text || "
                                 "' ' || unit_cost::text || ' ' || total_cost::text || ' ' || reference_type || ' ' || "
                                 "coalesce(reference_id::text, '-') || ' ' || reason || ' ' || user_id::text || ' ' || "
                                 "organization_id::text || ' ' || outlet_id::text "
                                 "FROM inventory_movements ORDER BY created_at, quantity")) {
            out.push_back(r[0].c_str());
        }
        return out;
    }
    // Fills in what every restock row here shares: a manual purchase at zero cost, no reference
    // id, and the admin, organization and outlet of the caller. Quantities are passed as text
    // because the ledger prints three decimals, as in "6.000".
    std::string movement(const util::Uuid& item, const std::string& type, const std::string& quantity,
                         const std::string& before, const std::string& after, const std::string& reason = "delivery") {
        return id_text(item) + " " + type + " purchase " + quantity + " " + before + " " + after +
               " 0.00 0.00 manual - " + reason + " " + id_text(t_.admin.id) + " " + id_text(t_.organization_id) +
               " " + id_text(t_.outlet_id);
    }
};

// Nine items go in one request, three valid and six faulty. A faulty item must neither stop those
// after it nor undo those before it, and the request as a whole still answers 200.
TEST_F(InventoryRestockApi, RestocksEachItemOnItsOwn) {
    make_stock(t_.outlet_id, cola_, 4, 2);
    const auto tea = make_product(t_.organization_id, "Tea");
    const auto sugar = make_ingredient(t_.organization_id, t_.outlet_id, "Sugar", 2.5);
    const auto foreign_product = make_product(other_.organization_id, "Foreign");
    const auto foreign_ingredient = make_ingredient(other_.organization_id, other_.outlet_id, "Salt", 1);
    const auto missing = util::new_uuid();

    // The faulty items reuse Cola, Tea and Sugar on purpose: if one were applied after all, the
    // final stock of a valid item would be wrong.
    const std::string items = "[" + item(cola_, "PRODUCT", 6) + "," + item(tea, "PRODUCT", 3) + "," +
                              item(sugar, "INGREDIENT", 2) + "," + item(cola_, "product", 1) + "," +
                              item(foreign_product, "PRODUCT", 5) + "," + item(tea, "PRODUCT", 0) + "," +
                              item(sugar, "INGREDIENT", -1) + "," + item(foreign_ingredient, "INGREDIENT", 5) + "," +
                              item(missing, "INGREDIENT", 5) + "]";
    auto r = post("/api/v1/inventory/restock", restock(items), t_.admin.token);
    ASSERT_EQ(r.status, 200) << r.body;
    // The message for an ingredient that is not found contains the same prefix twice, while the
    // one for a product has it once.
    auto twice = [](const util::Uuid& id) {
        return "failed to get ingredient " + id_text(id) + ": failed to get ingredient " + id_text(id) +
               ": record not found";
    };
    // Results keep the order of the request. A failed item has no name, shows 0 before and after,
    // and repeats the requested amount as added_quantity. Sugar goes from 2.5 to 4.5, but the
    // reply holds whole numbers and shows 2 and 4.
    const std::string expected_items =
        "[" + result(cola_, "PRODUCT", "Cola", 4, 10, 6) + "," + result(tea, "PRODUCT", "Tea", 0, 3, 3) + "," +
        result(sugar, "INGREDIENT", "Sugar", 2, 4, 2) + "," +
        result(cola_, "product", "", 0, 0, 1, "unsupported item type: product") + "," +
        result(foreign_product, "PRODUCT", "", 0, 0, 5,
               "failed to get product " + id_text(foreign_product) + ": record not found") +
        "," + result(tea, "PRODUCT", "", 0, 0, 0, "quantity must be greater than 0") + "," +
        result(sugar, "INGREDIENT", "", 0, 0, -1, "quantity must be greater than 0") + "," +
        result(foreign_ingredient, "INGREDIENT", "", 0, 0, 5, twice(foreign_ingredient)) + "," +
        result(missing, "INGREDIENT", "", 0, 0, 5, twice(missing)) + "]";
    EXPECT_EQ(mask_inventory_times(r.body),
              success_envelope(R"({"outlet_id":")" + id_text(t_.outlet_id) + R"(","items":)" + expected_items +
                               R"(,"reason":"delivery","restocked_at":"<time>"})"));

    // 4 plus 6. The later item with the lower-case type "product" would have made it 11.
    EXPECT_EQ(stock_of(t_.outlet_id, cola_), "10");
    // Restocking an existing row leaves its reorder level alone, while the row created for Tea
    // below gets level 0.
    EXPECT_EQ(scalar("SELECT reorder_level FROM inventory WHERE product_id = $1", db::Params().add(cola_)), "2");
    EXPECT_EQ(scalar("SELECT quantity || '/' || reorder_level FROM inventory WHERE product_id = $1",
                     db::Params().add(tea)),
              "3/0");
    // 2.5 plus 2: the fraction that the reply drops is kept in the table.
    EXPECT_EQ(scalar("SELECT stock FROM ingredients WHERE id = $1", db::Params().add(sugar)), "4.50");
    EXPECT_EQ(scalar("SELECT stock FROM ingredients WHERE id = $1", db::Params().add(foreign_ingredient)), "1.00");
    EXPECT_EQ(stock_of(t_.outlet_id, foreign_product), "<none>");

    // Only the three applied items have ledger rows. Both lists are sorted, so the order of
    // writing is not tested.
    auto rows = movements();
    std::sort(rows.begin(), rows.end());
    // For Sugar the ledger holds the exact 2.500 and 4.500, not the whole numbers of the reply.
    std::vector<std::string> expected = {movement(cola_, "PRODUCT", "6.000", "4.000", "10.000"),
                                         movement(tea, "PRODUCT", "3.000", "0.000", "3.000"),
                                         movement(sugar, "INGREDIENT", "2.000", "2.500", "4.500")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, expected);
}

// Stock change and ledger row belong together for each item: if the second cannot be written, the
// first must not remain. One product and one ingredient are sent, as their stock is kept in
// different tables.
TEST_F(InventoryRestockApi, AFailedLedgerRowTakesTheItemsStockChangeBack) {
    // The reason is longer than the ledger column holds, so every ledger insert
    // fails: no item may keep its stock change.
    make_stock(t_.outlet_id, cola_, 4);
    const auto sugar = make_ingredient(t_.organization_id, t_.outlet_id, "Sugar", 1);
    const std::string reason(300, 'x');
    auto r = post("/api/v1/inventory/restock",
                  restock("[" + item(cola_, "PRODUCT", 6) + "," + item(sugar, "INGREDIENT", 2) + "]", reason),
                  t_.admin.token);
    ASSERT_EQ(r.status, 200) << r.body;
    auto data = nlohmann::json::parse(r.body)["data"];
    for (const auto& it : data["items"]) {
        EXPECT_FALSE(it["success"].get<bool>());
        // Finding the text at position 0 means the error starts with it. What follows comes from
        // the failed insert and is not compared.
        EXPECT_EQ(it["error"].get<std::string>().rfind("failed to create inventory movement record: ", 0), 0u)
            << it["error"];
    }
    // 4 and not 10, and below 1.00 and not 3.00: neither item kept its increase.
    EXPECT_EQ(stock_of(t_.outlet_id, cola_), "4");
    EXPECT_EQ(scalar("SELECT stock FROM ingredients WHERE id = $1", db::Params().add(sugar)), "1.00");
    EXPECT_EQ(scalar("SELECT count(*) FROM inventory_movements"), "0");
}

// A body that cannot be decoded is a bad request with status 400. An empty list or an unusable
// outlet is refused by the service with status 500, and here the whole request fails instead of
// single items.
TEST_F(InventoryRestockApi, RefusesABodyOutletOrListItCannotUse) {
    struct Case {
        std::string body;
        int status;
        std::string reply;
    };
    // A missing list is answered like an empty one. A missing outlet_id has no "required" message
    // as in create; it gets the same reply as a foreign outlet.
    const std::vector<Case> cases = {
        {"", 400, error_envelope("303", "request", "EOF")},
        {R"({"items":"x"})", 400,
         error_envelope("303", "request",
                        "json: cannot unmarshal string into Go struct field RestockInventoryRequest.items of type "
                        "[]contract.RestockItem")},
        {R"({"items":[{"quantity":"2"}]})", 400,
         error_envelope("303", "request",
                        "json: cannot unmarshal string into Go struct field RestockInventoryRequest.items.quantity of "
                        "type int")},
        {restock("[]"), 500, error_envelope("900", "inventory_service", "no items provided for restocking")},
        {R"({"outlet_id":")" + id_text(t_.outlet_id) + R"("})", 500,
         error_envelope("900", "inventory_service", "no items provided for restocking")},
        {R"({"items":[)" + item(cola_, "PRODUCT", 1) + "]}", 500,
         error_envelope("900", "inventory_service", "invalid outlet: record not found")},
        {restock("[" + item(cola_, "PRODUCT", 1) + "]", "x", other_.outlet_id), 500,
         error_envelope("900", "inventory_service", "invalid outlet: record not found")},
    };
    for (const auto& c : cases) {
        auto r = post("/api/v1/inventory/restock", c.body, t_.admin.token);
        EXPECT_EQ(r.status, c.status) << c.body;
        EXPECT_EQ(r.body, c.reply) << c.body;
    }
    // Cola has no stock row at the start and a restock would create one, so zero rows show that
    // the valid items in the refused requests were not applied.
    EXPECT_EQ(scalar("SELECT count(*) FROM inventory"), "0");
    EXPECT_EQ(scalar("SELECT count(*) FROM inventory_movements"), "0");
}

}  // namespace
}  // namespace pos::apitest
