// User administration: create, list, read, change, delete, activate,
// deactivate, select-outlet and password change, always within the caller's organization.
#include <sstream>
#include <string>

#include "internal/logger/logger.hpp"
#include "tests/api/auth_helpers.hpp"

namespace pos::apitest {
namespace {

// Exercises the user routes over HTTP and checks each outcome against the exact reply text and the
// users table. Two organizations are made afresh for every test: t, whose admin sends most of the
// requests, and other, whose users and outlets must behave as if they did not exist. Expected
// failures come from two builders, one for refused input with code 400 and one for errors with
// code 500. Tests that expect refusals compare a row, hash or count from before the requests with
// one from after them. A derived fixture at the end raises the log level to check one log line.
class UsersApi : public AuthApiTest {
protected:
    void SetUp() override {
        // GoogleTest calls only the most derived SetUp, so the base version has to be called here,
        // before the tenants are made.
        AuthApiTest::SetUp();
        t = make_tenant();
        other = make_tenant("Other Org");
    }

    // The text is pasted into the JSON as it stands, so it must not contain quotes or backslashes
    // that need escaping.
    static std::string checkFailure(const std::string& text, const std::string& code) {
        return R"({"error":")" + text + R"(","message":"","details":{"entity":"user_validator","error_code":")" + code +
               R"("},"code":400})";
    }
    // Unlike the 400 form, this body has no details object, so a test that picks the wrong builder
    // fails even when the message is right.
    static std::string serviceFailure(const std::string& text) {
        return R"({"error":")" + text + R"(","message":"","code":500})";
    }
    // Reads only u.id, so a TestUser with nothing else filled in will do. A tail must bring its
    // own leading slash.
    static std::string path(const TestUser& u, const std::string& tail = "") {
        return "/api/v1/users/" + util::to_string(u.id) + tail;
    }
    // The condition becomes part of the SQL text, so values belong in params as $1 and up. The
    // result is text: compare it with "0", not 0.
    std::string count(const std::string& where, const db::Params& params = {}) {
        return scalar("SELECT count(*) FROM users WHERE " + where, params);
    }

    TestTenant t, other;
};

TEST_F(UsersApi, CreateStoresTheUserInTheCallersOrganization) {
    // The body names the other organization, which must be ignored. The name holds "<" and ">" and
    // the permission keys are out of order, to pin down how the reply writes both.
    auto r = post("/api/v1/users",
                  R"({"organization_id":")" + util::to_string(other.organization_id) + R"(","outlet_id":")" +
                      util::to_string(t.outlet_id) +
                      R"(","name":"Cash <1>","email":"new.cashier@example.com","password":"secret","role":"cashier","permissions":{"z":1,"a":{"y":true,"b":null}}})",
                  t.admin.token);
    ASSERT_EQ(r.status, 201) << r.body;
    auto row = sql("SELECT id, organization_id, outlet_id, password_hash, permissions::text, is_active FROM users WHERE email = $1",
                   db::Params().add("new.cashier@example.com"));
    // Must hold before row[0] is read below.
    ASSERT_EQ(row.size(), 1u);
    // Filled with the expected values by hand. Only the id is taken from the database, since the
    // server chooses it.
    TestUser created;
    created.id = *util::parse_uuid(row[0][0].c_str());
    created.organization_id = t.organization_id;
    created.outlet_id = t.outlet_id;
    created.name = "Cash \\u003c1\\u003e";
    created.email = "new.cashier@example.com";
    created.role = "cashier";
    // The permission keys come back sorted at both levels: z, a with y, b was sent, and a with b,
    // y, then z is returned.
    EXPECT_EQ(MaskVolatile(r.body), UserJson(created, true, R"({"a":{"b":null,"y":true},"z":1})"));
    EXPECT_EQ(row[0][1].c_str(), util::to_string(t.organization_id));
    // bcrypt salts every hash, so the stored value cannot be compared with a fixed string and is
    // verified against the password instead.
    EXPECT_TRUE(util::CheckPassword(row[0][3].c_str(), "secret"));
    // The first seven characters of a bcrypt hash give its variant and cost, here 2a and 10. A
    // change of cost fails this line.
    EXPECT_EQ(std::string(row[0][3].c_str()).substr(0, 7), "$2a$10$");
    EXPECT_EQ(std::string(row[0][5].c_str()), "t");
    // Searches the whole body, so a field called password_hash would be caught as well.
    EXPECT_EQ(r.body.find("password"), std::string::npos);

    // Created and read back alike; an empty name and no permissions are stored as they are.
    auto get1 = get("/api/v1/users/" + util::to_string(created.id), t.admin.token);
    // Compared without masking, so the create reply must already carry the stored timestamps in
    // the form a later read gives.
    EXPECT_EQ(get1.body, r.body);
    auto bare = post("/api/v1/users", R"({"email":"bare@example.com","password":"secret","role":"waiter"})", t.admin.token);
    EXPECT_EQ(bare.status, 201) << bare.body;
    // Joins name, permissions and the outlet's null flag. The empty name gives nothing before the
    // first bar, hence "|{}|true".
    EXPECT_EQ(scalar("SELECT name || '|' || permissions::text || '|' || (outlet_id IS NULL)::text FROM users WHERE email = 'bare@example.com'"),
              "|{}|true");
}

