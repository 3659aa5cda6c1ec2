// The outlet routes over real HTTP and PostgreSQL: the caller's outlets as a
// paged list, one outlet read and changed by id, and tenancy.

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/api/tenancy_fixture.hpp"

namespace pos::apitest {
namespace {

using nlohmann::json;

// Drives the outlet routes as two signed-up organizations and checks the replies against what
// PostgreSQL holds. SetUp signs both up again before each test, and the tests then call the routes
// with a token of one of them. The expected outlet is built from the stored row instead of being
// written out, because its ids are only known after sign-up. Where a change must be refused, the
// row is also taken as text before and after and compared. Times in replies are masked, since they
// cannot be known in advance.
class OutletsApi : public TenancyApiTest {
protected:
    void SetUp() override {
        TenancyApiTest::SetUp();
        // Only this sign-up gives an address and a time zone. UpdateWritesTheGivenFields expects
        // Asia/Jakarta to survive its changes, and ReadsOneOutlet needs the second outlet to be
        // stored without an address.
        a_ = sign_up("Kopi", "a@kopi.test", {{"outlet_address", "Jl. Merdeka 1"}, {"outlet_timezone", "Asia/Jakarta"}});
        b_ = sign_up("Teh", "b@teh.test");
    }

    // The reply form of a stored outlet, timestamps masked.
    std::string outlet_json(const std::string& id) {
        // The id must belong to a stored outlet, because row[0] is read without looking at the row
        // count. The cast to float8 lets the rate be read as a double below.
        auto row = sql("SELECT organization_id, name, address, currency, tax_rate::float8, is_active FROM outlets "
                       "WHERE id = $1",
                       db::Params().add(id));
        // ordered_json keeps the keys in the order of assignment, where plain json would sort
        // them. Replies are compared as text, so the assignments below must stay in the order of
        // the reply.
        nlohmann::ordered_json j;
        j["id"] = id;
        j["organization_id"] = row[0][0].c_str();
        j["name"] = row[0][1].c_str();
        j["address"] = row[0][2].is_null() ? "" : row[0][2].c_str();
        // This null and the business type are fixed values, not read from the row. The reply is
        // therefore expected to show a null phone number even after a change that sent one.
        j["phone_number"] = nullptr;
        j["business_type"] = "restaurant";
        j["currency"] = row[0][3].c_str();
        const double tax = row[0][4].as<double>();
        // A whole rate appears in the reply without a decimal point. A stored 0 must give 0, while
        // dumping the double would give 0.0; 0.11 is not whole and stays a double.
        if (tax == static_cast<double>(static_cast<long long>(tax))) {
            j["tax_rate"] = static_cast<long long>(tax);
        } else {
            j["tax_rate"] = tax;
        }
        j["is_active"] = row[0][5].as<bool>();
        j["created_at"] = "<time>";
        j["updated_at"] = "<time>";
        return j.dump();
    }

    std::string outlet_row(const std::string& id) {
        // concat_ws skips nulls, so a null address is spelled out to keep its place in the text.
        // With updated_at included, a write that only touched the time would show up as well.
        return scalar("SELECT concat_ws('|', organization_id, name, coalesce(address, '<null>'), timezone, currency, "
                      "tax_rate, is_active, updated_at) FROM outlets WHERE id = $1",
                      db::Params().add(id));
    }

    void add_outlets(const Tenant& t, int n) {
        // Row g is dated g seconds after now(), which is fixed within the statement, so the new
        // outlets have distinct times. They come on top of the outlet from sign-up.
        sql("INSERT INTO outlets (organization_id, name, currency, created_at, updated_at) "
            "SELECT $1, 'Branch ' || g, 'IDR', now() + g * interval '1 second', now() + g * interval '1 second' "
            "FROM generate_series(1, $2) AS g",
            db::Params().add(t.org_id).add(n));
    }

