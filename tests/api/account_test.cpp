// The account routes: accounts of the caller's organization and outlet, numbers
// unique per (organization, outlet or none), balances that are set (never
// added), unpaged lists, failures with empty code and entity, and the
// cross-tenant matrix over every accounting route.

#include <string>
#include <vector>

#include "tests/api/accounting_fixture.hpp"

namespace pos::apitest {
namespace {

// Sends HTTP requests to the account routes as callers of several organizations and outlets, and
// compares the answers and the rows left in the database with exact expected text. The fixture
// gives each test a tenant, a chart type and a chart in the tenant's outlet, on which the tests
// build their accounts. Most tests are tables of cases run through one loop. In several of them a
// case starts from the row the previous case left, so the order of the table is part of the test.
class AccountsApi : public AccountingApiTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, because the tenant, type and chart below are made
        // with the base fixture's helpers.
        AccountingApiTest::SetUp();
        t = make_tenant();
        type = make_type("AST", "Assets");
        chart = make_chart(t.organization_id, type, "1000", t.outlet_id);
    }

    // Builds the JSON by joining text, without escaping, so number must hold no quotes or
    // backslashes. The extra text is placed straight after the last member and must bring its own
    // leading comma, as in ,"opening_balance":10.456.
    std::string create_body(const std::string& number, const std::string& extra = "") {
        return R"({"chart_of_account_id":")" + id_text(chart) + R"(","name":"Till","number":")" + number +
               R"(","account_type":"cash")" + extra + "}";
    }
    // Reads the row straight from the table rather than through the API, as one text joined by
    // '|', for example 10.46|10.46|t|f. The column list becomes part of the SQL, so pass only
    // literals; the id is bound as $1. concat_ws skips NULLs, so a null column would vanish from
    // the text instead of leaving an empty place.
    std::string stored(const util::Uuid& id, const char* columns) {
        return scalar(std::string("SELECT concat_ws('|', ") + columns + ") FROM accounts WHERE id = $1",
                      db::Params().add(id));
    }

    TestTenant t;
    util::Uuid type;
    util::Uuid chart;
};

TEST_F(AccountsApi, CreateStartsTheCurrentBalanceAtTheOpeningBalance) {
    // Three decimals are sent on purpose: 10.456 tells the value as sent from the rounded value in
    // the column.
    auto r = post("/api/v1/accounts", create_body("001", R"(,"opening_balance":10.456,"description":"front till")"),
                  t.admin.token);
    // Stops the test here on failure, since the id read next exists only in a successful answer.
    ASSERT_EQ(r.status, 200) << r.body;
    const std::string id = data_of(r)["id"];
    // The answer is the row as sent; the column keeps two decimals.
    EXPECT_EQ(masked(r.body),
              success(R"({"id":")" + id + R"(","organization_id":")" + id_text(t.organization_id) + R"(","outlet_id":")" +
                      id_text(t.outlet_id) + R"(","chart_of_account_id":")" + id_text(chart) +
                      R"(","name":"Till","number":"001","account_type":"cash","opening_balance":10.456,)"
                      R"("current_balance":10.456,"description":"front till","is_active":true,"is_system":false,)"
                      R"("created_at":"<time>","updated_at":"<time>"})"));
    // Both balances are 10.46 although the request named only the opening one, and the flags t and
    // f are what a request that names neither gets.
    EXPECT_EQ(stored(*util::parse_uuid(id), "opening_balance, current_balance, is_active, is_system"), "10.46|10.46|t|f");

    // The read answers from the stored row, so it gives 10.46 where the create answer gave 10.456.
    // It also nests the chart and the chart's type, but leaves out the chart's children.
    auto d = data_of(get("/api/v1/accounts/" + id, t.admin.token));
    EXPECT_EQ(d["current_balance"], 10.46);
    EXPECT_EQ(d["chart_of_account"]["id"], id_text(chart));
    EXPECT_EQ(d["chart_of_account"]["chart_of_account_type"]["code"], "AST");
    EXPECT_FALSE(d["chart_of_account"].contains("children"));

    // A caller of no outlet opens an account of the whole organization.
    auto office = make_user(t.organization_id, "manager");
    // The body has no opening balance, which must come back as 0. The chart belongs to an outlet,
    // and a caller of no outlet can still file an account in it.
    r = post("/api/v1/accounts", create_body("002"), office.token);
    EXPECT_TRUE(data_of(r)["outlet_id"].is_null()) << r.body;
    EXPECT_EQ(data_of(r)["opening_balance"], 0);
}