TEST_F(UsersApi, CreateRefusals) {
    make_user(t.organization_id, "waiter");
    const std::string taken = t.admin.email;
    const std::string foreignOutlet = util::to_string(other.outlet_id);
    // bcrypt takes at most 72 bytes, so 73 is the shortest password that must fail.
    const std::string long73(73, 'p');
    // Apart from the undecodable ones, each body has a single defect, so the reply shows which
    // check fired. Missing values give code 303 and unacceptable ones 310, both with status 400. A
    // taken e-mail, an unknown outlet or a failed hash gives 500. A foreign outlet reads the same
    // as one that does not exist.
    struct Case {
        std::string name, body;
        long status;
        std::string reply;
    } cases[] = {
        {"empty body", "", 400, checkFailure("Invalid request body", "303")},
        {"role of wrong type", R"({"email":"a@b.co","password":"secret","role":1})", 400, checkFailure("Invalid request body", "303")},
        {"outlet not a UUID", R"({"outlet_id":"x","email":"a@b.co","password":"secret","role":"waiter"})", 400,
         checkFailure("Invalid request body", "303")},
        {"blank email", R"({"email":" ","password":"secret","role":"waiter"})", 400, checkFailure("email is required", "303")},
        {"bad email", R"({"email":"a@b","password":"secret","role":"waiter"})", 400, checkFailure("email format is invalid", "310")},
        {"no password", R"({"email":"a@b.co","role":"waiter"})", 400, checkFailure("password is required", "303")},
        {"short password", R"({"email":"a@b.co","password":"12345","role":"waiter"})", 400,
         checkFailure("password must be at least 6 characters", "310")},
        {"no role", R"({"email":"a@b.co","password":"secret"})", 400, checkFailure("role is required", "303")},
        {"superadmin", R"({"email":"a@b.co","password":"secret","role":"superadmin"})", 400, checkFailure("invalid user role", "310")},
        {"duplicate email", R"({"email":")" + taken + R"(","password":"secret","role":"waiter"})", 500,
         serviceFailure("user with email " + taken + " already exists")},
        {"outlet of another organization", R"({"outlet_id":")" + foreignOutlet + R"(","email":"a@b.co","password":"secret","role":"waiter"})",
         500, serviceFailure("outlet not found: record not found")},
        {"unknown outlet", R"({"outlet_id":")" + util::to_string(util::new_uuid()) + R"(","email":"a@b.co","password":"secret","role":"waiter"})",
         500, serviceFailure("outlet not found: record not found")},
        {"password over 72 bytes", R"({"email":"a@b.co","password":")" + long73 + R"(","role":"waiter"})", 500,
         serviceFailure("failed to hash password: bcrypt: password length exceeds 72 bytes")},
    };
    // Counts the users of all organizations, so a row stored under the wrong one would be noticed
    // too.
    const std::string before = count("true");
    for (const auto& c : cases) {
        auto r = post("/api/v1/users", c.body, t.admin.token);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.body, c.reply) << c.name;
    }
    EXPECT_EQ(count("true"), before);
}

