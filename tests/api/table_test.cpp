// The dining table routes over real HTTP and PostgreSQL: the request checks,
// creation, reads with the occupying order, changes, deletion (never of an
// occupied table), occupation (only from "available" or "cleaning", by an order
// of the table's organization) and release (only when "occupied"), the list
// with its lenient paging, the outlet lists, tenancy, and two occupations of
// one table at the same moment.

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/api/catalogue_fixture.hpp"

namespace pos::apitest {
namespace {

using nlohmann::json;

// Each test builds its starting state with direct inserts through the seed helpers, acts on it
// over HTTP with the fixture's token, and compares whole response bodies with an expected
// envelope. Where a request must be refused, the stored row is read by SQL before and after, so a
// correct error with a hidden write still fails. The token acts for organization a, and
// organization b supplies the rows it must not reach. Expected bodies are compared as text, so key
// order, number format and absent keys are all part of what is checked.
constexpr const char* kStart = "2024-05-01T10:00:00+07:00";

class TablesApi : public CatalogueApiTest {
protected:
    std::string path(const util::Uuid& id, const std::string& action = "") {
        return "/api/v1/tables/" + id_text(id) + action;
    }
    // Inserts a table for organization a straight into the database, so a test can start from a
    // status such as "cleaning" without going through the routes under test. The name and status
    // are the parts that tests choose; the owner and outlet stay fixed.
    util::Uuid table(const std::string& name, const std::string& status = "available", int age_s = 0) {
        return seed(seed::Table{.organization_id = a.organization_id, .outlet_id = a.outlet_id, .table_name = name,
                                .status = status, .age_s = age_s});
    }
    // The amounts agree with each other, 20 + 2 = 22, and OccupyAndRelease expects exactly these
    // numbers in the order nested in the occupy answer. Changing them here means changing that
    // expected text too. The tenant is a parameter so that a foreign order can be made with b.
    util::Uuid order(const TestTenant& t, const std::string& number = "") {
        return seed(seed::Order{.organization_id = t.organization_id, .outlet_id = t.outlet_id,
                                .user_id = t.admin.id, .order_number = number, .subtotal = 20, .tax_amount = 2,
                                .total_amount = 22});
    }
    // Plain concatenation is enough because neither a UUID nor kStart holds a character that JSON
    // would need escaped.
    std::string occupy_body(const util::Uuid& order_id) {
        return R"({"order_id":")" + id_text(order_id) + R"(","start_time":")" + kStart + R"("})";
    }
    // Flattens the row into one string to serve as a before and after snapshot. Including
    // updated_at means that even a write which leaves the other values alone shows up if it
    // touches the timestamp. concat_ws skips NULLs, so a free table has no empty slot for its
    // order or start time.
    std::string table_row(const util::Uuid& id) {
        return scalar("SELECT concat_ws('|', table_name, status, order_id, start_time, payment_amount, capacity, "
                      "is_active, metadata, updated_at) FROM tables WHERE id = $1",
                      db::Params().add(id));
    }
};

TEST_F(TablesApi, RequestChecks) {
    const auto t = table("T1");
    const std::string outlet = id_text(a.outlet_id);
    // The cases also fix the order of the checks. {"outlet_id":"x"} lacks the other fields too,
    // yet only the UUID parse error comes back, so parsing precedes the required checks. A bad id
    // in the path wins over an empty occupy body. On creation a position of 0 counts as missing,
    // and a name of three spaces passes the required check but fails the separate blank check.
    // Filter values are case sensitive: "TRUE" and "Available" are refused.
    const std::vector<Refusal> cases = {
        {"POST", "/api/v1/tables", "", 400, error_envelope("303", "request", "EOF")},
        {"POST", "/api/v1/tables", R"({"outlet_id":"x"})", 400,
         error_envelope("303", "request", "invalid UUID length: 1")},
        {"POST", "/api/v1/tables", R"({"capacity":1.5})", 400,
         error_envelope("303", "request",
                        "json: cannot unmarshal number 1.5 into Go struct field CreateTableRequest.capacity "
                        "of type int")},
        {"POST", "/api/v1/tables", "{}", 400,
         error_envelope("304", "request",
                        "OutletID is required; TableName is required; PositionX is required; PositionY is required; "
                        "Capacity is required")},
        {"POST", "/api/v1/tables",
         R"({"outlet_id":")" + outlet + R"(","table_name":"A","position_x":0,"position_y":1,"capacity":2})", 400,
         error_envelope("304", "request", "PositionX is required")},
        {"POST", "/api/v1/tables",
         R"({"outlet_id":")" + outlet + R"(","table_name":"A","position_x":1,"position_y":1,"capacity":21})", 400,
         error_envelope("304", "request", "Capacity must be at most 20")},
        {"POST", "/api/v1/tables",
         R"({"outlet_id":")" + outlet + R"(","table_name":"A","position_x":1,"position_y":1,"capacity":-1})", 400,
         error_envelope("304", "request", "Capacity must be at least 1")},
        {"POST", "/api/v1/tables",
         R"({"outlet_id":")" + outlet + R"(","table_name":"   ","position_x":1,"position_y":1,"capacity":2})", 400,
         error_envelope("304", "request", "table_name cannot be empty")},
        {"PUT", path(t), R"({"status":"closed"})", 400,
         error_envelope("304", "request", "Status must be one of: available occupied reserved cleaning maintenance")},
        {"PUT", path(t), R"({"capacity":0})", 400, error_envelope("304", "request", "Capacity must be at least 1")},
        {"PUT", path(t), R"({"table_name":" "})", 400, error_envelope("304", "request", "table_name cannot be empty")},
        {"POST", path(t, "/occupy"), R"({"order_id":")" + id_text(util::new_uuid()) + R"("})", 400,
         error_envelope("304", "request", "StartTime is required")},
        {"POST", path(t, "/occupy"), R"({"order_id":"x"})", 400,
         error_envelope("303", "request", "invalid UUID length: 1")},
        {"POST", path(t, "/occupy"), R"({"start_time":"yesterday"})", 400,
         error_envelope("303", "request", R"(parsing time "yesterday" as RFC 3339: cannot parse year)")},
        {"POST", path(t, "/release"), R"({"payment_amount":-5})", 400,
         error_envelope("304", "request", "PaymentAmount must be at least 0")},
        {"GET", "/api/v1/tables/nope", "", 400, error_envelope("310", "request", "Invalid table ID")},
        {"POST", "/api/v1/tables/nope/occupy", "{}", 400, error_envelope("310", "request", "Invalid table ID")},
        {"GET", "/api/v1/outlets/nope/tables/available", "", 400,
         error_envelope("310", "request", "Invalid outlet ID")},
        {"GET", "/api/v1/tables?is_active=TRUE", "", 400,
         error_envelope("304", "request", "is_active must be 'true' or 'false'")},
        {"GET", "/api/v1/tables?status=Available", "", 400,
         error_envelope("304", "request", "invalid table status: Available")},
        {"GET", "/api/v1/tables?outlet_id=x", "", 400, error_envelope("304", "request", "invalid outlet_id format")},
    };
    // Taken before the refusals because several of them target this very row with PUT, occupy and
    // release.
    const auto before = table_row(t);
    expect_refusals(cases, token);
    EXPECT_EQ(table_row(t), before);
    // The one row is the seeded T1, so none of the refused POSTs left a table behind. The count
    // covers every organization, so it relies on the test starting with no tables.
    EXPECT_EQ(scalar("SELECT count(*) FROM tables"), "1");
}

TEST_F(TablesApi, CreateReadUpdateDelete) {
    auto r = post("/api/v1/tables",
                  R"({"outlet_id":")" + id_text(a.outlet_id) +
                      R"(","table_name":"Patio 1","position_x":1.5,"position_y":2,"capacity":4,"metadata":{"zone":"out"}})",
                  token);
    // A fatal assertion, because the next line parses the body and reads the id out of it.
    ASSERT_EQ(r.status, 200) << r.body;
    const std::string id = json::parse(r.body)["data"]["id"];
    // The id is the real one, while the two times are masked. A free table has no order_id or
    // start_time key at all, rather than a null one, and numbers keep their short form: 1.5 stays
    // 1.5 and 2 is not written as 2.0.
    const std::string expected = R"({"id":")" + id + R"(","organization_id":")" + org + R"(","outlet_id":")" +
                                 id_text(a.outlet_id) +
                                 R"(","table_name":"Patio 1","status":"available","payment_amount":0,)"
                                 R"("position_x":1.5,"position_y":2,"capacity":4,"is_active":true,)"
                                 R"("metadata":{"zone":"out"},"created_at":"<time>","updated_at":"<time>"})";
    EXPECT_EQ(MaskVolatile(r.body), success_envelope(expected));
    const auto tid = util::parse_uuid_or_nil(id);
    EXPECT_EQ(MaskVolatile(get(path(tid), token).body), success_envelope(expected));

    // Position 0 is allowed in a change; {} metadata replaces the map; status may be set to anything valid.
    r = put(path(tid), R"({"position_x":0,"metadata":{},"status":"reserved","is_active":false})", token);
    ASSERT_EQ(r.status, 200) << r.body;
    auto data = json::parse(r.body)["data"];
    EXPECT_EQ(data["position_x"], 0);
    // An empty metadata map is left out of the answer instead of being shown as {}.
    EXPECT_FALSE(data.contains("metadata"));
    EXPECT_EQ(data["status"], "reserved");
    EXPECT_EQ(data["is_active"], false);
    // The PUT body had no table_name, so the old value must survive: absent fields are left as
    // they were.
    EXPECT_EQ(data["table_name"], "Patio 1");

    // A reserved table can be deleted; then it is gone.
    r = del(path(tid), token);
    EXPECT_EQ(r.body, success_envelope(R"({"message":"Table deleted successfully"})"));
    r = get(path(tid), token);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body, error_envelope("404", "table", "Table not found"));
    // Reading a missing table gives 404, but changing one gives status 500 with code 900 and this
    // other message. The occupy case names an order that does not exist either, and still gets the
    // table's error, so the table is looked up before the order.
    const std::string gone = error_envelope("900", "table", "record not found");
    const std::vector<Refusal> rows = {
        {"PUT", path(tid), "{}", 500, gone},
        {"DELETE", path(tid), "", 500, gone},
        {"POST", path(tid, "/occupy"), occupy_body(util::new_uuid()), 500, gone},
        {"POST", path(tid, "/release"), "{}", 500, gone},
    };
    expect_refusals(rows, token);
}

