// The chart-of-account routes: entries of the caller's organization and outlet,
// codes unique per (organization, outlet or none), the nesting of type, parent
// and children, unpaged lists, and failures with empty code and entity.

#include <string>
#include <vector>

#include "tests/api/accounting_fixture.hpp"

namespace pos::apitest {
namespace {

// Exercises the chart-of-account routes end to end, from seeded rows through an HTTP request to
// the reply and the table behind it. SetUp gives each test a new tenant and one account type,
// which create_body puts into its requests. Who sends a request matters as much as its content:
// the caller's organization and outlet decide where a new entry belongs, which codes it can
// collide with and which rows the plain list shows. Expected replies are pieced together from
// chart_json and type_json, where chart_json leaves its object open so that the relations can be
// appended.
class ChartOfAccountsApi : public AccountingApiTest {
protected:
    void SetUp() override {
        // The override replaces the base set-up, so it has to be called explicitly, and before the
        // helpers that build on it.
        AccountingApiTest::SetUp();
        t = make_tenant();
        type = make_type("AST", "Assets");
    }

    // The chart shape of a row without relations, times masked.
    std::string chart_json(const util::Uuid& id) {
        // The returned text has no closing brace. A caller adds "}" for a bare row, or first
        // appends type, parent or children and then closes the object. The id must name a stored
        // row, as row[0] is read unchecked.
        auto row = sql("SELECT organization_id::text, outlet_id::text, chart_of_account_type_id::text, parent_id::text, "
                       "name, code, description, is_active, is_system FROM chart_of_accounts WHERE id = $1",
                       db::Params().add(id));
        // Gives a bare null or the quoted value. Nothing is escaped, so names, codes and
        // descriptions used in these tests must not contain quotes or backslashes.
        auto text_or_null = [&](int i) {
            return row[0][i].is_null() ? std::string("null") : "\"" + std::string(row[0][i].c_str()) + "\"";
        };
        // Keys are written in the order of the reply, because the comparison is on text.
        // PostgreSQL hands booleans over as "t" and "f", which are turned into true and false
        // here.
        return R"({"id":")" + id_text(id) + R"(","organization_id":")" + row[0][0].c_str() + R"(","outlet_id":)" +
               text_or_null(1) + R"(,"chart_of_account_type_id":")" + row[0][2].c_str() + R"(","parent_id":)" +
               text_or_null(3) + R"(,"name":)" + text_or_null(4) + R"(,"code":)" + text_or_null(5) +
               R"(,"description":)" + text_or_null(6) + R"(,"is_active":)" +
               (std::string(row[0][7].c_str()) == "t" ? "true" : "false") + R"(,"is_system":)" +
               (std::string(row[0][8].c_str()) == "t" ? "true" : "false") +
               R"(,"created_at":"<time>","updated_at":"<time>")";
    }
    // Unlike chart_json this returns a closed object. The null description and true is_active are
    // fixed, so it fits a type as make_type leaves it, not one altered afterwards.
    std::string type_json(const util::Uuid& id, const std::string& name, const std::string& code) {
        return R"({"id":")" + id_text(id) + R"(","name":")" + name + R"(","code":")" + code +
               R"(","description":null,"is_active":true,"created_at":"<time>","updated_at":"<time>"})";
    }
    std::string create_body(const std::string& code, std::optional<util::Uuid> parent = std::nullopt) {
        nlohmann::ordered_json j;
        j["chart_of_account_type_id"] = id_text(type);
        // Without a parent the key is left out altogether instead of being sent as null.
        if (parent) j["parent_id"] = id_text(*parent);
        j["name"] = "Chart " + code;
        j["code"] = code;
        return j.dump();
    }

    TestTenant t;
    // The id that create_body sends, and the type of most seeded entries.
    util::Uuid type;
};