TEST_F(UsersApi, ListWorksInTheCallersOrganization) {
    // The three users differ in role, outlet and active flag, so each filter below picks a
    // different set: c1 has the outlet, c2 has none, and w is inactive.
    auto c1 = make_user(t.organization_id, "cashier", t.outlet_id);
    auto c2 = make_user(t.organization_id, "cashier");
    auto w = make_user(t.organization_id, "waiter", t.outlet_id, false);
    // Matches role=cashier but belongs to the other organization, so the cashier total must stay
    // at 2.
    make_user(other.organization_id, "cashier");
    // A stable order for the page checks.
    auto ids = [&](const Reply& r) {
        std::vector<std::string> out;
        const auto body = nlohmann::json::parse(r.body);
        for (const auto& u : body["data"]["users"]) out.push_back(u["id"]);
        std::sort(out.begin(), out.end());
        return out;
    };
    // The ids are random, so the expected list is sorted the same way as the reply's. This checks
    // who is listed, not in what order.
    auto sorted = [](std::vector<std::string> v) { std::sort(v.begin(), v.end()); return v; };
    // ordered_json keeps the keys as the server sent them. Plain json would sort them, and the
    // comparison with the literal text would fail.
    auto pagination = [](const Reply& r) { return nlohmann::ordered_json::parse(r.body)["data"]["pagination"].dump(); };

    auto cashiers = get("/api/v1/users?role=cashier", t.admin.token);
    ASSERT_EQ(cashiers.status, 200) << cashiers.body;
    EXPECT_EQ(ids(cashiers), sorted({util::to_string(c1.id), util::to_string(c2.id)}));
    EXPECT_EQ(pagination(cashiers), R"({"total_count":2,"page":1,"limit":10,"total_pages":1})");
    // rfind with position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(MaskVolatile(cashiers.body).rfind(R"({"success":true,"data":{"users":[)", 0), 0u);
    // The expected ending is 16 characters long, so changing the text means changing that number
    // as well.
    EXPECT_EQ(cashiers.body.substr(cashiers.body.size() - 16), R"(},"errors":null})");

    // Filter values that cannot be read are ignored: is_active=yes still lists the inactive user,
    // outlet_id=nonsense leaves only the role filter, and limit=abc falls back to 10. is_active=1
    // does count as true. An empty result still reports one page, and a page past the end is
    // reported as asked.
    struct Case {
        std::string query;
        std::vector<std::string> ids;
        std::string pagination;
    } cases[] = {
        {"", {util::to_string(t.admin.id), util::to_string(c1.id), util::to_string(c2.id), util::to_string(w.id)},
         R"({"total_count":4,"page":1,"limit":10,"total_pages":1})"},
        {"?is_active=yes", {util::to_string(t.admin.id), util::to_string(c1.id), util::to_string(c2.id), util::to_string(w.id)},
         R"({"total_count":4,"page":1,"limit":10,"total_pages":1})"},
        {"?is_active=false", {util::to_string(w.id)}, R"({"total_count":1,"page":1,"limit":10,"total_pages":1})"},
        {"?outlet_id=" + util::to_string(t.outlet_id) + "&is_active=1",
         {util::to_string(t.admin.id), util::to_string(c1.id)}, R"({"total_count":2,"page":1,"limit":10,"total_pages":1})"},
        {"?outlet_id=nonsense&role=waiter", {util::to_string(w.id)}, R"({"total_count":1,"page":1,"limit":10,"total_pages":1})"},
        {"?role=manager", {}, R"({"total_count":0,"page":1,"limit":10,"total_pages":1})"},
        {"?limit=3&page=9", {}, R"({"total_count":4,"page":9,"limit":3,"total_pages":2})"},
        {"?limit=abc", {util::to_string(t.admin.id), util::to_string(c1.id), util::to_string(c2.id), util::to_string(w.id)},
         R"({"total_count":4,"page":1,"limit":10,"total_pages":1})"},
        // Another organization named in the header changes nothing.
    };
    for (const auto& c : cases) {
        auto r = get("/api/v1/users" + c.query, t.admin.token,
                     {{"x_organization_id", util::to_string(other.organization_id)}});
        ASSERT_EQ(r.status, 200) << c.query << r.body;
        EXPECT_EQ(ids(r), sorted(c.ids)) << c.query;
        EXPECT_EQ(pagination(r), c.pagination) << c.query;
    }
    auto page1 = get("/api/v1/users?limit=3", t.admin.token);
    auto page2 = get("/api/v1/users?limit=3&page=2", t.admin.token);
    // Four users at three a page split into 3 and 1.
    EXPECT_EQ(ids(page1).size(), 3u);
    EXPECT_EQ(ids(page2).size(), 1u);

    // A number out of range is refused, whereas the unreadable limit=abc above falls back to the
    // default. The highest limit allowed is 100.
    struct Bad {
        std::string query, reply;
    } bad[] = {
        {"?page=0", checkFailure("page must be greater than 0", "310")},
        {"?limit=0", checkFailure("limit must be greater than 0", "310")},
        {"?limit=101", checkFailure("limit cannot exceed 100", "310")},
        {"?role=superadmin", checkFailure("invalid user role filter", "310")},
    };
    for (const auto& b : bad) {
        auto r = get("/api/v1/users" + b.query, t.admin.token);
        EXPECT_EQ(r.status, 400) << b.query;
        EXPECT_EQ(r.body, b.reply) << b.query;
    }
}