TEST_F(TablesApi, OccupyAndRelease) {
    // One order serves the whole test. It occupies the "available" table, then the "cleaning" one
    // and later "Free", so an order already seated at one table is accepted at another.
    const auto ord = order(a, "ORD/202405/000001");
    struct Case {
        std::string status;
        long code;
        std::string cause;
    };
    const std::vector<Case> cases = {
        {"available", 200, ""},
        {"cleaning", 200, ""},
        {"reserved", 500, "table is not available for occupation"},
        {"maintenance", 500, "table is not available for occupation"},
        {"occupied", 500, "table is not available for occupation"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.status);
        const auto t = table("T-" + tc.status, tc.status);
        // Taken per case, after seeding, so that a refused occupation can be shown to have changed
        // nothing.
        const auto before = table_row(t);
        auto r = post(path(t, "/occupy"), occupy_body(ord), token);
        EXPECT_EQ(r.status, tc.code) << r.body;
        if (tc.code != 200) {
            EXPECT_EQ(r.body, error_envelope("900", "table", tc.cause));
            EXPECT_EQ(table_row(t), before);
            // A refusal carries no table data, so the checks below apply only to the two accepted
            // statuses.
            continue;
        }
        auto d = json::parse(r.body)["data"];
        EXPECT_EQ(d["status"], "occupied");
        EXPECT_EQ(d["order_id"], id_text(ord));
        // The start time must come back with its +07:00 offset, not converted to UTC.
        EXPECT_EQ(d["start_time"], kStart);
        // ordered_json keeps the keys as the server sent them; plain json would sort them on dump
        // and this text comparison would fail. Unlike the table's own absent fields, the order's
        // empty table_number and notes are written as null.
        EXPECT_EQ(MaskVolatile(nlohmann::ordered_json::parse(r.body)["data"]["order"].dump()),
                  R"({"id":")" + id_text(ord) + R"(","order_number":"ORD/202405/000001","outlet_id":")" +
                      id_text(a.outlet_id) + R"(","user_id":")" + id_text(a.admin.id) +
                      R"(","table_number":null,"order_type":"dine_in","status":"pending","subtotal":20,)"
                      R"("tax_amount":2,"discount_amount":0,"total_amount":22,"total_cost":0,"remaining_amount":0,)"
                      R"("payment_status":"","refund_amount":0,"is_void":false,"is_refund":false,"notes":null,)"
                      R"("created_at":"<time>","updated_at":"<time>","total_paid":0,"payment_count":0})");
    }

    // An order that does not exist, or is another organization's, is not found; the table stays free.
    const auto t = table("Free");
    const auto before = table_row(t);
    // Both orders must give the same message, so the answer does not reveal that b's order exists.
    for (const auto& o : {util::new_uuid(), order(b)}) {
        auto r = post(path(t, "/occupy"), occupy_body(o), token);
        EXPECT_EQ(r.body, error_envelope("900", "table", "order not found"));
    }
    EXPECT_EQ(table_row(t), before);

    // Release stores the amount, clears the order; a second release is refused.
    ASSERT_EQ(post(path(t, "/occupy"), occupy_body(ord), token).status, 200);
    auto r = post(path(t, "/release"), R"({"payment_amount":22.5})", token);
    ASSERT_EQ(r.status, 200) << r.body;
    auto d = json::parse(r.body)["data"];
    EXPECT_EQ(d["status"], "available");
    EXPECT_EQ(d["payment_amount"], 22.5);
    // The three keys must be absent, not null, which returns the table to the shape it had before
    // it was occupied.
    EXPECT_FALSE(d.contains("order_id"));
    EXPECT_FALSE(d.contains("start_time"));
    EXPECT_FALSE(d.contains("order"));
    // An empty object is a valid body because the amount is optional, so this refusal comes from
    // the status alone: the first release already set it to "available".
    r = post(path(t, "/release"), "{}", token);
    EXPECT_EQ(r.body, error_envelope("900", "table", "table is not occupied"));

    // Set occupied by hand: no order, cannot be deleted, can be released with 0.
    ASSERT_EQ(put(path(t), R"({"status":"occupied"})", token).status, 200);
    r = del(path(t), token);
    EXPECT_EQ(r.body, error_envelope("900", "table", "cannot delete occupied table"));
    // Reads the database itself, since the error text alone would not prove that the row survived.
    EXPECT_EQ(scalar("SELECT count(*) FROM tables WHERE id = $1", db::Params().add(t)), "1");
    r = post(path(t, "/release"), "{}", token);
    ASSERT_EQ(r.status, 200) << r.body;
    // The earlier release of this table returned 22.5, so the 0 shows that a release without an
    // amount does not keep the previous payment.
    EXPECT_EQ(json::parse(r.body)["data"]["payment_amount"], 0);
}