// Each case first puts an account in place, then posts a number as a new user whose outlet decides
// the outlet of the new account. Every case uses a number of its own, so accounts left by earlier
// cases can't cause a refusal.
TEST_F(AccountsApi, NumbersAreUniquePerOrganizationAndOutlet) {
    const auto outlet_x = t.outlet_id;
    const auto outlet_y = make_outlet(t.organization_id, "Second");
    const auto other_org = make_organization("Other");
    const auto other_chart = make_chart(other_org, type, "1000");
    // A number is refused only when organization, outlet and exact spelling all match. Two
    // accounts of no outlet count as the same outlet; a plain SQL unique constraint would let that
    // pair through, since it treats NULLs as distinct.
    struct Case {
        const char* name;
        util::Uuid existing_org;
        std::optional<util::Uuid> existing_outlet;
        std::string existing_number;
        std::optional<util::Uuid> caller_outlet;
        std::string number;
        bool refused;
    } cases[] = {
        {"same outlet", t.organization_id, outlet_x, "N1", outlet_x, "N1", true},
        {"other outlet", t.organization_id, outlet_x, "N2", outlet_y, "N2", false},
        {"account of the outlet, caller of none", t.organization_id, outlet_x, "N3", std::nullopt, "N3", false},
        {"account of none, caller of an outlet", t.organization_id, std::nullopt, "N4", outlet_x, "N4", false},
        {"both of none", t.organization_id, std::nullopt, "N5", std::nullopt, "N5", true},
        {"other organization", other_org, std::nullopt, "N6", std::nullopt, "N6", false},
        {"other letter case", t.organization_id, outlet_x, "ab", outlet_x, "AB", false},
    };
    for (const auto& c : cases) {
        // An account of the other organization is paired with that organization's own chart.
        make_account(c.existing_org, c.existing_org == other_org ? other_chart : chart, c.existing_number,
                     c.existing_outlet);
        auto caller = make_user(t.organization_id, "admin", c.caller_outlet);
        // Taken after the existing account and the user are made, so that only the request itself
        // can make a difference.
        const auto before = snapshot("accounts");
        // The chart is the fixture's in every case, also for callers of the second outlet or of
        // none, so the result depends on the number alone.
        auto r = post("/api/v1/accounts", create_body(c.number), caller.token);
        if (c.refused) {
            EXPECT_EQ(r.status, 500) << c.name;
            EXPECT_EQ(r.body, failure("account with number " + c.number + " already exists")) << c.name;
            EXPECT_EQ(snapshot("accounts"), before) << c.name;
        } else {
            EXPECT_EQ(r.status, 200) << c.name << ": " << r.body;
        }
    }
}