TEST_F(UsersApi, ByIdRoutesTreatAnotherOrganizationsUserAsMissing) {
    auto theirs = make_user(other.organization_id, "cashier", other.outlet_id);
    // Only the id is set, because path() reads nothing else.
    TestUser missing;
    missing.id = util::new_uuid();
    const std::string notFound = serviceFailure("user not found: record not found");
    // The bodies are valid, and the password case gives the current password that made users start
    // with, so nothing but the target user can cause the refusal.
    struct Case {
        const char* method;
        std::string tail, body;
    } routes[] = {
        {"GET", "", ""},
        {"PUT", "", R"({"name":"taken over"})"},
        {"DELETE", "", ""},
        {"PUT", "/activate", ""},
        {"PUT", "/deactivate", ""},
        {"PUT", "/password", R"({"current_password":"password123","new_password":"password456"})"},
    };
    // Another organization's user and one that exists nowhere; path ids that
    // are not UUIDs, or all zeros.
    std::vector<Refusal> rows;
    // Adds four rows for each of the six routes, 24 in all: a foreign user, an unknown one, a
    // malformed id and an all-zero id.
    for (const auto& route : routes) {
        for (const auto* target : {&theirs, &missing}) {
            // Both targets expect the identical reply, so a caller cannot learn that the foreign
            // user exists.
            rows.push_back({route.method, path(*target, route.tail), route.body, 500, notFound});
        }
        rows.push_back({route.method, "/api/v1/users/abc" + route.tail, route.body, 400,
                        checkFailure("Invalid user ID", "310")});
        // An all-zero UUID parses, but it counts as no id at all, which is why the message differs
        // from the one for "abc".
        rows.push_back({route.method, "/api/v1/users/00000000-0000-0000-0000-000000000000" + route.tail, route.body,
                        400, checkFailure("user_id is required", "303")});
    }
    // row_to_json takes in every column, including the password hash and the active flag, so a
    // change made by any of the routes would show.
    const auto rowBefore = scalar("SELECT row_to_json(u)::text FROM users u WHERE id = $1", db::Params().add(theirs.id));
    expect_refusals(rows, t.admin.token);
    EXPECT_EQ(scalar("SELECT row_to_json(u)::text FROM users u WHERE id = $1", db::Params().add(theirs.id)), rowBefore);
}