TEST_F(TablesApi, ConcurrentOccupationsOfOneTableHaveOneWinner) {
    const auto first = order(a);
    const auto second = order(a);
    // Threads may or may not overlap in a given run, so the race is tried five times. Each round
    // needs a fresh table because the previous one ends up occupied; the two orders can be reused.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const auto t = table("Race " + std::to_string(round));
        // Each thread writes only its own slot, and the slots are read only after both joins, so
        // no lock is needed.
        long statuses[2] = {0, 0};
        std::string bodies[2];
        std::thread racers[2];
        const util::Uuid orders[2] = {first, second};
        for (int i = 0; i < 2; ++i) {
            // The index is captured by value because the loop changes it while the thread runs.
            // The rest is captured by reference, which holds because the threads are joined before
            // those locals go out of scope.
            racers[i] = std::thread([&, i] {
                auto r = post(path(t, "/occupy"), occupy_body(orders[i]), token);
                statuses[i] = r.status;
                bodies[i] = r.body;
            });
        }
        // The joins must come before any fatal assertion: returning with a joinable std::thread
        // would end the whole process through std::terminate.
        for (auto& th : racers) th.join();
        // Handles every outcome. If neither request got 200, winner becomes 1 and the fatal check
        // below fails; if both did, winner is 0 and the check on the loser fails.
        const int winner = statuses[0] == 200 ? 0 : 1;
        const int loser = 1 - winner;
        ASSERT_EQ(statuses[winner], 200) << bodies[winner];
        EXPECT_EQ(statuses[loser], 500) << bodies[loser];
        EXPECT_EQ(bodies[loser], error_envelope("900", "table", "table is not available for occupation"));
        // Confirms that the stored order is the winner's, so the refused request did not overwrite
        // it.
        EXPECT_EQ(scalar("SELECT order_id FROM tables WHERE id = $1", db::Params().add(t)), id_text(orders[winner]));
    }
}

