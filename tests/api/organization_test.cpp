// Sign-up and the organization administration routes over real HTTP and PostgreSQL.

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "internal/util/password.hpp"
#include "tests/api/tenancy_fixture.hpp"

namespace pos::apitest {
namespace {

using nlohmann::json;

// Sends sign-up and administration requests for organizations, then reads the tables to see that
// each refusal left the rows alone and that each success stored what the reply says. Sign-up tests
// rely on starting with no rows, since they count whole tables and read ids without a filter. The
// administration fixture starts from two organizations and a superadmin token. Many tests walk a
// table of cases and compare the reply body as text, so key order and escaping count as much as
// the values. Ids in an expected body come from the database or the fixture, and times are masked,
// because neither can be known beforehand.
class OrganizationsSignUp : public TenancyApiTest {};

// ---- sign-up checks ----

struct SignUpCheckCase {
    const char* name;
    // The raw text to send rather than a JSON value, so that an empty body or a bare array can be
    // a case too.
    std::string body;
    const char* code;
    // The full message; it is compared exactly, not by prefix.
    std::string cause;
};

// A complete sign-up body with only the fields in extra replaced, so that a case fails for those
// fields and for nothing else.
std::string with(const json& extra) { return signup_body("Kopi", "ayu@kopi.test", extra); }

// In this table 303 goes with bodies that do not decode and with required fields left blank, while
// 310 goes with values that are present but too long, too short, malformed or unknown. A body of
// null decodes to a request without fields, so it fails on the first required one instead of on
// its type.
TEST_F(OrganizationsSignUp, RefusesBadRequestsWithTheFirstFailedCheckAndWritesNothing) {
    const std::string two_byte_256(128 * 2, 'x');
    // One byte over the limit of 255 but far below it in characters, so this name is refused only
    // when the length is taken in bytes.
    std::string e_acute_128;
    for (int i = 0; i < 128; ++i) e_acute_128 += "\xC3\xA9";  // 128 characters, 256 bytes
    // Each body breaks one rule, except the last: it has both an unknown plan and a one-character
    // password, and only the plan is reported, which fixes the order of those two checks. Blank
    // values include spaces and tabs, so a test for length zero alone would not do. Messages for
    // wrong JSON types carry the request's type and field names, so those names are part of the
    // expected reply.
    const std::vector<SignUpCheckCase> cases = {
        {"empty body", "", "303", "EOF"},
        {"array body", "[1]", "303",
         "json: cannot unmarshal array into Go value of type contract.CreateOrganizationRequest"},
        {"wrong type", with({{"organization_name", 5}}), "303",
         "json: cannot unmarshal number into Go struct field CreateOrganizationRequest.organization_name of type string"},
        {"null body", "null", "303", "organization_name is required"},
        {"blank organization name", with({{"organization_name", " \t "}}), "303", "organization_name is required"},
        {"long organization name", with({{"organization_name", std::string(256, 'o')}}), "310",
         "organization_name must be between 1 and 255 characters"},
        {"organization name counted in bytes", with({{"organization_name", e_acute_128}}), "310",
         "organization_name must be between 1 and 255 characters"},
        {"bad organization email", with({{"organization_email", "kopi@local"}}), "310",
         "organization_email format is invalid"},
        {"bad organization phone", with({{"organization_phone_number", "0812-3456"}}), "310",
         "organization_phone_number format is invalid"},
        {"blank plan", with({{"plan_type", "  "}}), "303", "plan_type is required"},
        {"unknown plan", with({{"plan_type", "gold"}}), "310", "invalid plan_type"},
        {"plan in capitals", with({{"plan_type", "Basic"}}), "310", "invalid plan_type"},
        {"blank admin name", with({{"admin_name", ""}}), "303", "admin_name is required"},
        {"long admin name", with({{"admin_name", std::string(256, 'a')}}), "310",
         "admin_name must be between 1 and 255 characters"},
        {"blank admin email", with({{"admin_email", " "}}), "303", "admin_email is required"},
        {"bad admin email", with({{"admin_email", "ayu@kopi"}}), "310", "admin_email format is invalid"},
        {"password of blanks", with({{"admin_password", "      "}}), "303", "admin_password is required"},
        {"short password", with({{"admin_password", "abcde"}}), "310",
         "admin_password must be at least 6 characters"},
        {"blank outlet name", with({{"outlet_name", ""}}), "303", "outlet_name is required"},
        {"long outlet name", with({{"outlet_name", std::string(256, 'n')}}), "310",
         "outlet_name must be between 1 and 255 characters"},
        {"blank currency", with({{"outlet_currency", ""}}), "303", "outlet_currency is required"},
        {"two-letter currency", with({{"outlet_currency", "ID"}}), "310",
         "outlet_currency must be exactly 3 characters"},
        {"four-letter currency", with({{"outlet_currency", "IDRR"}}), "310",
         "outlet_currency must be exactly 3 characters"},
        {"first failure wins", with({{"plan_type", "gold"}, {"admin_password", "x"}}), "310", "invalid plan_type"},
    };
    for (const auto& tc : cases) {
        // The cases share the same expectations, so without the trace a failure would not tell
        // which body caused it.
        SCOPED_TRACE(tc.name);
        auto r = post("/api/v1/organizations", tc.body);
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.body, error_envelope(tc.code, "request", tc.cause));
    }
    // Counting once after the loop covers the whole table, since a row written by any case would
    // still be there.
    EXPECT_EQ(count("organizations"), 0);
    EXPECT_EQ(count("users"), 0);
    EXPECT_EQ(count("outlets"), 0);
}

// The wording of the parse error is left open here, unlike in the table above: the message only
// has to be present, while the code and entity are fixed.
TEST_F(OrganizationsSignUp, RefusesTextThatIsNotJson) {
    auto r = post("/api/v1/organizations", "{\"organization_name\":");
    EXPECT_EQ(r.status, 400);
    auto j = json::parse(r.body);
    EXPECT_EQ(j["errors"][0]["code"], "303");
    EXPECT_EQ(j["errors"][0]["entity"], "request");
    EXPECT_FALSE(j["errors"][0]["cause"].get<std::string>().empty());
    EXPECT_EQ(count("organizations"), 0);
}

// ---- sign-up success ----

TEST_F(OrganizationsSignUp, CreatesTheOrganizationItsAdministratorAndItsOutlet) {
    auto r = post("/api/v1/organizations", R"({
        "organization_name": "Kopi Nusantara", "organization_email": "hello@kopi.test",
        "organization_phone_number": "+6281234567", "plan_type": "premium",
        "admin_name": "Ayu", "admin_email": "ayu@kopi.test", "admin_password": "secret123",
        "outlet_name": "Kopi Sudirman", "outlet_address": "Jl. Sudirman 1 <A&B>",
        "outlet_timezone": "Asia/Jakarta", "outlet_currency": "idr"})");
    // Stops here on a refusal, because the queries below expect one row in each table; the body is
    // printed to show the cause.
    ASSERT_EQ(r.status, 200) << r.body;

