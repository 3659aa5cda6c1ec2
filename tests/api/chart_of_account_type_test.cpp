// The chart-of-account type routes: one list shared by every organization,
// failures with empty code and entity (status 500), whole-second times, and a
// list without paging bounds that answers "total".

#include <string>

#include "tests/api/accounting_fixture.hpp"

namespace pos::apitest {
namespace {

// Sends requests to the type routes and checks three things: the status, the exact reply text and
// what the table holds afterwards. Each test starts with make_tenant, whose admin token goes with
// its requests, and puts rows in place through the API, the fixture's helpers or plain SQL. Bodies
// are compared as text, so the order of members counts; where times vary, masked turns them into a
// fixed marker first. Some tests expect exact totals over the whole table, so no other test's
// types may be left in it.
class ChartOfAccountTypesApi : public AccountingApiTest {};

// The member order is part of the expectation because the result is compared as text.
// description_json goes in unquoted, so the caller passes finished JSON, quotes included. Both
// times are the literal <time>, so the result only matches a reply that went through masked.
std::string type_json(const std::string& id, const std::string& name, const std::string& code,
                      const std::string& description_json, bool active) {
    return R"({"id":")" + id + R"(","name":")" + name + R"(","code":")" + code + R"(","description":)" +
           description_json + R"(,"is_active":)" + (active ? "true" : "false") +
           R"(,"created_at":"<time>","updated_at":"<time>"})";
}

// One type goes through its whole life, each step working on the row the step before it left.
TEST_F(ChartOfAccountTypesApi, CreateReadUpdateDelete) {
    auto t = make_tenant();
    auto r = post("/api/v1/chart-of-account-types", R"({"name":"Assets","code":"AST","description":"what it owns"})",
                  t.admin.token);
    ASSERT_EQ(r.status, 200) << r.body;
    // The server chooses the id, so it is read from the reply to build the paths and expected
    // bodies that follow. The ASSERT before it ends the test on a refused request, whose reply has
    // no id to read.
    const std::string id = data_of(r)["id"];
    EXPECT_EQ(masked(r.body), success(type_json(id, "Assets", "AST", R"("what it owns")", true)));
    // concat_ws skips NULLs, so a lost description would show as three parts, "Assets|AST|t",
    // instead of four.
    EXPECT_EQ(scalar("SELECT concat_ws('|', name, code, description, is_active) FROM chart_of_account_types WHERE id = $1",
                     db::Params().add(id)),
              "Assets|AST|what it owns|t");

    r = get("/api/v1/chart-of-account-types/" + id, t.admin.token);
    EXPECT_EQ(masked(r.body), success(type_json(id, "Assets", "AST", R"("what it owns")", true)));

    // Absent fields keep their values; false switches the type off.
    r = put("/api/v1/chart-of-account-types/" + id, R"({"name":"Aktiva","is_active":false})", t.admin.token);
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(masked(r.body), success(type_json(id, "Aktiva", "AST", R"("what it owns")", false)));

    r = del("/api/v1/chart-of-account-types/" + id, t.admin.token);
    EXPECT_EQ(r.body, success(R"({"message":"Chart of account type deleted successfully"})"));
    // The row is really gone, not just marked. A count over the whole table is enough, as this
    // test made only one type.
    EXPECT_EQ(count_of("chart_of_account_types"), 0);
    r = del("/api/v1/chart-of-account-types/" + id, t.admin.token);
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, failure("chart of account type not found: record not found"));
}

// The cases run in order against one table and lean on each other: the first {} stores a type with
// an empty code, so the same body collides the second time.
TEST_F(ChartOfAccountTypesApi, CreateChecks) {
    auto t = make_tenant();
    // Takes the code CASH beforehand. The later "cash" is accepted beside it, so codes are
    // compared with regard to letter case.
    make_type("CASH");
    // cause: "" when the type is created; a cause ending in ": " is a prefix of
    // the reply's cause; "*" stands for the parser's own text.
    struct Case {
        const char* name;
        std::string body;
        std::string cause;
    } cases[] = {
        {"empty object", "{}", ""},
        {"empty code again", "{}", "chart of account type with code  already exists"},
        {"taken code", R"({"name":"Cash","code":"CASH"})", "chart of account type with code CASH already exists"},
        {"other letter case", R"({"name":"Cash","code":"cash"})", ""},
        {"code too long", R"({"name":"Long","code":"ABCDEFGHIJK"})", "failed to create chart of account type: "},
        {"name of wrong type", R"({"name":5})",
         "json: cannot unmarshal number into Go struct field CreateChartOfAccountTypeRequest.name of type string"},
        {"not JSON", "{name", "*"},
        {"empty body", "", "EOF"},
    };
    for (const auto& c : cases) {
        // Counted anew each round because accepted types stay: the count is 1 at the start, 2
        // after the first {} and 3 after "cash".
        const auto before = count_of("chart_of_account_types");
        auto r = post("/api/v1/chart-of-account-types", c.body, t.admin.token);
        if (c.cause.empty()) {
            EXPECT_EQ(r.status, 200) << c.name << ": " << r.body;
            EXPECT_EQ(count_of("chart_of_account_types"), before + 1) << c.name;
            continue;
        }
        EXPECT_EQ(r.status, 500) << c.name;
        EXPECT_EQ(count_of("chart_of_account_types"), before) << c.name;
        auto errors = nlohmann::json::parse(r.body)["errors"];
        // Must hold before errors[0] is read, and shows that a refusal reports a single error.
        ASSERT_EQ(errors.size(), 1u) << c.name;
        const std::string cause = errors[0]["cause"];
        if (c.cause == "*") {
            // Building the envelope from the reply's own cause leaves the wording open but still
            // checks everything around it exactly.
            EXPECT_EQ(r.body, failure(cause)) << c.name;
            EXPECT_FALSE(cause.empty()) << c.name;
        } else if (c.cause.ends_with(": ")) {
            EXPECT_EQ(r.body, failure(cause)) << c.name;
            EXPECT_TRUE(cause.starts_with(c.cause)) << c.name << ": " << cause;
        } else {
            EXPECT_EQ(r.body, failure(c.cause)) << c.name;
        }
    }
    // Without a description the column stays NULL.
    EXPECT_EQ(scalar("SELECT count(*) FROM chart_of_account_types WHERE code = 'cash' AND description IS NULL"), "1");
}

// All cases act on the state left by those before, so a refused case repeats the stored value of
// its predecessor. Reordering the table means working out the stored column again.
TEST_F(ChartOfAccountTypesApi, UpdateChecks) {
    auto t = make_tenant();
    auto cash = make_type("CASH", "Cash");
    make_type("BANK", "Bank");
    // Gives the type a description, so that an update without that field can be seen to keep it.
    sql("UPDATE chart_of_account_types SET description = 'kept' WHERE id = $1", db::Params().add(cash));
    const std::string path = "/api/v1/chart-of-account-types/" + id_text(cash);
    struct Case {
        const char* name;
        std::string path;
        std::string body;
        std::string cause;   // "" when it succeeds
        std::string stored;  // name|code|description|is_active afterwards
    } cases[] = {
        {"own code", path, R"({"code":"CASH","name":"Kas"})", "", "Kas|CASH|kept|t"},
        {"other's code", path, R"({"code":"BANK"})", "chart of account type with code BANK already exists",
         "Kas|CASH|kept|t"},
        {"empty texts replace", path, R"({"name":"","description":""})", "", "|CASH||t"},
        {"id not a UUID", "/api/v1/chart-of-account-types/abc", R"({"name":"x"})", "Invalid ID format", "|CASH||t"},
        {"no such type", "/api/v1/chart-of-account-types/" + id_text(util::new_uuid()), R"({"name":"x"})",
         "chart of account type not found: record not found", "|CASH||t"},
        {"active of wrong type", path, R"({"is_active":"no"})",
         "json: cannot unmarshal string into Go struct field UpdateChartOfAccountTypeRequest.is_active of type bool",
         "|CASH||t"},
    };
    for (const auto& c : cases) {
        auto r = put(c.path, c.body, t.admin.token);
        if (c.cause.empty()) {
            EXPECT_EQ(r.status, 200) << c.name << ": " << r.body;
        } else {
            EXPECT_EQ(r.status, 500) << c.name;
            EXPECT_EQ(r.body, failure(c.cause)) << c.name;
        }
        // Reads the CASH row even when the request named another id, so a stray write would show.
        // coalesce keeps four parts when the description is NULL, which means NULL and an empty
        // text look alike here.
        EXPECT_EQ(scalar("SELECT concat_ws('|', name, code, coalesce(description, ''), is_active) "
                         "FROM chart_of_account_types WHERE id = $1",
                         db::Params().add(cash)),
                  c.stored)
            << c.name;
    }
}

TEST_F(ChartOfAccountTypesApi, PathIdsThatAreNoUuid) {
    auto t = make_tenant();
    const std::string path = "/api/v1/chart-of-account-types/abc";
    const std::vector<Refusal> rows = {
        {"GET", path, "{}", 500, failure("Invalid ID format")},
        {"PUT", path, "{}", 500, failure("Invalid ID format")},
        {"DELETE", path, "{}", 500, failure("Invalid ID format")},
    };
    expect_refusals(rows, t.admin.token);
    // A well-formed id that belongs to no type passes the format check and fails at the lookup,
    // hence the other message.
    auto r = get("/api/v1/chart-of-account-types/" + id_text(util::new_uuid()), t.admin.token);
    EXPECT_EQ(r.body, failure("chart of account type not found: record not found"));
}

// Page and limit come back as the request gave them, even when out of range. A limit that is no
// number counts as 0 and gives no rows, -1 lifts the limit, and pages 0 and -3 still return rows
// from a full page. For is_active, "1" means true while "no" filters nothing.
TEST_F(ChartOfAccountTypesApi, ListPagingWithoutBounds) {
    auto t = make_tenant();
    for (int i = 0; i < 12; ++i) make_type("T" + std::to_string(i), "Type", i % 3 != 0);   // 4 inactive
    struct Case {
        std::string query;
        std::size_t rows;
        std::int64_t page, limit, total;
    } cases[] = {
        {"", 10, 1, 10, 12},
        {"?page=0", 10, 0, 10, 12},
        {"?page=2&limit=5", 5, 2, 5, 12},
        {"?page=3&limit=5", 2, 3, 5, 12},
        {"?limit=0", 0, 1, 0, 12},
        {"?limit=abc", 0, 1, 0, 12},
        {"?limit=", 0, 1, 0, 12},
        {"?limit=-1", 12, 1, -1, 12},
        {"?page=-3&limit=4", 4, -3, 4, 12},
        {"?is_active=false&limit=100", 4, 1, 100, 4},
        {"?is_active=1&limit=100", 8, 1, 100, 8},
        {"?is_active=no&limit=100", 12, 1, 100, 12},
    };
    for (const auto& c : cases) {
        auto r = get("/api/v1/chart-of-account-types" + c.query, t.admin.token);
        ASSERT_EQ(r.status, 200) << c.query << ": " << r.body;
        auto d = data_of(r);
        // rows is the size of this page, total the number of matches: page 3 with limit 5 skips 10
        // of 12 and holds 2 rows, yet total stays 12.
        EXPECT_EQ(d["data"].size(), c.rows) << c.query;
        EXPECT_EQ(d["page"], c.page) << c.query;
        EXPECT_EQ(d["limit"], c.limit) << c.query;
        EXPECT_EQ(d["total"], c.total) << c.query;
        // Checks the raw text because parsing loses the order of members; the list has to come
        // first.
        EXPECT_EQ(r.body.find(R"({"success":true,"data":{"data":[)"), 0u) << c.query;
    }
    // With no types left the list must be an empty array, not null, and the default page and limit
    // still appear.
    sql("DELETE FROM chart_of_account_types");
    EXPECT_EQ(get("/api/v1/chart-of-account-types", t.admin.token).body,
              success(R"({"data":[],"limit":10,"page":1,"total":0})"));
}

// Both times lie just below the next second, so rounding would give 10:04:06. They are written
// with different offsets, +07 and +00, but fall in the same second, and both must come back as
// 10:04:05+07:00.
TEST_F(ChartOfAccountTypesApi, TimesAreCutToWholeSeconds) {
    auto t = make_tenant();
    auto id = seed(seed::ChartOfAccountType{.at = "2024-05-01 10:04:05.9+07"});
    sql("UPDATE chart_of_account_types SET updated_at = '2024-05-01 03:04:05.999999+00' WHERE id = $1",
        db::Params().add(id));
    auto d = data_of(get("/api/v1/chart-of-account-types/" + id_text(id), t.admin.token));
    EXPECT_EQ(d["created_at"], "2024-05-01T10:04:05+07:00");
    EXPECT_EQ(d["updated_at"], "2024-05-01T10:04:05+07:00");
}

// A type made by one organization can be read by another, and its code is taken for both.
TEST_F(ChartOfAccountTypesApi, SharedByEveryOrganization) {
    auto a = make_tenant("A");
    auto b = make_tenant("B");
    auto r = post("/api/v1/chart-of-account-types", R"({"name":"Assets","code":"AST"})", a.admin.token);
    const std::string id = data_of(r)["id"];
    EXPECT_EQ(data_of(get("/api/v1/chart-of-account-types/" + id, b.admin.token))["code"], "AST");
    r = post("/api/v1/chart-of-account-types", R"({"name":"Assets","code":"AST"})", b.admin.token);
    EXPECT_EQ(r.body, failure("chart of account type with code AST already exists"));
}

}  // namespace
}  // namespace pos::apitest