// Runs creates and updates in order against account 001 and checks that row after every one.
// Account 002 is there to hold the number that the refused cases ask for.
TEST_F(AccountsApi, CreateAndUpdateChecks) {
    const auto id = make_account(t.organization_id, chart, "001", t.outlet_id, "cash", 100);
    make_account(t.organization_id, chart, "002", t.outlet_id);
    const auto other_chart = make_chart(t.organization_id, type, "2000", t.outlet_id);
    const auto missing = util::new_uuid();
    const std::string path = "/api/v1/accounts/" + id_text(id);
    // The stored text carries over from case to case. The update to an opening balance of 250
    // leaves 250.00|100.00, because the current balance stays at 100, and the refusals after it
    // must still show that. The same update sends the account's own number 001, so the check for
    // taken numbers must not count the row being changed.
    struct Case {
        const char* name;
        const char* method;
        std::string path;
        std::string body;
        std::string cause;    // "" when it succeeds
        std::string stored;   // number|name|account_type|opening|current|chart afterwards
    } cases[] = {
        {"create with a missing chart", "POST", "/api/v1/accounts",
         R"({"chart_of_account_id":")" + id_text(missing) + R"(","number":"009"})",
         "chart of account not found: record not found", "001|Account 001|cash|100.00|100.00|" + id_text(chart)},
        {"create with a taken number", "POST", "/api/v1/accounts", create_body("002"),
         "account with number 002 already exists", "001|Account 001|cash|100.00|100.00|" + id_text(chart)},
        {"balance of wrong type", "POST", "/api/v1/accounts", R"({"opening_balance":"5"})",
         "json: cannot unmarshal string into Go struct field CreateAccountRequest.opening_balance of type float64",
         "001|Account 001|cash|100.00|100.00|" + id_text(chart)},
        {"own number, new opening balance", "PUT", path, R"({"number":"001","opening_balance":250,"account_type":"bank"})",
         "", "001|Account 001|bank|250.00|100.00|" + id_text(chart)},
        {"taken number", "PUT", path, R"({"number":"002"})", "account with number 002 already exists",
         "001|Account 001|bank|250.00|100.00|" + id_text(chart)},
        {"missing chart", "PUT", path, R"({"chart_of_account_id":")" + id_text(missing) + R"("})",
         "chart of account not found: record not found", "001|Account 001|bank|250.00|100.00|" + id_text(chart)},
        {"other chart", "PUT", path, R"({"chart_of_account_id":")" + id_text(other_chart) + R"(","name":"Safe"})", "",
         "001|Safe|bank|250.00|100.00|" + id_text(other_chart)},
        {"no such account", "PUT", "/api/v1/accounts/" + id_text(missing), R"({"name":"x"})",
         "account not found: record not found", "001|Safe|bank|250.00|100.00|" + id_text(other_chart)},
        {"path not a UUID", "PUT", "/api/v1/accounts/zz", R"({"name":"x"})", "Invalid ID format",
         "001|Safe|bank|250.00|100.00|" + id_text(other_chart)},
        {"empty body", "PUT", path, "", "EOF", "001|Safe|bank|250.00|100.00|" + id_text(other_chart)},
    };
    for (const auto& c : cases) {
        // Shows that a refused create added no row; the stored text below covers only account 001
        // and would miss that.
        const auto before = count_of("accounts");
        auto r = call(c.method, c.path, c.body, t.admin.token);
        if (c.cause.empty()) {
            EXPECT_EQ(r.status, 200) << c.name << ": " << r.body;
        } else {
            // Refusals of every kind in this table answer 500, be it an unknown id, a taken
            // number, a malformed path or an empty body. Only the cause in the body tells them
            // apart.
            EXPECT_EQ(r.status, 500) << c.name;
            EXPECT_EQ(r.body, failure(c.cause)) << c.name;
            EXPECT_EQ(count_of("accounts"), before) << c.name;
        }
        // Checked after failures too, so an update that wrote some fields before it was refused
        // would show up here.
        EXPECT_EQ(stored(id, "number, name, account_type, opening_balance, current_balance, chart_of_account_id"),
                  c.stored)
            << c.name;
    }
}

// Pins an uneven answer: the update returns the new chart id beside the nested object of the
// previous chart, and only the next read nests the new chart. Reloading the chart before answering
// would change what clients receive and fail this test.
TEST_F(AccountsApi, UpdateAnswersTheNewKeyWithThePreviousChart) {
    const auto id = make_account(t.organization_id, chart, "001", t.outlet_id);
    const auto other_chart = make_chart(t.organization_id, type, "2000", t.outlet_id);
    auto d = data_of(put("/api/v1/accounts/" + id_text(id),
                         R"({"chart_of_account_id":")" + id_text(other_chart) + R"("})", t.admin.token));
    EXPECT_EQ(d["chart_of_account_id"], id_text(other_chart));
    EXPECT_EQ(d["chart_of_account"]["id"], id_text(chart));
    EXPECT_EQ(data_of(get("/api/v1/accounts/" + id_text(id), t.admin.token))["chart_of_account"]["id"],
              id_text(other_chart));
}