TEST_F(UsersApi, GetAndUpdate) {
    auto u = make_user(t.organization_id, "cashier", t.outlet_id);
    auto r = get(path(u), t.admin.token);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(MaskVolatile(r.body), UserJson(u));

    // Only the given fields change; permissions are replaced whole.
    sql("UPDATE users SET permissions = '{\"old\":true}' WHERE id = $1", db::Params().add(u.id));
    r = put(path(u), R"({"name":"Renamed"})", t.admin.token);
    // From here on u mirrors what the server should hold. Each accepted change has to be copied
    // into it, or the later comparisons fail.
    u.name = "Renamed";
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(MaskVolatile(r.body), UserJson(u, true, R"({"old":true})"));
    // A null name counts as not given, so "Renamed" stays. The old permission key disappears
    // because the object is replaced, not merged.
    r = put(path(u), R"({"permissions":{"refund":true},"name":null})", t.admin.token);
    EXPECT_EQ(MaskVolatile(r.body), UserJson(u, true, R"({"refund":true})"));
    auto outlet2 = make_outlet(t.organization_id, "Second");
    // Changes four fields in one request, among them the active flag, so the expected record below
    // is built with false.
    r = put(path(u), R"({"email":"moved@example.com","role":"manager","outlet_id":")" + util::to_string(outlet2) +
                         R"(","is_active":false})", t.admin.token);
    u.email = "moved@example.com";
    u.role = "manager";
    u.outlet_id = outlet2;
    EXPECT_EQ(MaskVolatile(r.body), UserJson(u, false, R"({"refund":true})"));
    EXPECT_EQ(scalar("SELECT email || role || outlet_id::text || is_active::text FROM users WHERE id = $1", db::Params().add(u.id)),
              "moved@example.commanager" + util::to_string(outlet2) + "false");
    EXPECT_EQ(scalar("SELECT (updated_at > created_at)::text FROM users WHERE id = $1", db::Params().add(u.id)), "true");
    EXPECT_EQ(get(path(u), t.admin.token).body, r.body);

    // Taken after the accepted updates, so the comparison behind the loop isolates the refused
    // ones.
    const auto before = scalar("SELECT row_to_json(u)::text FROM users u WHERE id = $1", db::Params().add(u.id));
    // A body holding only nulls is treated like "{}", since null means not given. A blank value,
    // in contrast, was given and is refused as empty with code 310, where create reports a blank
    // e-mail as missing with 303.
    struct Case {
        std::string name, body;
        long status;
        std::string reply;
    } cases[] = {
        {"nothing given", "{}", 400, checkFailure("at least one field must be provided for update", "303")},
        {"only nulls", R"({"name":null,"permissions":null})", 400, checkFailure("at least one field must be provided for update", "303")},
        {"not JSON", "name=x", 400, checkFailure("Invalid request body", "303")},
        {"blank email", R"({"email":" "})", 400, checkFailure("email cannot be empty", "310")},
        {"bad email", R"({"email":"x@y"})", 400, checkFailure("email format is invalid", "310")},
        {"blank role", R"({"role":""})", 400, checkFailure("role cannot be empty", "310")},
        {"superadmin role", R"({"role":"superadmin"})", 400, checkFailure("invalid user role", "310")},
        {"e-mail of another user", R"({"email":")" + t.admin.email + R"("})", 500,
         serviceFailure("user with email " + t.admin.email + " already exists")},
        {"outlet of another organization", R"({"outlet_id":")" + util::to_string(other.outlet_id) + R"("})", 500,
         serviceFailure("outlet not found: record not found")},
    };
    for (const auto& c : cases) {
        auto res = put(path(u), c.body, t.admin.token);
        EXPECT_EQ(res.status, c.status) << c.name;
        EXPECT_EQ(res.body, c.reply) << c.name;
    }
    EXPECT_EQ(scalar("SELECT row_to_json(u)::text FROM users u WHERE id = $1", db::Params().add(u.id)), before);
    // The user's own current e-mail is no conflict.
    EXPECT_EQ(put(path(u), R"({"email":"moved@example.com"})", t.admin.token).status, 200);
}