    // The ids are read from the tables and then put into the expected reply, which proves that the
    // reply names the stored rows. Leaving out a WHERE clause works only while this sign-up is the
    // only one.
    const auto org = scalar("SELECT id FROM organizations");
    const auto user = scalar("SELECT id FROM users");
    const auto outlet = scalar("SELECT id FROM outlets");
    EXPECT_EQ(mask_times(r.body),
              success_envelope(
                  R"({"organization":{"id":")" + org +
                  R"(","name":"Kopi Nusantara","email":"hello@kopi.test","phone_number":"+6281234567","plan_type":"premium","created_at":"<time>","updated_at":"<time>"},)"
                  R"("admin_user":{"id":")" + user + R"(","organization_id":")" + org +
                  R"(","outlet_id":null,"name":"Ayu","email":"ayu@kopi.test","role":"admin","permissions":{},"is_active":true,"created_at":"<time>","updated_at":"<time>"},)"
                  R"("default_outlet":{"id":")" + outlet + R"(","organization_id":")" + org +
                  R"(","name":"Kopi Sudirman","address":"Jl. Sudirman 1 \u003cA\u0026B\u003e","phone_number":null,"business_type":"","currency":"idr","tax_rate":0,"is_active":true,"created_at":"<time>","updated_at":"<time>"}})"));

    EXPECT_EQ(scalar("SELECT concat_ws('|', name, email, phone_number, plan_type) FROM organizations"),
              "Kopi Nusantara|hello@kopi.test|+6281234567|premium");
    // concat_ws skips NULL arguments, so the missing outlet is turned into 'none' to keep its
    // place in the text. The administrator belongs to the organization but to no outlet.
    EXPECT_EQ(scalar("SELECT concat_ws('|', organization_id, coalesce(outlet_id::text, 'none'), name, email, role, "
                     "permissions::text, is_active) FROM users"),
              org + "|none|Ayu|ayu@kopi.test|admin|{}|t");
    // The hash is verified against the password instead of being compared with a fixed text, since
    // a salted hash differs from run to run.
    EXPECT_TRUE(util::CheckPassword(scalar("SELECT password_hash FROM users"), "secret123"));
    // The address is stored as it was sent, so the escaping seen above belongs to the reply only.
    // The currency keeps its lower case, and the tax rate that the reply shows as 0 has four
    // decimals in the column.
    EXPECT_EQ(scalar("SELECT concat_ws('|', organization_id, name, address, timezone, currency, tax_rate, is_active) "
                     "FROM outlets"),
              org + "|Kopi Sudirman|Jl. Sudirman 1 <A&B>|Asia/Jakarta|idr|0.0000|t");
}