TEST_F(AccountsApi, BalancesAreSetNotAdded) {
    const auto id = make_account(t.organization_id, chart, "001", t.outlet_id, "cash", 100);
    const std::string path = "/api/v1/accounts/" + id_text(id) + "/balance";
    const std::string refused =
        "Key: 'UpdateAccountBalanceRequest.Amount' Error:Field validation for 'Amount' failed on the 'required' tag";
    // An amount of 0 is refused with the same message as a missing one, because the required rule
    // takes a zero number for an absent value. Negative amounts and 0.01 pass, so a balance can be
    // brought close to zero by this route but not set to it.
    struct Case {
        const char* name;
        std::string path;
        std::string body;
        std::string cause;     // "" when it succeeds
        std::string balance;   // current|opening afterwards
    } cases[] = {
        {"set", path, R"({"amount":250.5})", "", "250.50|100.00"},
        {"set again replaces", path, R"({"amount":40})", "", "40.00|100.00"},
        {"negative", path, R"({"amount":-12.25})", "", "-12.25|100.00"},
        {"zero refused", path, R"({"amount":0})", refused, "-12.25|100.00"},
        {"missing refused", path, R"({})", refused, "-12.25|100.00"},
        {"smallest", path, R"({"amount":0.01})", "", "0.01|100.00"},
        {"not a number", path, R"({"amount":"1"})",
         "json: cannot unmarshal string into Go struct field UpdateAccountBalanceRequest.amount of type float64",
         "0.01|100.00"},
        {"no such account", "/api/v1/accounts/" + id_text(util::new_uuid()) + "/balance", R"({"amount":5})",
         "account not found: record not found", "0.01|100.00"},
        {"path not a UUID", "/api/v1/accounts/1/balance", R"({"amount":5})", "Invalid ID format", "0.01|100.00"},
    };
    for (const auto& c : cases) {
        auto r = put(c.path, c.body, t.admin.token);
        if (c.cause.empty()) {
            EXPECT_EQ(r.body, success(R"({"message":"Account balance updated successfully"})")) << c.name;
        } else {
            EXPECT_EQ(r.status, 500) << c.name;
            EXPECT_EQ(r.body, failure(c.cause)) << c.name;
        }
        // Each refusal must leave the balance of the last accepted case, such as -12.25 after both
        // the zero and the missing amount.
        EXPECT_EQ(stored(id, "current_balance, opening_balance"), c.balance) << c.name;
    }
    // Sets the balance anew, since the table left it at 0.01, so that the read below has a known
    // value.
    put(path, R"({"amount":250.5})", t.admin.token);
    EXPECT_EQ(get(path, t.admin.token).body, success(R"({"balance":250.5})"));
    // Reading the balance of an unknown account succeeds with 0, while setting it fails with
    // "account not found". A malformed id fails for both.
    EXPECT_EQ(get("/api/v1/accounts/" + id_text(util::new_uuid()) + "/balance", t.admin.token).body,
              success(R"({"balance":0})"));
    EXPECT_EQ(get("/api/v1/accounts/x/balance", t.admin.token).body, failure("Invalid ID format"));
}

TEST_F(AccountsApi, Delete) {
    // The last argument marks this one as a system account, which the route must refuse to delete.
    const auto system = make_account(t.organization_id, chart, "SYS", t.outlet_id, "cash", 0, true);
    const auto id = make_account(t.organization_id, chart, "001", t.outlet_id);
    auto r = del("/api/v1/accounts/" + id_text(system), t.admin.token);
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, failure("cannot delete system account"));
    // The count covers the whole table, which holds just the two accounts made above.
    EXPECT_EQ(count_of("accounts"), 2);
    r = del("/api/v1/accounts/" + id_text(id), t.admin.token);
    EXPECT_EQ(r.body, success(R"({"message":"Account deleted successfully"})"));
    EXPECT_EQ(count_of("accounts"), 1);
    // A second delete finds no row and answers like any unknown id, so repeating a delete is an
    // error and not a silent success.
    r = del("/api/v1/accounts/" + id_text(id), t.admin.token);
    EXPECT_EQ(r.body, failure("account not found: record not found"));
}