TEST_F(ChartOfAccountsApi, CreateAnswersTheRowWithoutRelations) {
    auto r = post("/api/v1/chart-of-accounts", create_body("1000"), t.admin.token);
    ASSERT_EQ(r.status, 200) << r.body;
    // The dereference relies on the assertion above: an error reply would have no id to parse.
    const auto id = *util::parse_uuid(data_of(r)["id"].get<std::string>());
    // The lone "}" closes the object straight after the row's own fields, so a nested type or
    // parent in the create reply would fail the comparison.
    EXPECT_EQ(masked(r.body), success(chart_json(id) + "}"));
    // The body named no outlet, so the stored one must have come from the caller.
    EXPECT_EQ(scalar("SELECT concat_ws('|', organization_id, outlet_id, code, is_active, is_system) FROM chart_of_accounts "
                     "WHERE id = $1",
                     db::Params().add(id)),
              id_text(t.organization_id) + "|" + id_text(t.outlet_id) + "|1000|t|f");

    // Read by id, it carries its type.
    r = get("/api/v1/chart-of-accounts/" + id_text(id), t.admin.token);
    // The entry has neither parent nor children, and those keys are then absent rather than null
    // or empty.
    EXPECT_EQ(masked(r.body), success(chart_json(id) + R"(,"chart_of_account_type":)" + type_json(type, "Assets", "AST") + "}"));

    // A caller without an outlet makes an entry of the whole organization.
    auto office = make_user(t.organization_id, "manager");
    // This user was made without an outlet, and the new entry gets a null outlet_id instead of
    // being refused.
    r = post("/api/v1/chart-of-accounts", create_body("2000"), office.token);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_TRUE(data_of(r)["outlet_id"].is_null());
    // Without an outlet_id in the query this route lists just the entries that have no outlet, so
    // "1000" from above is missing although the admin asking belongs to its outlet.
    auto list = data_of(get("/api/v1/chart-of-accounts/organization/" + id_text(t.organization_id), t.admin.token));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["code"], "2000");
}

TEST_F(ChartOfAccountsApi, CodesAreUniquePerOrganizationAndOutlet) {
    const auto outlet_x = t.outlet_id;
    const auto outlet_y = make_outlet(t.organization_id, "Second");
    const auto other_org = make_organization("Other");
    // The existing_ fields describe the row seeded first, caller_outlet and code the request that
    // follows, and refused whether the two collide.
    struct Case {
        const char* name;
        util::Uuid existing_org;
        std::optional<util::Uuid> existing_outlet;
        std::string existing_code;
        std::optional<util::Uuid> caller_outlet;
        std::string code;
        bool refused;
    } cases[] = {
        {"same outlet", t.organization_id, outlet_x, "A1", outlet_x, "A1", true},
        {"other outlet", t.organization_id, outlet_x, "A2", outlet_y, "A2", false},
        {"entry of the outlet, caller of none", t.organization_id, outlet_x, "A3", std::nullopt, "A3", false},
        {"entry of none, caller of an outlet", t.organization_id, std::nullopt, "A4", outlet_x, "A4", false},
        {"both of none", t.organization_id, std::nullopt, "A5", std::nullopt, "A5", true},
        {"other organization", other_org, std::nullopt, "A6", std::nullopt, "A6", false},
        {"other letter case", t.organization_id, outlet_x, "abc", outlet_x, "ABC", false},
    };
    for (const auto& c : cases) {
        make_chart(c.existing_org, type, c.existing_code, c.existing_outlet);
        // The outlet is tied to the user and not to the request, so each case needs its own
        // caller.
        auto caller = make_user(t.organization_id, "admin", c.caller_outlet);
        // Taken after the seeding, so that a refused create has to leave the table exactly like
        // this.
        const auto before = snapshot("chart_of_accounts");
        auto r = post("/api/v1/chart-of-accounts", create_body(c.code), caller.token);
        if (c.refused) {
            EXPECT_EQ(r.status, 500) << c.name;
            EXPECT_EQ(r.body, failure("chart of account with code " + c.code + " already exists")) << c.name;
            EXPECT_EQ(snapshot("chart_of_accounts"), before) << c.name;
        } else {
            EXPECT_EQ(r.status, 200) << c.name << ": " << r.body;
            // The new entry takes the caller's outlet, or null when there is none.
            EXPECT_EQ(data_of(r)["outlet_id"], c.caller_outlet ? nlohmann::json(id_text(*c.caller_outlet))
                                                               : nlohmann::json(nullptr))
                << c.name;
        }
    }
}