TEST_F(TablesApi, AnotherOrganizationsTableAnswersAsMissing) {
    const auto theirs = seed(seed::Table{.organization_id = b.organization_id, .outlet_id = b.outlet_id,
                                         .table_name = "Theirs", .age_s = 60});
    const auto before = table_row(theirs);
    auto r = get(path(theirs), token);
    EXPECT_EQ(r.body, error_envelope("404", "table", "Table not found"));
    // A valid order of the caller's own organization, so the occupy refusal can only be due to the
    // table.
    const auto mine = order(a);
    // The same text that a deleted table gives, so a caller cannot tell a foreign table from a
    // missing one.
    const std::string gone = error_envelope("900", "table", "record not found");
    const std::vector<Refusal> rows = {
        {"PUT", path(theirs), R"({"table_name":"Mine","status":"maintenance"})", 500, gone},
        {"POST", path(theirs, "/occupy"), occupy_body(mine), 500, gone},
        {"POST", path(theirs, "/release"), "{}", 500, gone},
        {"DELETE", path(theirs), "", 500, gone},
    };
    expect_refusals(rows, token);
    EXPECT_EQ(table_row(theirs), before);
    // Another organization's outlet gives an empty list rather than an error.
    EXPECT_EQ(get("/api/v1/outlets/" + id_text(b.outlet_id) + "/tables/available", token).body,
              success_envelope("[]"));
    // The list ignores an organization named in the query.
    r = get("/api/v1/tables?organization_id=" + id_text(b.organization_id), token);
    // Organization a has no tables in this test and b has one, so 0 means the token's organization
    // was used; following the query would have given 1.
    EXPECT_EQ(json::parse(r.body)["data"]["total_count"], 0);
}