// Four accounts spread over two outlets, no outlet and two charts let each filter pick a different
// set. The last argument of make_account falls from 40 to 10 in the order in which the lists must
// answer.
TEST_F(AccountsApi, Lists) {
    const auto outlet_y = make_outlet(t.organization_id, "Second");
    const auto other_chart = make_chart(t.organization_id, type, "2000");
    const auto x1 = make_account(t.organization_id, chart, "X1", t.outlet_id, "cash", 0, false, 40);
    const auto x2 = make_account(t.organization_id, other_chart, "X2", t.outlet_id, "bank", 0, false, 30);
    const auto y1 = make_account(t.organization_id, chart, "Y1", outlet_y, "bank", 0, false, 20);
    const auto n1 = make_account(t.organization_id, other_chart, "N1", std::nullopt, "cash", 0, false, 10);
    const auto other_org = make_organization("Other");
    // Belongs to another organization and must turn up in none of the lists.
    make_account(other_org, make_chart(other_org, type, "1000"), "O1");
    auto office = make_user(t.organization_id, "manager");

    // The plain list takes its outlet from the caller and ignores the organization and outlet in
    // the query. The organization route takes the outlet from the query instead; without one, or
    // with a malformed one, it lists only accounts of no outlet. The chart route ignores the
    // caller's outlet, so an outlet's admin also gets n1.
    struct Case {
        const char* name;
        const TestUser* caller;
        std::string path;
        std::vector<util::Uuid> rows;
    } cases[] = {
        {"caller of an outlet", &t.admin, "/api/v1/accounts", {x1, x2}},
        {"caller of no outlet", &office, "/api/v1/accounts", {x1, x2, y1, n1}},
        {"by chart", &office, "/api/v1/accounts?chart_of_account_id=" + id_text(chart), {x1, y1}},
        {"by chart, caller of an outlet", &t.admin, "/api/v1/accounts?chart_of_account_id=" + id_text(chart), {x1}},
        {"bank only", &office, "/api/v1/accounts?account_type=bank", {x2, y1}},
        {"organization and outlet read but not used", &t.admin,
         "/api/v1/accounts?organization_id=" + id_text(other_org) + "&outlet_id=" + id_text(outlet_y), {x1, x2}},
        {"of the organization without outlet", &t.admin,
         "/api/v1/accounts/organization/" + id_text(t.organization_id), {n1}},
        {"of the organization, outlet not a UUID", &t.admin,
         "/api/v1/accounts/organization/" + id_text(t.organization_id) + "?outlet_id=x", {n1}},
        {"of the organization and an outlet", &t.admin,
         "/api/v1/accounts/organization/" + id_text(t.organization_id) + "?outlet_id=" + id_text(outlet_y), {y1}},
        {"of a chart", &t.admin, "/api/v1/accounts/chart-of-account/" + id_text(other_chart), {x2, n1}},
        {"of a chart that has none", &t.admin,
         "/api/v1/accounts/chart-of-account/" + id_text(make_chart(t.organization_id, type, "3000")), {}},
        {"of a chart that does not exist", &t.admin, "/api/v1/accounts/chart-of-account/" + id_text(util::new_uuid()), {}},
    };
    for (const auto& c : cases) {
        auto r = get(c.path, c.caller->token);
        ASSERT_EQ(r.status, 200) << c.name << ": " << r.body;
        auto d = data_of(r);
        // Only the plain list wraps its rows with total, page and limit. The search for
        // "/accounts?" leaves out paths such as /accounts/organization/...?outlet_id=..., whose
        // answer is a bare array.
        const bool envelope = c.path.find("/accounts?") != std::string::npos || c.path == "/api/v1/accounts";
        const auto& list = envelope ? d["data"] : d;
        std::vector<std::string> got, want;
        for (const auto& a : list) got.push_back(a["id"]);
        for (const auto& id : c.rows) want.push_back(id_text(id));
        // Compares the ids as sequences, so a wrong order fails as well as a wrong set.
        EXPECT_EQ(got, want) << c.name;
        // Needed for the empty lists: looping over a JSON null also yields no ids, so the
        // comparison above would not tell null from [].
        EXPECT_TRUE(list.is_array()) << c.name;
        if (envelope) {
            EXPECT_EQ(d["total"], c.rows.size()) << c.name;
            EXPECT_EQ(d["page"], 1) << c.name;
            EXPECT_EQ(d["limit"], 10) << c.name;
        }
    }
    // Page and limit are echoed but not applied: page 2 with limit 1 still returns all four rows.
    auto d = data_of(get("/api/v1/accounts?page=2&limit=1", office.token));
    EXPECT_EQ(d["data"].size(), 4u);
    EXPECT_EQ(d["page"], 2);
    EXPECT_EQ(d["limit"], 1);
    EXPECT_EQ(d["data"][0]["chart_of_account"]["chart_of_account_type"]["code"], "AST");
    EXPECT_EQ(get("/api/v1/accounts?account_type=none", office.token).body,
              success(R"({"data":[],"limit":10,"page":1,"total":0})"));

    // Query values that don't parse are refused even when the list makes no use of them: an empty
    // organization_id fails, although a valid one has no effect. The path errors name the kind of
    // id that was expected.
    struct Bad {
        std::string path;
        std::string cause;
    } bad[] = {
        {"/api/v1/accounts?is_system=yes", R"(strconv.ParseBool: parsing "yes": invalid syntax)"},
        {"/api/v1/accounts?organization_id=", "invalid UUID length: 0"},
        {"/api/v1/accounts?limit=1.5", R"(strconv.ParseInt: parsing "1.5": invalid syntax)"},
        {"/api/v1/accounts/organization/x", "Invalid organization ID format"},
        {"/api/v1/accounts/chart-of-account/x", "Invalid chart of account ID format"},
        {"/api/v1/accounts/x", "Invalid ID format"},
    };
    for (const auto& b : bad) {
        auto r = get(b.path, t.admin.token);
        EXPECT_EQ(r.status, 500) << b.path;
        EXPECT_EQ(r.body, failure(b.cause)) << b.path;
    }
}