// Fields left out are stored as NULL but not all answered alike: e-mail and phone number come back
// as null, the outlet's address as an empty string.
TEST_F(OrganizationsSignUp, LeavesOptionalFieldsEmptyWhenNotSent) {
    auto r = post("/api/v1/organizations", signup_body("Warung", "budi@warung.test"));
    ASSERT_EQ(r.status, 200) << r.body;
    auto j = json::parse(r.body);
    EXPECT_EQ(j["data"]["organization"]["email"], nullptr);
    EXPECT_EQ(j["data"]["organization"]["phone_number"], nullptr);
    EXPECT_EQ(j["data"]["default_outlet"]["address"], "");
    // IS NULL is asked for directly, because a NULL and an empty string are different results
    // here.
    EXPECT_EQ(scalar("SELECT concat_ws('|', email IS NULL, phone_number IS NULL) FROM organizations"), "t|t");
    EXPECT_EQ(scalar("SELECT concat_ws('|', address IS NULL, timezone IS NULL, currency) FROM outlets"),
              "t|t|IDR");
}

// ---- duplicates ----

TEST_F(OrganizationsSignUp, RefusesATakenEmailAndWritesNothing) {
    // This first sign-up takes both addresses that the cases try to reuse. It is asserted, since
    // without it there would be no conflict to test.
    ASSERT_EQ(post("/api/v1/organizations", signup_body("Kopi", "ayu@kopi.test", {{"organization_email", "hi@kopi.test"}}))
                  .status,
              200);
    struct Case {
        const char* name;
        std::string body;
        std::string cause;
    };
    // Each case collides on one address only. The first uses a new administrator e-mail, and the
    // second sends no organization e-mail, so each message can come from one conflict alone.
    const std::vector<Case> cases = {
        {"organization email", signup_body("Kopi 2", "other@kopi.test", {{"organization_email", "hi@kopi.test"}}),
         "organization with email hi@kopi.test already exists"},
        {"administrator email", signup_body("Kopi 3", "ayu@kopi.test"), "user with email ayu@kopi.test already exists"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        auto r = post("/api/v1/organizations", tc.body);
        EXPECT_EQ(r.status, 500);
        EXPECT_EQ(r.body, error_envelope("900", "organization_service", tc.cause));
        // The one row in each table belongs to the first sign-up. Counting inside the loop ties a
        // stray row to the case that wrote it.
        EXPECT_EQ(count("organizations"), 1);
        EXPECT_EQ(count("users"), 1);
        EXPECT_EQ(count("outlets"), 1);
    }
}

// Only e-mail addresses have to be unique; two organizations may share a name, and each gets its
// own id and outlet.
TEST_F(OrganizationsSignUp, AcceptsTheSameOrganizationNameForAnotherAdministrator) {
    EXPECT_EQ(post("/api/v1/organizations", signup_body("Kopi", "a@kopi.test")).status, 200);
    EXPECT_EQ(post("/api/v1/organizations", signup_body("Kopi", "b@kopi.test")).status, 200);
    EXPECT_EQ(scalar("SELECT count(DISTINCT id) FROM organizations WHERE name = 'Kopi'"), "2");
    EXPECT_EQ(count("outlets"), 2);
}

// ---- one unit of work ----

TEST_F(OrganizationsSignUp, AFailureAfterTheOrganizationInsertLeavesNoRow) {
    struct Case {
        const char* name;
        std::string body;
        // Only the start of the message, because what follows a failed insert is the database's
        // own text.
        std::string cause_prefix;
    };
    // The address has 250 + 10 = 260 characters.
    const std::string long_email = std::string(250, 'a') + "@kopi.test";   // passes the check, too long to store
    // All three bodies pass the request checks, which is why the answer is 500 and not 400, and
    // then fail at different steps of the work. The password has 73 bytes, one more than bcrypt
    // takes, and the time zone has 51 characters.
    const std::vector<Case> cases = {
        {"administrator insert fails", signup_body("Kopi", long_email, {{"organization_email", "hi@kopi.test"}}),
         "failed to create admin user: "},
        {"outlet insert fails", signup_body("Kopi", "ayu@kopi.test", {{"outlet_timezone", std::string(51, 'z')}}),
         "failed to create default outlet: "},
        {"password cannot be hashed", signup_body("Kopi", "ayu@kopi.test", {{"admin_password", std::string(73, 'p')}}),
         "failed to hash password: bcrypt: password length exceeds 72 bytes"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        auto r = post("/api/v1/organizations", tc.body);
        EXPECT_EQ(r.status, 500);
        auto j = json::parse(r.body);
        EXPECT_EQ(j["errors"][0]["code"], "900");
        EXPECT_EQ(j["errors"][0]["entity"], "organization_service");
        // rfind with start position 0 can match only at the beginning, so a result of 0 means that
        // the cause starts with the prefix; any other text gives npos.
        EXPECT_EQ(j["errors"][0]["cause"].get<std::string>().rfind(tc.cause_prefix, 0), 0u) << j["errors"][0]["cause"];
        // The organization has to be gone too, even though the step that failed was a later one.
        // This is checked after each case, so that a leftover row is not blamed on the next.
        EXPECT_EQ(count("organizations"), 0);
        EXPECT_EQ(count("users"), 0);
        EXPECT_EQ(count("outlets"), 0);
    }
    // Nothing half-written blocks the same sign-up done right.
    EXPECT_EQ(post("/api/v1/organizations", signup_body("Kopi", "ayu@kopi.test", {{"organization_email", "hi@kopi.test"}}))
                  .status,
              200);
}

// ---- administration routes ----

class OrganizationsAdmin : public TenancyApiTest {
protected:
    // The two organizations differ on purpose: the first has an e-mail but no phone number, the
    // second a phone number, no e-mail and the premium plan. Between them they cover both nullable
    // fields, and the plan filter has exactly one match.
    void SetUp() override {
        TenancyApiTest::SetUp();
        a_ = sign_up("Kopi Kenangan", "a@kopi.test", {{"organization_email", "hello@kopi.test"}});
        b_ = sign_up("Teh Manis", "b@teh.test", {{"plan_type", "premium"}, {"organization_phone_number", "+628111"}});
        super_ = superadmin_token();
    }

    // Builds the expected JSON from the row as it is now, so after an update it must be called
    // once the request is done. ordered_json keeps the keys in the order they are added, where
    // plain json would sort them by name and break the text comparison. The times are the
    // placeholders that mask_times leaves in a reply.
    std::string org_json(const Tenant& t) {
        auto row = sql("SELECT name, email, phone_number, plan_type FROM organizations WHERE id = $1",
                       db::Params().add(t.org_id));
        nlohmann::ordered_json j;
        j["id"] = t.org_id;
        j["name"] = row[0][0].c_str();
        j["email"] = row[0][1].is_null() ? json(nullptr) : json(row[0][1].c_str());
        // NULL has to be told apart from an empty phone number, which an update can store and
        // which is answered as "".
        j["phone_number"] = row[0][2].is_null() ? json(nullptr) : json(row[0][2].c_str());
        j["plan_type"] = row[0][3].c_str();
        j["created_at"] = "<time>";
        j["updated_at"] = "<time>";
        return j.dump();
    }

    // A snapshot for comparing a row before and after a request. It includes updated_at, so a
    // write that keeps every value but moves the time is noticed as well. NULL becomes '<null>',
    // since concat_ws would drop it and the text could no longer tell it from an empty string.
    std::string org_row(const Tenant& t) {
        return scalar("SELECT concat_ws('|', name, coalesce(email, '<null>'), coalesce(phone_number, '<null>'), "
                      "plan_type, updated_at) FROM organizations WHERE id = $1",
                      db::Params().add(t.org_id));
    }

    // The token of a_ also serves as that of an ordinary administrator, who may not use these
    // routes.
    Tenant a_, b_;
    std::string super_;
};

TEST_F(OrganizationsAdmin, ListsPagesAndFiltersEveryOrganization) {
    struct Case {
        const char* query;
        std::vector<std::string> names;
        // total counts the matches on all pages, and pages is total divided by limit, rounded up:
        // 2 rows at limit 1 give 2 pages, 1 row at limit 10 gives 1, and no rows give 0.
        int total, page, limit, pages;
    };
    // A page that is not a number falls back to page 1, unlike page=0, which is refused. A page
    // past the end is no error: page 3 of 2 gives an empty list and still reports the total of 2.
    const std::vector<Case> cases = {
        {"", {"Kopi Kenangan", "Teh Manis"}, 2, 1, 10, 1},
        {"?plan_type=premium", {"Teh Manis"}, 1, 1, 10, 1},
        {"?search=Kopi", {}, 0, 1, 10, 0},   // the whole name must match
        {"?search=Kopi%20Kenangan", {"Kopi Kenangan"}, 1, 1, 10, 1},
        {"?page=abc&limit=1", {"Kopi Kenangan"}, 2, 1, 1, 2},
        {"?page=2&limit=1", {"Teh Manis"}, 2, 2, 1, 2},
        {"?page=3&limit=1", {}, 2, 3, 1, 2},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.query);
        auto r = get(std::string("/api/v1/organizations") + tc.query, super_);
        ASSERT_EQ(r.status, 200) << r.body;
        auto d = json::parse(r.body)["data"];
        std::vector<std::string> names;
        for (const auto& o : d["organizations"]) names.push_back(o["name"]);
        // The order within a page is left open by sorting. The one-row pages still fix that the
        // first organization signed up comes before the second.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, tc.names);
        EXPECT_EQ(d["total_count"], tc.total);
        EXPECT_EQ(d["page"], tc.page);
        EXPECT_EQ(d["limit"], tc.limit);
        EXPECT_EQ(d["total_pages"], tc.pages);
    }

    // The loop looks at single parsed fields, so the exact text of a list reply is checked once
    // here, with a row whose e-mail is null.
    auto r = get("/api/v1/organizations?plan_type=premium", super_);
    EXPECT_EQ(mask_times(r.body),
              success_envelope(R"({"organizations":[)" + org_json(b_) +
                               R"(],"total_count":1,"page":1,"limit":10,"total_pages":1})"));
}

TEST_F(OrganizationsAdmin, ListRefusesBadPagingAndPlans) {
    struct Case {
        const char* query;
        const char* cause;
    };
    // 0 and 101 are the nearest values outside the allowed limits.
    const std::vector<Case> cases = {
        {"?limit=0", "limit must be between 1 and 100"},
        {"?limit=101", "limit must be between 1 and 100"},
        {"?page=0", "page must be at least 1"},
        {"?page=-2", "page must be at least 1"},
        {"?plan_type=gold", "invalid plan_type"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.query);
        auto r = get(std::string("/api/v1/organizations") + tc.query, super_);
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.body, error_envelope("310", "request", tc.cause));
    }
}