TEST_F(ChartOfAccountsApi, CreateChecks) {
    // Lies in the admin's own outlet, otherwise its code would not collide.
    make_chart(t.organization_id, type, "TAKEN", t.outlet_id);
    const auto missing = util::new_uuid();
    // The third case has two faults at once, a used code and an unknown parent, and fixes that the
    // code is checked first. Leaving the type out gives the same message as naming an unknown one.
    // "invalid UUID length: 3" counts the characters of "abc".
    struct Case {
        const char* name;
        std::string body;
        std::string cause;
    } cases[] = {
        {"missing parent", create_body("1", missing), "parent chart of account not found: record not found"},
        {"missing type",
         R"({"chart_of_account_type_id":")" + id_text(missing) + R"(","code":"2"})",
         "chart of account type not found: record not found"},
        {"duplicate reported before the missing parent", create_body("TAKEN", missing),
         "chart of account with code TAKEN already exists"},
        {"no type given", R"({"code":"3"})", "chart of account type not found: record not found"},
        {"parent not a UUID", R"({"parent_id":"abc"})", "invalid UUID length: 3"},
        {"code of wrong type", R"({"code":7})",
         "json: cannot unmarshal number into Go struct field CreateChartOfAccountRequest.code of type string"},
        {"empty body", "", "EOF"},
    };
    const auto before = snapshot("chart_of_accounts");
    for (const auto& c : cases) {
        auto r = post("/api/v1/chart-of-accounts", c.body, t.admin.token);
        // Undecodable bodies answer 500 here as well, not 400.
        EXPECT_EQ(r.status, 500) << c.name;
        EXPECT_EQ(r.body, failure(c.cause)) << c.name;
    }
    EXPECT_EQ(snapshot("chart_of_accounts"), before);
}

TEST_F(ChartOfAccountsApi, NestingOfTypeParentAndChildren) {
    const auto other_type = make_type("LIA", "Liabilities");
    // The last argument falls from 30 to 10, and the children are expected in that same sequence,
    // first before second.
    const auto parent = make_chart(t.organization_id, type, "1000", t.outlet_id, std::nullopt, false, 30);
    const auto first = make_chart(t.organization_id, type, "1100", t.outlet_id, parent, false, 20);
    const auto second = make_chart(t.organization_id, type, "1200", t.outlet_id, parent, false, 10);
    const auto assets = type_json(type, "Assets", "AST");

    auto r = get("/api/v1/chart-of-accounts/" + id_text(parent), t.admin.token);
    // The closing "}]}" ends the second child, the array and the parent in turn. The children are
    // bare rows: they carry the id of their type but not the type itself.
    EXPECT_EQ(masked(r.body), success(chart_json(parent) + R"(,"chart_of_account_type":)" + assets +
                                      R"(,"children":[)" + chart_json(first) + "}," + chart_json(second) + "}]}"));
    r = get("/api/v1/chart-of-accounts/" + id_text(first), t.admin.token);
    // The first "}" closes the nested parent, which does not list its own children, and the second
    // closes the entry.
    EXPECT_EQ(masked(r.body), success(chart_json(first) + R"(,"chart_of_account_type":)" + assets + R"(,"parent":)" +
                                      chart_json(parent) + "}}"));

    // The change stores the new keys; the nested type and parent are those read before it.
    const std::string before_change = chart_json(first);
    r = put("/api/v1/chart-of-accounts/" + id_text(first),
            R"({"parent_id":")" + id_text(second) + R"(","chart_of_account_type_id":")" + id_text(other_type) + R"("})",
            t.admin.token);
    ASSERT_EQ(r.status, 200) << r.body;
    auto d = data_of(r);
    EXPECT_EQ(d["parent_id"], id_text(second));
    EXPECT_EQ(d["chart_of_account_type_id"], id_text(other_type));
    // The reply mixes both states: parent_id already names second while parent.id is still the old
    // one. A client that needs matching relations has to read the entry again, as done below.
    EXPECT_EQ(d["parent"]["id"], id_text(parent));
    EXPECT_EQ(d["chart_of_account_type"]["id"], id_text(type));
    d = data_of(get("/api/v1/chart-of-accounts/" + id_text(first), t.admin.token));
    EXPECT_EQ(d["parent"]["id"], id_text(second));
    EXPECT_EQ(d["chart_of_account_type"]["code"], "LIA");
    // second has a parent of its own, yet it is not shown, so nesting goes one level up and no
    // further.
    EXPECT_FALSE(d["parent"].contains("parent"));
}