TEST_F(UsersApi, DeleteActivateDeactivate) {
    auto u = make_user(t.organization_id, "cashier", t.outlet_id);
    auto r = put(path(u, "/deactivate"), "", t.admin.token);
    EXPECT_EQ(r.status, 200);
    // These routes answer with a bare message object, without the success and data wrapper that
    // the list uses.
    EXPECT_EQ(r.body, R"({"message":"User deactivated successfully"})");
    EXPECT_EQ(scalar("SELECT is_active::text FROM users WHERE id = $1", db::Params().add(u.id)), "false");
    // Its token stops working at once.
    EXPECT_EQ(put(path(u, "/password"), R"({"current_password":"password123","new_password":"password456"})", u.token).status, 401);

    r = put(path(u, "/activate"), "", t.admin.token);
    EXPECT_EQ(r.body, R"({"message":"User activated successfully"})");
    EXPECT_EQ(scalar("SELECT is_active::text FROM users WHERE id = $1", db::Params().add(u.id)), "true");

    r = del(path(u), t.admin.token);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, R"({"message":"User deleted successfully"})");
    // The row is really gone, not just marked, so the second delete below fails as for an unknown
    // user.
    EXPECT_EQ(count("id = $1", db::Params().add(u.id)), "0");
    r = del(path(u), t.admin.token);
    EXPECT_EQ(r.body, serviceFailure("user not found: record not found"));
}

TEST_F(UsersApi, ChangePassword) {
    auto waiter = make_user(t.organization_id, "waiter", t.outlet_id);
    const std::string long73(73, 'n');
    // A new password needs 8 characters here, while create accepts 6, so "1234567" is one short.
    // Two spaces count as missing. An equal new password is refused with 400, but a wrong current
    // password gives 500. The over-long case has the right current password, so it gets as far as
    // hashing.
    struct Case {
        std::string name, body;
        long status;
        std::string reply;
    } cases[] = {
        {"empty body", "", 400, checkFailure("Invalid request body", "303")},
        {"no current", R"({"new_password":"password456"})", 400, checkFailure("current_password is required", "303")},
        {"no new", R"({"current_password":"password123","new_password":"  "})", 400, checkFailure("new_password is required", "303")},
        {"seven characters", R"({"current_password":"password123","new_password":"1234567"})", 400,
         checkFailure("new_password must be at least 8 characters", "310")},
        {"same", R"({"current_password":"password123","new_password":"password123"})", 400,
         checkFailure("new password must be different from current password", "310")},
        {"wrong current", R"({"current_password":"password000","new_password":"password456"})", 500,
         serviceFailure("current password is incorrect")},
        {"new over 72 bytes", R"({"current_password":"password123","new_password":")" + long73 + R"("})", 500,
         serviceFailure("failed to hash new password: bcrypt: password length exceeds 72 bytes")},
    };
    // bcrypt uses a fresh salt each time, so even storing the same password again would change
    // this text.
    const auto hashBefore = scalar("SELECT password_hash FROM users WHERE id = $1", db::Params().add(waiter.id));
    for (const auto& c : cases) {
        auto r = put(path(waiter, "/password"), c.body, waiter.token);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.body, c.reply) << c.name;
    }
    EXPECT_EQ(scalar("SELECT password_hash FROM users WHERE id = $1", db::Params().add(waiter.id)), hashBefore);

    // A waiter passes the token guard here (no role guard) and may change any
    // password of the organization whose current password it knows.
    auto r = put(path(waiter, "/password"), R"({"current_password":"password123","new_password":"password456"})", waiter.token);
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.body, R"({"message":"Password changed successfully"})");
    EXPECT_TRUE(util::CheckPassword(scalar("SELECT password_hash FROM users WHERE id = $1", db::Params().add(waiter.id)), "password456"));
    // Goes through the login itself, which shows that the new hash works there and not only in the
    // direct check above.
    EXPECT_FALSE(login(waiter.email, "password456").empty());
    // Uses the waiter's token from before its own password change, so that token must still be
    // valid. The target is the admin, who still has the starting password.
    r = put(path(t.admin, "/password"), R"({"current_password":"password123","new_password":"password789"})", waiter.token);
    EXPECT_EQ(r.status, 200) << r.body;
}