TEST_F(OrganizationsAdmin, AnEmptyTableHasNoPages) {
    // The users stay behind, and the superadmin's token still works without any organization.
    sql("DELETE FROM organizations");
    auto r = get("/api/v1/organizations", super_);
    EXPECT_EQ(r.status, 200);
    // The list must be [] and not null, and the page stays 1 although there are no pages.
    EXPECT_EQ(r.body, success_envelope(R"({"organizations":[],"total_count":0,"page":1,"limit":10,"total_pages":0})"));
}

TEST_F(OrganizationsAdmin, ReadsOneOrganization) {
    auto r = get("/api/v1/organizations/" + b_.org_id, super_);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(mask_times(r.body), success_envelope(org_json(b_)));
}

TEST_F(OrganizationsAdmin, UnknownAndMalformedIdsOnEveryByIdRoute) {
    // A well-formed id that belongs to no row, so it passes the format check and fails in the
    // lookup, with 500 as the status.
    const std::string missing = "/api/v1/organizations/7d3f8a52-5b1e-4c55-9a0e-2f6a1c9b8e11";
    const std::string malformed = "/api/v1/organizations/not-a-uuid";
    const std::string not_found = error_envelope("900", "organization_service", "organization not found: record not found");
    const std::string bad_id = error_envelope("310", "request", "Invalid organization ID");
    // A valid change, so that the PUT rows are refused for the id and not for the body.
    const std::string change = R"({"name":"X"})";
    const std::vector<Refusal> rows = {
        {"GET", missing, "", 500, not_found},         {"PUT", missing, change, 500, not_found},
        {"DELETE", missing, "", 500, not_found},      {"GET", malformed, "", 400, bad_id},
        {"PUT", malformed, change, 400, bad_id},      {"DELETE", malformed, "", 400, bad_id},
    };
    expect_refusals(rows, super_);
    // Both organizations must survive the DELETE rows.
    EXPECT_EQ(count("organizations"), 2);
}