TEST_F(ChartOfAccountsApi, UpdateChecks) {
    const auto id = make_chart(t.organization_id, type, "1000", t.outlet_id);
    make_chart(t.organization_id, type, "2000", t.outlet_id);
    make_chart(t.organization_id, type, "3000");   // of no outlet: another scope
    const std::string path = "/api/v1/chart-of-accounts/" + id_text(id);
    const auto missing = util::new_uuid();
    // The cases work on one row in turn, so stored carries on from case to case: the name Kas from
    // the first and the code 3000 from the third remain until the end. Moving a case means
    // adjusting the values after it.
    struct Case {
        const char* name;
        std::string path;
        std::string body;
        std::string cause;    // "" when it succeeds
        std::string stored;   // code|name|is_active afterwards
    } cases[] = {
        {"own code", path, R"({"code":"1000","name":"Kas"})", "", "1000|Kas|t"},
        {"code of the same scope", path, R"({"code":"2000"})", "chart of account with code 2000 already exists",
         "1000|Kas|t"},
        {"code of another scope", path, R"({"code":"3000","is_active":false})", "", "3000|Kas|f"},
        {"missing parent", path, R"({"parent_id":")" + id_text(missing) + R"(","name":"x"})",
         "parent chart of account not found: record not found", "3000|Kas|f"},
        {"missing type", path, R"({"chart_of_account_type_id":")" + id_text(missing) + R"("})",
         "chart of account type not found: record not found", "3000|Kas|f"},
        {"no such entry", "/api/v1/chart-of-accounts/" + id_text(missing), R"({"name":"x"})",
         "chart of account not found: record not found", "3000|Kas|f"},
        {"path not a UUID", "/api/v1/chart-of-accounts/12", R"({"name":"x"})", "Invalid ID format", "3000|Kas|f"},
        {"body not JSON", path, "[1,", "*", "3000|Kas|f"},
    };
    for (const auto& c : cases) {
        auto r = put(c.path, c.body, t.admin.token);
        if (c.cause.empty()) {
            EXPECT_EQ(r.status, 200) << c.name << ": " << r.body;
        } else if (c.cause == "*") {
            // "*" stands for a parser message that is not pinned down. The cause is taken from the
            // reply itself, so what is checked is the status and the envelope around it.
            EXPECT_EQ(r.status, 500) << c.name;
            EXPECT_EQ(r.body, failure(nlohmann::json::parse(r.body)["errors"][0]["cause"])) << c.name;
        } else {
            EXPECT_EQ(r.body, failure(c.cause)) << c.name;
        }
        // Runs after failures too, including those sent to another path, to show that this row was
        // left alone.
        EXPECT_EQ(scalar("SELECT concat_ws('|', code, name, is_active) FROM chart_of_accounts WHERE id = $1",
                         db::Params().add(id)),
                  c.stored)
            << c.name;
    }
}

TEST_F(ChartOfAccountsApi, Delete) {
    // The final true marks the entry as a system one, which is what the first delete below is
    // refused for.
    const auto system = make_chart(t.organization_id, type, "SYS", t.outlet_id, std::nullopt, true);
    const auto parent = make_chart(t.organization_id, type, "1000", t.outlet_id);
    const auto child = make_chart(t.organization_id, type, "1100", t.outlet_id, parent);
    // Ties an account to the parent, so the delete further down meets both a child and an account
    // and still goes through.
    make_account(t.organization_id, parent, "001", t.outlet_id);

    auto r = del("/api/v1/chart-of-accounts/" + id_text(system), t.admin.token);
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, failure("cannot delete system chart of account"));
    EXPECT_EQ(scalar("SELECT count(*) FROM chart_of_accounts WHERE id = $1", db::Params().add(system)), "1");

    // Children and accounts keep the id of an entry that is gone.
    r = del("/api/v1/chart-of-accounts/" + id_text(parent), t.admin.token);
    EXPECT_EQ(r.body, success(R"({"message":"Chart of account deleted successfully"})"));
    auto d = data_of(get("/api/v1/chart-of-accounts/" + id_text(child), t.admin.token));
    EXPECT_EQ(d["parent_id"], id_text(parent));
    // parent_id still holds the old id, but there is no row to nest, so the key is left out.
    EXPECT_FALSE(d.contains("parent"));
    EXPECT_EQ(scalar("SELECT count(*) FROM accounts WHERE chart_of_account_id = $1", db::Params().add(parent)), "1");

    // The second delete finds nothing and reports it, which also shows that the first one took
    // effect.
    r = del("/api/v1/chart-of-accounts/" + id_text(parent), t.admin.token);
    EXPECT_EQ(r.body, failure("chart of account not found: record not found"));
    r = del("/api/v1/chart-of-accounts/nope", t.admin.token);
    EXPECT_EQ(r.body, failure("Invalid ID format"));
}