TEST_F(UsersApi, SelectOutlet) {
    // Made without an outlet, so the outlet checked below can only come from this route.
    auto manager = make_user(t.organization_id, "manager");
    auto outlet2 = make_outlet(t.organization_id, "Second");
    // The path holds no user id: the user who changes is the owner of the token.
    auto r = post("/api/v1/users/select-outlet", R"({"outlet_id":")" + util::to_string(outlet2) + R"("})", manager.token);
    ASSERT_EQ(r.status, 200) << r.body;
    manager.outlet_id = outlet2;
    EXPECT_EQ(MaskVolatile(r.body), UserJson(manager));
    EXPECT_EQ(scalar("SELECT outlet_id::text FROM users WHERE id = $1", db::Params().add(manager.id)), util::to_string(outlet2));

    // An outlet of another organization gets the same reply as an unknown one. A missing outlet_id
    // is refused earlier, with 400.
    struct Case {
        std::string name, body;
        long status;
        std::string reply;
    } cases[] = {
        {"no outlet", "{}", 400, checkFailure("outlet_id is required", "303")},
        {"not JSON", "x", 400, checkFailure("Invalid request body", "303")},
        {"another organization's outlet", R"({"outlet_id":")" + util::to_string(other.outlet_id) + R"("})", 500,
         serviceFailure("outlet not found: record not found")},
        {"unknown outlet", R"({"outlet_id":")" + util::to_string(util::new_uuid()) + R"("})", 500,
         serviceFailure("outlet not found: record not found")},
    };
    for (const auto& c : cases) {
        auto res = post("/api/v1/users/select-outlet", c.body, manager.token);
        EXPECT_EQ(res.status, c.status) << c.name;
        EXPECT_EQ(res.body, c.reply) << c.name;
    }
    // Still the outlet from the successful request, so none of the refused ones cleared or
    // replaced it.
    EXPECT_EQ(scalar("SELECT outlet_id::text FROM users WHERE id = $1", db::Params().add(manager.id)), util::to_string(outlet2));
}

TEST_F(UsersApi, NullPermissionsReadAsEmptyObject) {
    auto u = make_user(t.organization_id, "cashier");
    // Create stores {} when no permissions are given, so a NULL column has to be set up with
    // direct SQL.
    sql("UPDATE users SET permissions = NULL WHERE id = $1", db::Params().add(u.id));
    auto r = get(path(u), t.admin.token);
    EXPECT_EQ(MaskVolatile(r.body), UserJson(u));
}

// The success lines print the reply record with its field names, values in
// their default text form (numbers of the permissions as float64, null as <nil>).
class UsersApiLog : public UsersApi {
protected:
    // The success line is looked for at info level. Setting it in a separate fixture leaves the
    // other user tests with their own configuration.
    void ConfigureTest(config::Config& cfg) override { cfg.log.LogLevel = "info"; }
};

TEST_F(UsersApiLog, SuccessLinePrintsTheRecord) {
    std::ostringstream out;
    logger::SetOutputForTest(&out);
    // The permissions hold one value of each JSON kind, in unsorted key order, so that the printed
    // form of all of them is checked at once.
    auto r = post("/api/v1/users",
                  R"({"name":"Log Me","email":"log.me@example.com","password":"secret","role":"waiter",)"
                  R"("permissions":{"n":1000000,"f":1.5,"i":7,"l":[1,"a",null,true],"z":null,"o":{}}})",
                  t.admin.token);
    // Reset before the first ASSERT, which may leave the function. Otherwise the logger would keep
    // a pointer to the local stream after it is destroyed.
    logger::SetOutputForTest(nullptr);
    ASSERT_EQ(r.status, 201) << r.body;
    // Create returns the user at the top level of the body, so the id is not under data as it is
    // for units.
    const std::string id = nlohmann::json::parse(r.body)["id"];
    const std::string expected =
        "UserHandler::CreateUser -\\u003e Successfully created user = {ID:" + id +
        " OrganizationID:" + util::to_string(t.organization_id) +
        " OutletID:\\u003cnil\\u003e Name:Log Me Email:log.me@example.com Role:waiter"
        " Permissions:map[f:1.5 i:7 l:[1 a \\u003cnil\\u003e true] n:1e+06 o:map[] z:\\u003cnil\\u003e]"
        " IsActive:true CreatedAt:";
    // Looks for the text anywhere in the output, since other lines may surround it, and prints
    // everything captured if it is not found.
    EXPECT_NE(out.str().find(expected), std::string::npos) << out.str();
}

}  // namespace
}  // namespace pos::apitest