// Every accounting route called by organization B on organization A's rows or
// path answers exactly as for an id that names nothing, and changes nothing.
TEST_F(AccountsApi, CrossTenantMatrix) {
    // Organization A (the fixture's tenant): a parent entry with a child, and an account.
    const auto a_child = make_chart(t.organization_id, type, "1100", t.outlet_id, chart);
    // The balance of 75 is a marker: it differs from the 0 answered for an unknown account and
    // from the 999 that organization B tries to set.
    const auto a_account = make_account(t.organization_id, chart, "001", t.outlet_id, "cash", 75);
    // Organization B with an entry and an account of its own.
    auto b = make_tenant("B");
    // Uses the same chart type as organization A, so types are shared between organizations while
    // charts are not.
    const auto b_chart = make_chart(b.organization_id, type, "9000", b.outlet_id);
    const auto b_account = make_account(b.organization_id, b_chart, "900", b.outlet_id);
    const auto nobody = id_text(util::new_uuid());

    const std::string A = id_text(t.organization_id), ac = id_text(chart), aa = id_text(a_account);
    const std::string bc = id_text(b_chart), ba = id_text(b_account);
    const std::string ty = id_text(type);
    // Each case is a pair of requests that differ only in the id, which sits in the path or, for
    // creates and moves, in the body. Cases without a body leave the last two members empty.
    struct Case {
        const char* name{};
        const char* method{};
        std::string as_a{};      // the path (and body) naming A's row
        std::string missing{};   // the same naming nothing
        std::string body_a{};
        std::string body_missing{};
    } cases[] = {
        {"read chart", "GET", "/api/v1/chart-of-accounts/" + ac, "/api/v1/chart-of-accounts/" + nobody},
        {"change chart", "PUT", "/api/v1/chart-of-accounts/" + ac, "/api/v1/chart-of-accounts/" + nobody,
         R"({"name":"taken","is_active":false})", R"({"name":"taken","is_active":false})"},
        {"delete chart", "DELETE", "/api/v1/chart-of-accounts/" + ac, "/api/v1/chart-of-accounts/" + nobody},
        {"charts of the organization", "GET", "/api/v1/chart-of-accounts/organization/" + A,
         "/api/v1/chart-of-accounts/organization/" + nobody},
        {"charts of the organization and outlet", "GET",
         "/api/v1/chart-of-accounts/organization/" + A + "?outlet_id=" + id_text(t.outlet_id),
         "/api/v1/chart-of-accounts/organization/" + nobody + "?outlet_id=" + id_text(t.outlet_id)},
        {"charts of a type", "GET", "/api/v1/chart-of-accounts/organization/" + A + "/type/" + ty,
         "/api/v1/chart-of-accounts/organization/" + nobody + "/type/" + ty},
        {"list charts by parent", "GET", "/api/v1/chart-of-accounts?parent_id=" + ac,
         "/api/v1/chart-of-accounts?parent_id=" + nobody},
        {"create chart under A's parent", "POST", "/api/v1/chart-of-accounts", "/api/v1/chart-of-accounts",
         R"({"chart_of_account_type_id":")" + ty + R"(","code":"X","parent_id":")" + ac + R"("})",
         R"({"chart_of_account_type_id":")" + ty + R"(","code":"X","parent_id":")" + nobody + R"("})"},
        {"move own chart under A's parent", "PUT", "/api/v1/chart-of-accounts/" + bc, "/api/v1/chart-of-accounts/" + bc,
         R"({"parent_id":")" + ac + R"("})", R"({"parent_id":")" + nobody + R"("})"},
        {"read account", "GET", "/api/v1/accounts/" + aa, "/api/v1/accounts/" + nobody},
        {"change account", "PUT", "/api/v1/accounts/" + aa, "/api/v1/accounts/" + nobody, R"({"name":"taken"})",
         R"({"name":"taken"})"},
        {"delete account", "DELETE", "/api/v1/accounts/" + aa, "/api/v1/accounts/" + nobody},
        {"accounts of the organization", "GET", "/api/v1/accounts/organization/" + A,
         "/api/v1/accounts/organization/" + nobody},
        {"accounts of the organization and outlet", "GET",
         "/api/v1/accounts/organization/" + A + "?outlet_id=" + id_text(t.outlet_id),
         "/api/v1/accounts/organization/" + nobody + "?outlet_id=" + id_text(t.outlet_id)},
        {"accounts of A's chart", "GET", "/api/v1/accounts/chart-of-account/" + ac,
         "/api/v1/accounts/chart-of-account/" + nobody},
        {"list accounts by A's chart", "GET", "/api/v1/accounts?chart_of_account_id=" + ac,
         "/api/v1/accounts?chart_of_account_id=" + nobody},
        {"set balance", "PUT", "/api/v1/accounts/" + aa + "/balance", "/api/v1/accounts/" + nobody + "/balance",
         R"({"amount":999})", R"({"amount":999})"},
        {"read balance", "GET", "/api/v1/accounts/" + aa + "/balance", "/api/v1/accounts/" + nobody + "/balance"},
        {"create account in A's chart", "POST", "/api/v1/accounts", "/api/v1/accounts",
         R"({"chart_of_account_id":")" + ac + R"(","number":"X"})",
         R"({"chart_of_account_id":")" + nobody + R"(","number":"X"})"},
        {"file own account in A's chart", "PUT", "/api/v1/accounts/" + ba, "/api/v1/accounts/" + ba,
         R"({"chart_of_account_id":")" + ac + R"("})", R"({"chart_of_account_id":")" + nobody + R"("})"},
    };
    for (const auto& c : cases) {
        // Both snapshots come before the two calls, so a change made by either of them is caught.
        const auto charts = snapshot("chart_of_accounts");
        const auto accounts = snapshot("accounts");
        // The answer for an id that names nothing serves as the expected value, so the table holds
        // no error texts. This also suits routes that succeed for unknown ids: reading A's balance
        // must give B the 0 of an unknown account, not 75.
        auto missing = call(c.method, c.missing, c.body_missing, b.admin.token);
        auto cross = call(c.method, c.as_a, c.body_a, b.admin.token);
        EXPECT_EQ(cross.status, missing.status) << c.name;
        // Compares the whole body, since even a different message would tell B that the id exists.
        EXPECT_EQ(cross.body, missing.body) << c.name;
        EXPECT_EQ(snapshot("chart_of_accounts"), charts) << c.name;
        EXPECT_EQ(snapshot("accounts"), accounts) << c.name;
    }
    // The lists answer B's own rows only.
    auto d = data_of(get("/api/v1/chart-of-accounts", b.admin.token));
    // Stops before the first element is read if the list is empty or holds rows of A.
    ASSERT_EQ(d["data"].size(), 1u);
    EXPECT_EQ(d["data"][0]["id"], bc);
    d = data_of(get("/api/v1/accounts", b.admin.token));
    ASSERT_EQ(d["data"].size(), 1u);
    EXPECT_EQ(d["data"][0]["id"], ba);
    // A still sees its rows as they were.
    EXPECT_EQ(data_of(get("/api/v1/accounts/" + aa + "/balance", t.admin.token))["balance"], 75);
    // The child must still hang below A's chart after B's attempts to change and delete that
    // chart. Unlike the chart nested in an account, a chart read by itself lists its children.
    EXPECT_EQ(data_of(get("/api/v1/chart-of-accounts/" + ac, t.admin.token))["children"][0]["id"], id_text(a_child));
}

}  // namespace
}  // namespace pos::apitest