TEST_F(ChartOfAccountsApi, ListsAreUnpagedAndScopedToTheCaller) {
    const auto other_type = make_type("LIA", "Liabilities");
    const auto outlet_y = make_outlet(t.organization_id, "Second");
    const auto x1 = make_chart(t.organization_id, type, "X1", t.outlet_id, std::nullopt, false, 40);
    const auto x2 = make_chart(t.organization_id, other_type, "X2", t.outlet_id, x1, false, 30);
    const auto y1 = make_chart(t.organization_id, type, "Y1", outlet_y, std::nullopt, false, 20);
    const auto n1 = make_chart(t.organization_id, type, "N1", std::nullopt, std::nullopt, false, 10);
    // Makes x2 the one inactive row, so that applying is_active=false would visibly shorten the
    // list to it.
    sql("UPDATE chart_of_accounts SET is_active = false WHERE id = $1", db::Params().add(x2));
    // Belongs to another organization and must not turn up in any of the lists.
    make_chart(make_organization("Other"), type, "O1");
    auto office = make_user(t.organization_id, "manager");

    // Keeps the order of the reply, so the comparison below covers the sequence too.
    auto ids = [](const nlohmann::json& list) {
        std::vector<std::string> out;
        for (const auto& c : list) out.push_back(c["id"]);
        return out;
    };
    // page and limit are the values the reply should echo; a case that sends neither expects 1 and
    // 10.
    struct Case {
        const char* name;
        const TestUser* caller;
        std::string query;
        std::vector<util::Uuid> rows;
        // A caller with an outlet sees its rows alone, not even n1, which belongs to the whole
        // organization; a caller without one sees the rows of every outlet and n1. The two flags
        // are parsed but filter nothing: applied, they would leave x2 or no row at all. With
        // page=2 and limit=1 the four rows still come back together.
        std::int64_t page = 1, limit = 10;
    } cases[] = {
        {"caller of an outlet", &t.admin, "", {x1, x2}},
        {"caller of no outlet", &office, "", {x1, x2, y1, n1}},
        {"by type", &office, "?chart_of_account_type_id=" + id_text(other_type), {x2}},
        {"by parent", &office, "?parent_id=" + id_text(x1), {x2}},
        {"is_active false filters nothing", &t.admin, "?is_active=false&is_system=true", {x1, x2}},
        {"page and limit only echoed", &office, "?page=2&limit=1", {x1, x2, y1, n1}, 2, 1},
        {"empty page and limit read as 0", &office, "?page=&limit=", {x1, x2, y1, n1}, 0, 0},
        {"nothing matches", &office, "?parent_id=" + id_text(n1), {}},
    };
    for (const auto& c : cases) {
        auto r = get("/api/v1/chart-of-accounts" + c.query, c.caller->token);
        ASSERT_EQ(r.status, 200) << c.name << ": " << r.body;
        auto d = data_of(r);
        std::vector<std::string> want;
        for (const auto& id : c.rows) want.push_back(id_text(id));
        EXPECT_EQ(ids(d["data"]), want) << c.name;
        // With no paging, the total is simply the number of rows returned.
        EXPECT_EQ(d["total"], c.rows.size()) << c.name;
        EXPECT_EQ(d["page"], c.page) << c.name;
        EXPECT_EQ(d["limit"], c.limit) << c.name;
        // Needed for the empty result: looping over a JSON null also yields no ids, so the
        // comparison above could not tell null from [].
        EXPECT_TRUE(d["data"].is_array()) << c.name;
    }
    // Every row carries its type, parent and children.
    auto d = data_of(get("/api/v1/chart-of-accounts", t.admin.token))["data"];
    // The admin's list is x1, then x2, so index 0 is the parent and index 1 its child.
    EXPECT_EQ(d[0]["children"][0]["id"], id_text(x2));
    EXPECT_EQ(d[1]["parent"]["id"], id_text(x1));
    EXPECT_EQ(d[1]["chart_of_account_type"]["code"], "LIA");

    // An empty parent_id is an error of length 0, whereas an empty page was read as 0 above.
    // "maybe" is refused even though a valid is_active has no effect.
    struct Bad {
        std::string query;
        std::string cause;
    } bad[] = {
        {"?is_active=maybe", R"(strconv.ParseBool: parsing "maybe": invalid syntax)"},
        {"?parent_id=", "invalid UUID length: 0"},
        {"?chart_of_account_type_id=xyz", "invalid UUID length: 3"},
        {"?page=one", R"(strconv.ParseInt: parsing "one": invalid syntax)"},
    };
    for (const auto& b : bad) {
        auto r = get("/api/v1/chart-of-accounts" + b.query, t.admin.token);
        EXPECT_EQ(r.status, 500) << b.query;
        EXPECT_EQ(r.body, failure(b.cause)) << b.query;
    }
}