// Here a blank value gives 310, where sign-up answers 303 for a blank required field, and all
// bodies that do not decode share one message. A null counts as a field not sent, so a body of
// nulls is refused just like {}. An empty phone number is missing from the table because it is
// accepted.
TEST_F(OrganizationsAdmin, UpdateRefusesBadBodiesAndChangesNothing) {
    struct Case {
        const char* name;
        std::string body;
        const char* code;
        std::string cause;
    };
    const std::vector<Case> cases = {
        {"empty body", "", "303", "Invalid request body"},
        {"not JSON", "{name", "303", "Invalid request body"},
        {"wrong type", R"({"name":5})", "303", "Invalid request body"},
        {"no field", "{}", "303", "at least one field must be provided for update"},
        {"only nulls", R"({"name":null,"email":null,"phone_number":null,"plan_type":null})", "303",
         "at least one field must be provided for update"},
        {"blank name", R"({"name":"  "})", "310", "name cannot be empty"},
        {"long name", json({{"name", std::string(256, 'n')}}).dump(), "310", "name must be between 1 and 255 characters"},
        {"blank email", R"({"email":""})", "310", "email cannot be empty"},
        {"bad email", R"({"email":"nope"})", "310", "email format is invalid"},
        {"bad phone", R"({"phone_number":"12ab"})", "310", "phone_number format is invalid"},
        {"blank plan", R"({"plan_type":""})", "310", "plan_type cannot be empty"},
        {"unknown plan", R"({"plan_type":"gold"})", "310", "invalid plan_type"},
    };
    const auto before = org_row(a_);
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        auto r = put("/api/v1/organizations/" + a_.org_id, tc.body, super_);
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.body, error_envelope(tc.code, "request", tc.cause));
    }
    EXPECT_EQ(org_row(a_), before);
}