    Tenant a_, b_;
};

// ---- list ----

TEST_F(OutletsApi, ListsTheCallersOutlets) {
    auto r = get("/api/v1/outlets/list", a_.token);
    EXPECT_EQ(r.status, 200);
    // The one outlet is the one made by sign-up. The other organization has one too, so a list
    // that crossed tenants would give a total_count of 2.
    EXPECT_EQ(mask_times(r.body), success_envelope(R"({"outlets":[)" + outlet_json(a_.outlet_id) +
                                                   R"(],"total_count":1,"page":1,"limit":10,"total_pages":1})"));
}

TEST_F(OutletsApi, ListQueryValues) {
    add_outlets(a_, 24);   // 25 in all
    struct Case {
        const char* query;
        int status;
        std::string cause;   // for failures
        // Refused rows leave these at 0; the loop moves on before reading them.
        int outlets = 0, total = 0, page = 0, limit = 0, pages = 0;
    };
    // With 25 outlets and the default limit of 10 there are 3 pages of 10, 10 and 5, and page 4 is
    // empty but still a 200. Unreadable or empty numbers fall back to page 1 and limit 10, while
    // readable ones out of range are refused. A valid business_type, search or is_active leaves
    // the total at 25, so they do not filter; business_type is still checked, and its case
    // matters.
    const std::vector<Case> cases = {
        {"?page=abc&limit=", 200, "", 10, 25, 1, 10, 3},
        {"?page=2&limit=10", 200, "", 10, 25, 2, 10, 3},
        {"?page=3", 200, "", 5, 25, 3, 10, 3},
        {"?page=4", 200, "", 0, 25, 4, 10, 3},
        {"?limit=100", 200, "", 25, 25, 1, 100, 1},
        {"?business_type=cafe&search=zzz&is_active=false", 200, "", 10, 25, 1, 10, 3},
        {"?limit=0", 400, "limit must be greater than 0"},
        {"?limit=-5", 400, "limit must be greater than 0"},
        {"?limit=101", 400, "limit cannot exceed 100"},
        {"?page=0", 400, "page must be greater than 0"},
        {"?business_type=shop", 400, "invalid business type"},
        {"?business_type=Cafe", 400, "invalid business type"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.query);
        auto r = get(std::string("/api/v1/outlets/list") + tc.query, a_.token);
        EXPECT_EQ(r.status, tc.status);
        if (tc.status != 200) {
            EXPECT_EQ(r.body, error_envelope("310", "request", tc.cause));
            continue;
        }
        auto d = json::parse(r.body)["data"];
        EXPECT_EQ(d["outlets"].size(), static_cast<std::size_t>(tc.outlets));
        for (const auto& o : d["outlets"]) EXPECT_EQ(o["organization_id"], a_.org_id);
        EXPECT_EQ(d["total_count"], tc.total);
        EXPECT_EQ(d["page"], tc.page);
        EXPECT_EQ(d["limit"], tc.limit);
        EXPECT_EQ(d["total_pages"], tc.pages);
    }
}

TEST_F(OutletsApi, PagesDoNotRepeatOrMissOutlets) {
    add_outlets(a_, 24);
    std::vector<std::string> seen;
    // The three pages at the default limit must add up to 10 + 10 + 5 = 25 ids.
    for (int page = 1; page <= 3; ++page) {
        auto d = json::parse(get("/api/v1/outlets/list?page=" + std::to_string(page), a_.token).body)["data"];
        for (const auto& o : d["outlets"]) seen.push_back(o["id"]);
    }
    // std::unique only finds equal neighbours, so the ids are sorted first. It returns the end
    // when there is no repeat, and the size check then catches an outlet that was missed.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
    EXPECT_EQ(seen.size(), 25u);
}

TEST_F(OutletsApi, AnOrganizationWithoutOutletsHasOneEmptyPage) {
    // Removes the outlet made by sign-up. The token still works, and total_pages is 1, not 0, for
    // an empty list.
    sql("DELETE FROM outlets WHERE organization_id = $1", db::Params().add(a_.org_id));
    auto r = get("/api/v1/outlets/list", a_.token);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, success_envelope(R"({"outlets":[],"total_count":0,"page":1,"limit":10,"total_pages":1})"));
}

// ---- detail ----

TEST_F(OutletsApi, ReadsOneOutlet) {
    auto r = get("/api/v1/outlets/detail/" + a_.outlet_id, a_.token);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(mask_times(r.body), success_envelope(outlet_json(a_.outlet_id)));
    // Stored without address, read as "".
    auto rb = get("/api/v1/outlets/detail/" + b_.outlet_id, b_.token);
    EXPECT_EQ(json::parse(rb.body)["data"]["address"], "");
}

TEST_F(OutletsApi, AnotherOrganizationsOutletAnswersAsAMissingOne) {
    // One text serves both kinds of row below, so a caller cannot tell another organization's
    // outlet from an id that does not exist.
    const std::string not_found = error_envelope("900", "outlet_service", "outlet not found: record not found");
    const std::string missing = "0b8e3b7e-5a34-4f5e-9f39-0f0c1f0d2a77";
    const auto before = outlet_row(a_.outlet_id);
    const std::string change = R"({"name":"Taken","is_active":false})";
    const std::vector<Refusal> rows = {
        {"GET", "/api/v1/outlets/detail/" + a_.outlet_id, "", 500, not_found},       // another's
        {"PUT", "/api/v1/outlets/detail/" + a_.outlet_id, change, 500, not_found},
        {"GET", "/api/v1/outlets/detail/" + missing, "", 500, not_found},            // none
        {"PUT", "/api/v1/outlets/detail/" + missing, change, 500, not_found},
    };
    // The token is that of the second organization, so the first outlet exists but is not the
    // caller's.
    expect_refusals(rows, b_.token);
    EXPECT_EQ(outlet_row(a_.outlet_id), before);
}

// ---- change ----

TEST_F(OutletsApi, UpdateWritesTheGivenFields) {
    struct Case {
        const char* name;
        std::string body;
        std::string row;   // name|address|tax_rate|is_active (t/f) afterwards
    };
    // The rows build on each other and must run in this order: the name and address set by the
    // first are expected in all later ones, and the third undoes the second. A null or unknown key
    // counts as not given, so the last row expects the values left before it.
    const std::vector<Case> cases = {
        {"name and address", R"({"name":"Kopi Pusat","address":"Jl. Baru 2"})", "Kopi Pusat|Jl. Baru 2|0.0000|t"},
        {"tax rate and active flag", R"({"tax_rate":0.11,"is_active":false})", "Kopi Pusat|Jl. Baru 2|0.1100|f"},
        {"zero tax rate, active again", R"({"tax_rate":0,"is_active":true})", "Kopi Pusat|Jl. Baru 2|0.0000|t"},
        {"phone number only", R"({"phone_number":"+6281234567"})", "Kopi Pusat|Jl. Baru 2|0.0000|t"},
        {"unknown keys and nulls", R"({"colour":"red","name":null})", "Kopi Pusat|Jl. Baru 2|0.0000|t"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        const auto updated_before = scalar("SELECT updated_at FROM outlets WHERE id = $1", db::Params().add(a_.outlet_id));
        auto r = put("/api/v1/outlets/detail/" + a_.outlet_id, tc.body, a_.token);
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(scalar("SELECT concat_ws('|', name, address, tax_rate, is_active) FROM outlets WHERE id = $1",
                         db::Params().add(a_.outlet_id)),
                  tc.row);
        // Every accepted change moves updated_at, even one that leaves the compared columns as
        // they were.
        EXPECT_NE(scalar("SELECT updated_at FROM outlets WHERE id = $1", db::Params().add(a_.outlet_id)), updated_before);
        // The expected reply is read after the change, so it must show the new values, not those
        // from before.
        EXPECT_EQ(mask_times(r.body), success_envelope(outlet_json(a_.outlet_id)));
    }
    // Time zone, currency and organization are never changed here.
    EXPECT_EQ(scalar("SELECT concat_ws('|', timezone, currency, organization_id) FROM outlets WHERE id = $1",
                     db::Params().add(a_.outlet_id)),
              "Asia/Jakarta|IDR|" + a_.org_id);
}

TEST_F(OutletsApi, UpdateRefusesBadRequestsAndChangesNothing) {
    struct Case {
        const char* name;
        std::string path_id;
        std::string body;
        std::string cause;
    };
    const std::string id = a_.outlet_id;
    // The id is checked before the body, and the name before the tax rate, so a request with two
    // faults reports the first. The long values are one over their limits: 256 against 255 and 501
    // against 500. A string in place of a number fails as a bad body, not as a bad rate.
    const std::vector<Case> cases = {
        {"id is checked before the body", "not-a-uuid", R"({"name":"X"})", "Invalid outlet ID"},
        {"id is checked before a bad body", "123", "", "Invalid outlet ID"},
        {"empty body", id, "", "Invalid request body"},
        {"not JSON", id, "{\"name\":", "Invalid request body"},
        {"wrong type", id, R"({"tax_rate":"0.1"})", "Invalid request body"},
        {"array", id, "[]", "Invalid request body"},
        {"empty name", id, R"({"name":""})", "name must be between 1 and 255 characters"},
        {"long name", id, json({{"name", std::string(256, 'n')}}).dump(), "name must be between 1 and 255 characters"},
        {"empty address", id, R"({"address":""})", "address must be between 1 and 500 characters"},
        {"long address", id, json({{"address", std::string(501, 'a')}}).dump(),
         "address must be between 1 and 500 characters"},
        {"phone without plus", id, R"({"phone_number":"6281234567"})", "invalid phone number format"},
        {"phone too short", id, R"({"phone_number":"+123456"})", "invalid phone number format"},
        {"tax rate above one", id, R"({"tax_rate":1.5})", "tax rate must be between 0 and 1"},
        {"tax rate below zero", id, R"({"tax_rate":-0.1})", "tax rate must be between 0 and 1"},
        {"first failure wins", id, R"({"name":"","tax_rate":2})", "name must be between 1 and 255 characters"},
    };
    // Taken once before the loop, so the comparison at the end covers all the refused requests
    // together.
    const auto before = outlet_row(id);
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        auto r = put("/api/v1/outlets/detail/" + tc.path_id, tc.body, a_.token);
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.body, error_envelope("310", "request", tc.cause));
    }
    EXPECT_EQ(outlet_row(id), before);
}