TEST_F(TablesApi, OutletLists) {
    const auto ord = order(a);
    // Asked before any table exists: an outlet with no matches must answer with an empty array,
    // not null.
    EXPECT_EQ(get("/api/v1/outlets/" + id_text(a.outlet_id) + "/tables/available", token).body,
              success_envelope("[]"));
    // Seeded in reverse alphabetical order, so that the later expectation of "A free" first proves
    // sorting by name rather than by insertion.
    table("B free");
    table("A free");
    // A table in "cleaning" may be occupied, but it is not listed as available. The list is
    // therefore narrower than what the occupy route accepts.
    table("Cleaning", "cleaning");
    seed(seed::Table{.organization_id = a.organization_id, .outlet_id = a.outlet_id, .table_name = "Inactive",
                     .is_active = false});
    // Inserted already occupied, with its order and start time, so this test does not depend on
    // the occupy route.
    const auto busy = seed(seed::Table{.organization_id = a.organization_id, .outlet_id = a.outlet_id,
                                       .table_name = "Busy", .status = "occupied", .order_id = ord,
                                       .start_time = kStart});
    auto r = get("/api/v1/outlets/" + id_text(a.outlet_id) + "/tables/available", token);
    auto d = json::parse(r.body)["data"];
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0]["table_name"], "A free");
    EXPECT_EQ(d[1]["table_name"], "B free");
    r = get("/api/v1/outlets/" + id_text(a.outlet_id) + "/tables/occupied", token);
    d = json::parse(r.body)["data"];
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]["id"], id_text(busy));
    // The occupied list carries the order inside each table, not just its id.
    EXPECT_EQ(d[0]["order"]["id"], id_text(ord));
}