TEST_F(OrganizationsAdmin, UpdateChangesTheGivenFields) {
    auto r = put("/api/v1/organizations/" + a_.org_id, R"({"name":"Kopi Baru","phone_number":"","plan_type":"enterprise"})",
                 super_);
    ASSERT_EQ(r.status, 200) << r.body;
    // An empty phone number is stored as sent; the e-mail stays.
    EXPECT_EQ(scalar("SELECT concat_ws('|', name, email, phone_number = '', plan_type) FROM organizations WHERE id = $1",
                     db::Params().add(a_.org_id)),
              "Kopi Baru|hello@kopi.test|t|enterprise");
    // The row is read again after the update, so this compares the reply with what was really
    // stored.
    EXPECT_EQ(mask_times(r.body), success_envelope(org_json(a_)));

    // Keeping its own e-mail is no conflict.
    EXPECT_EQ(put("/api/v1/organizations/" + a_.org_id, R"({"email":"hello@kopi.test"})", super_).status, 200);
}

TEST_F(OrganizationsAdmin, UpdateRefusesAnotherOrganizationsEmail) {
    // The second organization asks for the e-mail of the first; its row has to stay the same down
    // to updated_at.
    const auto before = org_row(b_);
    auto r = put("/api/v1/organizations/" + b_.org_id, R"({"email":"hello@kopi.test"})", super_);
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, error_envelope("900", "organization_service", "organization with email hello@kopi.test already exists"));
    EXPECT_EQ(org_row(b_), before);
}