TEST_F(ChartOfAccountsApi, ByOrganizationAndByType) {
    const auto other_type = make_type("LIA", "Liabilities");
    const auto x1 = make_chart(t.organization_id, type, "X1", t.outlet_id, std::nullopt, false, 30);
    const auto n1 = make_chart(t.organization_id, type, "N1", std::nullopt, std::nullopt, false, 20);
    const auto n2 = make_chart(t.organization_id, other_type, "N2", std::nullopt, n1, false, 10);
    const std::string org = "/api/v1/chart-of-accounts/organization/" + id_text(t.organization_id);
    // Uses EXPECT because the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    auto ids = [&](const std::string& path) {
        std::vector<std::string> out;
        auto r = get(path, t.admin.token);
        EXPECT_EQ(r.status, 200) << path << ": " << r.body;
        for (const auto& c : data_of(r)) out.push_back(c["id"]);
        return out;
    };
    // The outlet comes from the query here, not from the caller: the admin has one, yet the bare
    // path lists n1 and n2, which have none. A missing, empty or malformed outlet_id is treated
    // alike and raises no error. The type routes narrow the same outlet scope further.
    struct Case {
        std::string path;
        std::vector<util::Uuid> rows;
    } cases[] = {
        {org, {n1, n2}},
        {org + "?outlet_id=" + id_text(t.outlet_id), {x1}},
        {org + "?outlet_id=", {n1, n2}},
        {org + "?outlet_id=not-a-uuid", {n1, n2}},
        {org + "/type/" + id_text(other_type), {n2}},
        {org + "/type/" + id_text(type) + "?outlet_id=" + id_text(t.outlet_id), {x1}},
        {org + "/type/" + id_text(util::new_uuid()), {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> want;
        for (const auto& id : c.rows) want.push_back(id_text(id));
        EXPECT_EQ(ids(c.path), want) << c.path;
    }
    // Compared as text, since the ids helper would return an empty list for null as well as for
    // [].
    EXPECT_EQ(get(org + "/type/" + id_text(util::new_uuid()), t.admin.token).body, success("[]"));
    // n1 comes first in the list and carries n2 as its child, although the two have different
    // types.
    EXPECT_EQ(data_of(get(org, t.admin.token))[0]["children"][0]["id"], id_text(n2));

    // The last path has two bad ids, and the organization is the one reported, so it is checked
    // before the type.
    struct Bad {
        std::string path;
        std::string cause;
    } bad[] = {
        {"/api/v1/chart-of-accounts/organization/x", "Invalid organization ID format"},
        {org + "/type/x", "Invalid type ID format"},
        {"/api/v1/chart-of-accounts/organization/x/type/y", "Invalid organization ID format"},
    };
    for (const auto& b : bad) EXPECT_EQ(get(b.path, t.admin.token).body, failure(b.cause)) << b.path;
}

}  // namespace
}  // namespace pos::apitest