TEST_F(TablesApi, ListFiltersAndPaging) {
    for (int i = 0; i < 25; ++i) {
        char name[8];
        // The two-digit padding makes name order match number order, so T02 sorts before T10 and
        // page starts can be predicted. Three characters and the terminator fit the buffer of 8.
        std::snprintf(name, sizeof name, "T%02d", i);
        table(name, i < 5 ? "reserved" : "available");
    }
    table("axb");
    table("a_b");
    const auto other = make_outlet(a.organization_id, "Second");
    // Brings organization a to 25 + 2 + 1 = 28 tables, the total expected without filters, and
    // gives the outlet filter exactly one match.
    seed(seed::Table{.organization_id = a.organization_id, .outlet_id = other, .table_name = "Elsewhere"});
    // Belongs to b but would match the search for "T". If it leaked in, that total would be 26
    // instead of 25.
    seed(seed::Table{.organization_id = b.organization_id, .outlet_id = b.outlet_id, .table_name = "T99"});

    // An empty first means that the first row's name is not checked, either because the page is
    // empty or because the case is only about the counts.
    struct Case {
        std::string query;
        std::string first;
        int count, total, page, limit, pages;
    };
    // Bad paging values fall back instead of failing: limit=500 and limit=x both give 100, and
    // page=0 gives 1. With 25 matches and a limit of 10 there are three pages, 25 / 10 rounded up;
    // page 3 skips 20 and holds T20 to T24. Page 4 is past the end, yet it is still reported as
    // page 4 with the full total. No matches at all gives 0 pages, not 1.
    const std::vector<Case> cases = {
        {"", "", 28, 28, 1, 100, 1},
        {"?limit=500&page=0", "", 28, 28, 1, 100, 1},
        {"?limit=x", "", 28, 28, 1, 100, 1},
        {"?search=T&limit=10", "T00", 10, 25, 1, 10, 3},
        {"?search=T&limit=10&page=3", "T20", 5, 25, 3, 10, 3},
        {"?search=T&limit=10&page=4", "", 0, 25, 4, 10, 3},
        {"?search=a_b", "", 2, 2, 1, 100, 1},   // "_" matches any one character: axb too
        {"?status=reserved", "T00", 5, 5, 1, 100, 1},
        {"?outlet_id=" + id_text(other), "Elsewhere", 1, 1, 1, 100, 1},
        {"?is_active=false", "", 0, 0, 1, 100, 0},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.query);
        auto r = get("/api/v1/tables" + tc.query, token);
        ASSERT_EQ(r.status, 200) << r.body;
        auto d = json::parse(r.body)["data"];
        // Fatal, so that the lookup of row 0 below never runs on a list shorter than expected.
        ASSERT_EQ(d["tables"].size(), static_cast<size_t>(tc.count));
        if (!tc.first.empty()) {
            EXPECT_EQ(d["tables"][0]["table_name"], tc.first);
        }
        // Counts all matches rather than the rows on this page: page 3 of the "T" search returns 5
        // rows but reports 25.
        EXPECT_EQ(d["total_count"], tc.total);
        EXPECT_EQ(d["page"], tc.page);
        EXPECT_EQ(d["limit"], tc.limit);
        EXPECT_EQ(d["total_pages"], tc.pages);
    }
}

}  // namespace
}  // namespace pos::apitest