TEST_F(OrganizationsAdmin, DeleteRemovesTheOrganizationRowOnly) {
    auto r = del("/api/v1/organizations/" + a_.org_id, super_);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, success_envelope(R"({"message":"Organization deleted successfully"})"));
    EXPECT_EQ(scalar("SELECT count(*) FROM organizations WHERE id = $1", db::Params().add(a_.org_id)), "0");
    // The administrator and the outlet keep pointing to the deleted organization's id; the delete
    // does not cascade to them.
    EXPECT_EQ(scalar("SELECT count(*) FROM users WHERE organization_id = $1", db::Params().add(a_.org_id)), "1");
    EXPECT_EQ(scalar("SELECT count(*) FROM outlets WHERE organization_id = $1", db::Params().add(a_.org_id)), "1");
    EXPECT_EQ(count("organizations"), 1);
}

TEST_F(OrganizationsAdmin, OnlyASuperadminReachesTheAdministrationRoutes) {
    struct Case {
        const char* method;
        std::string path;
        std::string body;
    };
    // The paths include the caller's own organization, since being its administrator is not enough
    // to read, change or delete it here.
    const std::vector<Case> cases = {
        {"GET", "/api/v1/organizations", ""},
        {"GET", "/api/v1/organizations/" + b_.org_id, ""},
        {"PUT", "/api/v1/organizations/" + b_.org_id, R"({"name":"Taken"})"},
        {"PUT", "/api/v1/organizations/" + a_.org_id, R"({"name":"Taken"})"},
        {"DELETE", "/api/v1/organizations/" + b_.org_id, ""},
        {"DELETE", "/api/v1/organizations/" + a_.org_id, ""},
    };
    const auto before_a = org_row(a_);
    const auto before_b = org_row(b_);
    for (const auto& tc : cases) {
        SCOPED_TRACE(std::string(tc.method) + " " + tc.path);
        // A valid token without the superadmin role gives 403, and no token at all gives 401.
        EXPECT_EQ(call(tc.method, tc.path, tc.body, a_.token).status, 403);
        EXPECT_EQ(call(tc.method, tc.path, tc.body, "").status, 401);
    }
    EXPECT_EQ(org_row(a_), before_a);
    EXPECT_EQ(org_row(b_), before_b);
}

}  // namespace
}  // namespace pos::apitest