TEST_F(OutletsApi, DetailRefusesAMalformedId) {
    auto r = get("/api/v1/outlets/detail/abc", a_.token);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.body, error_envelope("310", "request", "Invalid outlet ID"));
}

// ---- roles ----

TEST_F(OutletsApi, OnlyManagersAndAboveReachTheOutletRoutes) {
    const auto org = util::parse_uuid_or_nil(a_.org_id);
    const auto outlet = util::parse_uuid_or_nil(a_.outlet_id);
    const auto cashier = make_user(org, "cashier", outlet).token;
    const auto manager = make_user(org, "manager", outlet).token;
    // Taken before the refused changes, so that neither the cashier's nor the one without a token
    // can pass unnoticed.
    const auto before = outlet_row(a_.outlet_id);

    // The 403 of each route for a cashier is a row of the role-guard table (MiddlewareApi.RoleGuards).
    EXPECT_EQ(put("/api/v1/outlets/detail/" + a_.outlet_id, R"({"name":"X"})", cashier).status, 403);
    // Without a token the answer is 401, as opposed to 403 for a known user whose role is too low.
    EXPECT_EQ(get("/api/v1/outlets/list").status, 401);
    EXPECT_EQ(put("/api/v1/outlets/detail/" + a_.outlet_id, R"({"name":"X"})").status, 401);
    EXPECT_EQ(outlet_row(a_.outlet_id), before);

    // The manager reads the same outlet, which shows that the 403 above comes from the role and
    // not from the route or the id.
    EXPECT_EQ(get("/api/v1/outlets/detail/" + a_.outlet_id, manager).status, 200);
}

}  // namespace
}  // namespace pos::apitest
