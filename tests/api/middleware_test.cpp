// The global chain and the token and role guards.
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>

#include "internal/logger/logger.hpp"
#include "internal/middleware/middleware.hpp"
#include "internal/processor/user_processor.hpp"
#include "internal/repository/organization_repository.hpp"
#include "internal/repository/outlet_repository.hpp"
#include "internal/repository/user_repository.hpp"
#include "internal/service/auth_service.hpp"
#include "internal/web/engine.hpp"
#include "tests/api/auth_helpers.hpp"

namespace pos::apitest {
namespace {

// The tests compare whole bodies as text, so key order and spacing count. This reply covers a
// missing header and values from which the guard takes no bearer token.
const char* const kNeedToken =
    R"({"error":"auth_error","message":"Authorization token is required","details":{"entity":"auth_handler"},"code":401})";
// Answers a value that has the bearer form but fails the check. A deactivated account gets the
// same text as an expired token, so a client cannot tell the two apart.
const char* const kBadToken =
    R"({"error":"auth_error","message":"Invalid or expired token","details":{"entity":"auth_handler"},"code":401})";
// Sent when the token is accepted but the user's role is not admitted, hence 403 and not 401.
const char* const kForbidden =
    R"({"error":"auth_error","message":"Insufficient permissions","details":{"entity":"auth_handler"},"code":403})";

class MiddlewareApi : public AuthApiTest {
protected:
    // The request log line is written at info level.
    void ConfigureTest(config::Config& cfg) override { cfg.log.LogLevel = "info"; }

    // /test/panic throws from its handler; /test/whoami (behind a token guard of
    // its own over the same database) answers what the request context holds.
    void AddTestRoutes(web::Engine& engine) override {
        // Registered on the engine itself and not in the guarded group below, so the panic test
        // can call it without a token.
        engine.GET("/test/panic", [](web::Context&) { throw std::runtime_error("boom"); });
        auto users = std::make_shared<repository::UserRepositoryImpl>(database());
        auto processor = std::make_shared<processor::UserProcessorImpl>(
            users, std::make_shared<repository::OrganizationRepositoryImpl>(database()),
            std::make_shared<repository::OutletRepositoryImpl>(database()));
        // The guard is built from the same configured secret and the same stored users as the test
        // run, so tokens from the auth helpers pass it.
        guard_ = std::make_shared<middleware::AuthMiddleware>(
            std::make_shared<service::AuthServiceImpl>(processor, cfg().jwt.token.Secret));
        // The guard runs before the group's handlers. It fills the request context that the whoami
        // handler reads back.
        auto g = engine.group("/test", {guard_->RequireAuth()});
        // The reply is compared as text, so the keys must keep the order in which they are
        // assigned here: user, organization, outlet, role, locale, app.
        g.GET("/whoami", [](web::Context& c) {
            auto info = appcontext::FromGinContext(c);
            util::Json j = util::Json::object();
            j["user"] = util::to_string(info.UserID);
            j["organization"] = util::to_string(info.OrganizationID);
            j["outlet"] = util::to_string(info.OutletID);
            j["role"] = info.UserRole;
            j["locale"] = info.UserLocale;
            // Five context values joined into one string, for example
            // "pos-app/1.2.3/tablet/android/14". A value missing from the context shows as an
            // empty part between slashes.
            j["app"] = info.AppID + "/" + info.AppVersion + "/" + info.AppType + "/" + info.Platform + "/" + info.DeviceOS;
            c.write_json(200, j);
        });
    }

    // Collects the structured log lines written while it lives.
    struct LogCapture {
        // The logger holds a pointer to this stream, so the stream must outlive every write made
        // during the capture.
        std::ostringstream out;
        // Use one capture at a time: the destructor sets the output back to null and not to an
        // earlier stream, so a nested capture would also end the outer one.
        LogCapture() { logger::SetOutputForTest(&out); }
        // A destructor's body runs before the members are destroyed, so the logger lets go of the
        // stream while it still exists.
        ~LogCapture() { logger::SetOutputForTest(nullptr); }
        // Returns a copy, which the tests take before the capture's scope ends.
        std::string text() const { return out.str(); }
    };

    // Held by the fixture so that the guard lives on after AddTestRoutes returns, while the
    // group's routes are in use.
    std::shared_ptr<middleware::AuthMiddleware> guard_;
};

// Separates the two 401 replies: a header that yields no token, and a token that is read but
// refused. The scheme must be "Bearer" in this exact case, followed by one blank.
TEST_F(MiddlewareApi, TokenGuardReplies) {
    auto t = make_tenant();
    // The last argument makes the account inactive, yet a token is still returned for it. Only the
    // stored user's state can therefore cause the refusal.
    auto inactive = make_user(t.organization_id, "admin", t.outlet_id, false);
    // With two blanks the text after "Bearer " starts with a blank, and the guard answers as if no
    // token was given, although a valid one follows.
    struct Case {
        std::string name, authorization;
        std::string reply;
    } cases[] = {
        {"no header", "", kNeedToken},
        {"Bearer alone", "Bearer ", kNeedToken},
        {"two blanks", "Bearer  " + t.admin.token, kNeedToken},
        {"lower-case scheme", "bearer " + t.admin.token, kNeedToken},
        {"other scheme", "Token " + t.admin.token, kNeedToken},
        {"bad token", "Bearer abc.def.ghi", kBadToken},
        {"expired token", "Bearer " + sign_token(claims_for(t.admin, std::chrono::seconds(-1))), kBadToken},
        {"alg none", "Bearer " + sign_token(claims_for(t.admin), "none", std::nullopt, ""), kBadToken},
        {"deactivated user", "Bearer " + inactive.token, kBadToken},
    };
    for (const auto& c : cases) {
        RequestHeaders h;
        // An empty value means the header is not sent at all, so the first case tests absence and
        // not an empty header.
        if (!c.authorization.empty()) h.push_back({"Authorization", c.authorization});
        auto r = request("GET", "/api/v1/users", "", h);
        EXPECT_EQ(r.status, 401) << c.name;
        EXPECT_EQ(r.body, c.reply) << c.name;
        EXPECT_EQ(r.headers.get("Content-Type"), "application/json") << c.name;
        // A request stopped by the guard still carries its correlation id, so that id must be set
        // before the guard runs.
        EXPECT_FALSE(r.headers.get("debug-id").empty()) << c.name;
    }
}

// Walks the guarded routes with the two roles that are refused, then shows which roles are
// admitted to the user list and to the organizations.
TEST_F(MiddlewareApi, RoleGuards) {
    auto t = make_tenant();
    auto manager = make_user(t.organization_id, "manager", t.outlet_id);
    // Created without an outlet. The 200 replies below show that this role needs none for these
    // two lists.
    auto super = make_user(t.organization_id, "superadmin");
    // This is a real row, the tenant's administrator. The DELETE and deactivate entries would
    // change it if a guard let them through, which the query after the loop would show.
    const std::string someone = "/api/v1/users/" + util::to_string(t.admin.id);
    // No order has this id. A 403 and not a "not found" reply shows that the role is checked
    // before any lookup.
    const std::string someone_order = "/api/v1/orders/" + util::to_string(util::new_uuid());
    const std::string someone_id = util::to_string(util::new_uuid());
    for (const char* role : {"cashier", "waiter"}) {
        auto u = make_user(t.organization_id, role, t.outlet_id);
        struct Route {
            const char* method;
            std::string path;
        };
        // Every route behind a role guard, one row per route or route family; a
        // new domain adds its rows here.
        const std::string any = "/" + util::to_string(util::new_uuid());
        const std::string outlet = "/" + util::to_string(t.outlet_id);
        // The paths mix random ids with the tenant's real outlet and user. The expected reply is
        // the same for each of them, because the guard answers without looking at the id.
        const Route guarded[] = {
            {"GET", "/api/v1/users"}, {"POST", "/api/v1/users"}, {"GET", someone}, {"PUT", someone},
            {"DELETE", someone}, {"PUT", someone + "/deactivate"}, {"POST", "/api/v1/users/select-outlet"},
            {"GET", "/api/v1/outlets/list"}, {"GET", "/api/v1/outlets/detail" + outlet},
            {"PUT", "/api/v1/outlets/detail" + outlet}, {"GET", "/api/v1/outlets/printer-setting" + outlet},
            {"GET", "/api/v1/organizations"},
            {"GET", "/api/v1/categories"}, {"POST", "/api/v1/categories"},
            {"GET", "/api/v1/units"}, {"DELETE", "/api/v1/units" + any},
            {"GET", "/api/v1/products"}, {"GET", "/api/v1/products" + any},
            {"GET", "/api/v1/inventory"}, {"POST", "/api/v1/inventory/adjust"},
            {"GET", "/api/v1/files/organization"},
            {"GET", "/api/v1/ingredients"},
            {"GET", "/api/v1/unit-converters"},
            {"POST", "/api/v1/product-recipes"},
            {"GET", "/api/v1/order-ingredient-transactions"}, {"POST", "/api/v1/order-ingredient-transactions/bulk"},
            // Orders and payments.
            {"GET", "/api/v1/orders"}, {"POST", "/api/v1/orders"}, {"GET", someone_order},
            {"POST", someone_order + "/add-items"}, {"PUT", someone_order}, {"PUT", someone_order + "/customer"},
            {"POST", "/api/v1/orders/void"}, {"POST", someone_order + "/refund"}, {"POST", "/api/v1/orders/split-bill"},
            {"POST", "/api/v1/payments"}, {"POST", "/api/v1/payments" + any + "/refund"},
            // Sales: payment methods, customers, tables.
            {"POST", "/api/v1/payment-methods"}, {"GET", "/api/v1/payment-methods"},
            {"GET", "/api/v1/payment-methods" + any}, {"PUT", "/api/v1/payment-methods" + any},
            {"DELETE", "/api/v1/payment-methods" + any},
            {"GET", "/api/v1/payment-methods/organization" + any + "/active"},
            {"POST", "/api/v1/customers"}, {"GET", "/api/v1/customers"}, {"GET", "/api/v1/customers" + any},
            {"PUT", "/api/v1/customers" + any}, {"DELETE", "/api/v1/customers" + any},
            {"POST", "/api/v1/customers/set-default"}, {"GET", "/api/v1/customers/default"},
            {"POST", "/api/v1/tables"}, {"GET", "/api/v1/tables"}, {"GET", "/api/v1/tables" + any},
            {"PUT", "/api/v1/tables" + any}, {"DELETE", "/api/v1/tables" + any},
            {"POST", "/api/v1/tables" + any + "/occupy"}, {"POST", "/api/v1/tables" + any + "/release"},
            {"GET", "/api/v1/outlets" + outlet + "/tables/available"},
            {"GET", "/api/v1/outlets" + outlet + "/tables/occupied"},
            // Accounting.
            {"POST", "/api/v1/chart-of-account-types"}, {"GET", "/api/v1/chart-of-account-types"},
            {"GET", "/api/v1/chart-of-account-types/" + someone_id},
            {"PUT", "/api/v1/chart-of-account-types/" + someone_id},
            {"DELETE", "/api/v1/chart-of-account-types/" + someone_id},
            {"POST", "/api/v1/chart-of-accounts"}, {"GET", "/api/v1/chart-of-accounts"},
            {"GET", "/api/v1/chart-of-accounts/" + someone_id},
            {"PUT", "/api/v1/chart-of-accounts/" + someone_id},
            {"DELETE", "/api/v1/chart-of-accounts/" + someone_id},
            {"GET", "/api/v1/chart-of-accounts/organization/" + someone_id},
            {"GET", "/api/v1/chart-of-accounts/organization/" + someone_id + "/type/" + someone_id},
            {"POST", "/api/v1/accounts"}, {"GET", "/api/v1/accounts"},
            {"GET", "/api/v1/accounts/" + someone_id}, {"PUT", "/api/v1/accounts/" + someone_id},
            {"DELETE", "/api/v1/accounts/" + someone_id},
            {"GET", "/api/v1/accounts/organization/" + someone_id},
            {"GET", "/api/v1/accounts/chart-of-account/" + someone_id},
            {"PUT", "/api/v1/accounts/" + someone_id + "/balance"},
            {"GET", "/api/v1/accounts/" + someone_id + "/balance"},
            {"POST", "/api/v1/vendors"}, {"GET", "/api/v1/vendors"}, {"GET", "/api/v1/vendors/active"},
            {"GET", "/api/v1/vendors" + any}, {"PUT", "/api/v1/vendors" + any}, {"DELETE", "/api/v1/vendors" + any},
            {"POST", "/api/v1/purchase-orders"}, {"GET", "/api/v1/purchase-orders"},
            {"GET", "/api/v1/purchase-orders/status/draft"}, {"GET", "/api/v1/purchase-orders/overdue"},
            {"GET", "/api/v1/purchase-orders" + any}, {"PUT", "/api/v1/purchase-orders" + any},
            {"PUT", "/api/v1/purchase-orders" + any + "/status/received"}, {"DELETE", "/api/v1/purchase-orders" + any},
            // Analytics and the daily report.
            {"GET", "/api/v1/analytics/payment-methods"}, {"GET", "/api/v1/analytics/sales"},
            {"GET", "/api/v1/analytics/products"}, {"GET", "/api/v1/analytics/categories"},
            {"GET", "/api/v1/analytics/dashboard"}, {"GET", "/api/v1/analytics/profit-loss"},
            {"GET", "/api/v1/outlets/" + util::to_string(t.outlet_id) + "/reports/daily-transaction.pdf"},
            {"GET", "/api/v1/vouchers/spin"}, {"GET", "/api/v1/vouchers/rows"}, {"GET", "/api/v1/vouchers"},
            {"GET", "/api/v1/vouchers/1"}, {"GET", "/api/v1/vouchers/code/X"},
        };
        for (const auto& g : guarded) {
            // The same "{}" goes with every method. It would fail validation on some routes, so
            // the 403 also shows that the role is checked before the body.
            auto r = request(g.method, g.path, "{}", {{"Authorization", "Bearer " + u.token}});
            EXPECT_EQ(r.status, 403) << role << " " << g.method << " " << g.path;
            EXPECT_EQ(r.body, kForbidden) << role << " " << g.method << " " << g.path;
        }
        // The password route has the token guard alone: the handler answers.
        auto r = put("/api/v1/users/" + util::to_string(u.id) + "/password", "{}", u.token);
        // A 400 from the validator means the request passed the guard and reached the handler. The
        // user changes their own password here, and the empty object lacks the first required
        // field.
        EXPECT_EQ(r.status, 400) << role;
        EXPECT_EQ(r.body, R"({"error":"current_password is required","message":"","details":{"entity":"user_validator","error_code":"303"},"code":400})");
    }
    // The cast to text makes PostgreSQL write "true"; without it a boolean arrives as "t". The
    // administrator must also still be active for the requests that follow.
    EXPECT_EQ(scalar("SELECT is_active::text FROM users WHERE id = $1", db::Params().add(t.admin.id)), "true");

    // The list holds addresses, so the loop visits the users without copying them.
    for (const auto* u : {&t.admin, &manager, &super}) {
        EXPECT_EQ(get("/api/v1/users", u->token).status, 200) << u->role;
    }
    // Organization administration admits "superadmin" alone.
    for (const auto* u : {&t.admin, &manager}) {
        // An administrator who may list users is still refused here with the same body a cashier
        // gets, so this route has a narrower guard.
        auto r = get("/api/v1/organizations", u->token);
        EXPECT_EQ(r.status, 403) << u->role;
        EXPECT_EQ(r.body, kForbidden);
    }
    auto r = get("/api/v1/organizations", super.token);
    EXPECT_EQ(r.status, 200) << r.body;
}

// The organization, outlet and role must come from the user's row. Headers naming another tenant
// have no effect, except on the outlet of a "superadmin".
TEST_F(MiddlewareApi, ContextComesFromTheStoredUser) {
    auto t = make_tenant();
    // Supplies real ids of a second tenant, so a header that was wrongly obeyed would show up in
    // the reply.
    auto other = make_tenant("Other");
    auto noOutlet = make_user(t.organization_id, "manager");
    auto super = make_user(t.organization_id, "superadmin", t.outlet_id);
    const std::string headerOutlet = util::to_string(other.outlet_id);
    // The names mix cases and separators on purpose. No x-user-locale is sent here, so
    // accept-language decides and "id-ID" wins over "en".
    RequestHeaders spoof = {{"x_organization_id", util::to_string(other.organization_id)},
                            {"x_owner_id", headerOutlet},
                            {"x-appid", "pos-app"}, {"x-appversion", "1.2.3"}, {"X-AppType", "tablet"},
                            {"X-Platform", "android"}, {"X-DeviceOS", "14"},
                            {"accept-language", "id-ID"}, {"locale", "en"}};
    // Takes the headers by value: the Authorization entry is added to a copy, and the shared list
    // stays unchanged for the next user.
    auto who = [&](const TestUser& u, RequestHeaders h) {
        h.push_back({"Authorization", "Bearer " + u.token});
        return request("GET", "/test/whoami", "", h);
    };
    const std::string org = util::to_string(t.organization_id);
    // Builds the complete expected body. Locale and app text are fixed, because each caller sends
    // the same headers; only user, organization, outlet and role vary.
    auto expect = [](const TestUser& u, const std::string& org, const std::string& outlet) {
        return R"({"user":")" + util::to_string(u.id) + R"(","organization":")" + org + R"(","outlet":")" + outlet +
               R"(","role":")" + u.role + R"(","locale":"id-ID","app":"pos-app/1.2.3/tablet/android/14"})";
    };
    EXPECT_EQ(who(t.admin, spoof).body, expect(t.admin, org, util::to_string(t.outlet_id)));
    // A row without outlet reads the all-zero outlet, whatever the header says.
    EXPECT_EQ(who(noOutlet, spoof).body, expect(noOutlet, org, "00000000-0000-0000-0000-000000000000"));
    // "superadmin" keeps the header's outlet and gets its own row's organization.
    EXPECT_EQ(who(super, spoof).body, expect(super, org, headerOutlet));
    // The first non-empty of x-user-locale, accept-language, locale.
    auto r = who(t.admin, {{"x-user-locale", "fr"}, {"locale", "en"}});
    // Only a fragment is searched for, as these calls send no app headers and the rest of the body
    // differs from the one built above.
    EXPECT_NE(r.body.find(R"("locale":"fr")"), std::string::npos) << r.body;
    r = who(t.admin, {{"locale", "en"}});
    EXPECT_NE(r.body.find(R"("locale":"en")"), std::string::npos) << r.body;
}

// An OPTIONS request is answered before routing and guards: no token is sent, and even a path
// without a route gets 204 and not 404.
TEST_F(MiddlewareApi, PreflightAnswers204Everywhere) {
    for (const char* path : {"/api/v1/users", "/api/v1/auth/login", "/no/such/route", "/health"}) {
        auto r = request("OPTIONS", path);
        EXPECT_EQ(r.status, 204) << path;
        EXPECT_EQ(r.body, "") << path;
        // The JSON content type is set even though the body is empty.
        EXPECT_EQ(r.headers.get("Content-Type"), "application/json") << path;
        EXPECT_EQ(r.headers.get("Access-Control-Allow-Origin"), "*");
        EXPECT_EQ(r.headers.get("Access-Control-Allow-Credentials"), "true");
        // Compared as one string, so the order, the spacing and the mixed upper and lower case of
        // the names are part of the expectation.
        EXPECT_EQ(r.headers.get("Access-Control-Allow-Headers"),
                  "Content-Type, Content-Length, Accept-Encoding, X-CSRF-Token, Authorization, accept, origin, "
                  "Cache-Control, X-Requested-With");
        EXPECT_EQ(r.headers.get("Access-Control-Allow-Methods"), "POST, OPTIONS, GET, PUT, DELETE");
        // The preflight reply ends the chain before a correlation id is set, unlike the other
        // replies tested here.
        EXPECT_FALSE(r.headers.has("debug-id")) << path;
    }
}

TEST_F(MiddlewareApi, CorrelationId) {
    // A caller's id is echoed unchanged. It need not be a UUID, so log lines can be matched with
    // ids from other systems.
    auto r = get("/health", "", {{"debug-id", "my trace id, not a uuid"}});
    EXPECT_EQ(r.headers.get("debug-id"), "my trace id, not a uuid");
    auto a = get("/health");
    auto b = get("/no/such/route");
    // Matches a lower-case version 4 UUID: the third group starts with 4, and the fourth with 8,
    // 9, a or b.
    static const std::regex uuid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    EXPECT_TRUE(std::regex_match(a.headers.get("debug-id"), uuid)) << a.headers.get("debug-id");
    EXPECT_TRUE(std::regex_match(b.headers.get("debug-id"), uuid)) << b.headers.get("debug-id");
    // Each request without an id gets a new one; a value generated once and shared would fail
    // here.
    EXPECT_NE(a.headers.get("debug-id"), b.headers.get("debug-id"));
    // An unknown path still gets a correlation id and the cross-origin header, so the global chain
    // also runs when no route matches.
    EXPECT_EQ(b.status, 404);
    EXPECT_EQ(b.headers.get("Access-Control-Allow-Origin"), "*");
}

// An exception from a handler must become a 500 reply, with the details kept in the log, and must
// not stop the server.
TEST_F(MiddlewareApi, PanicAnswersTheEnvelopeAndServingGoesOn) {
    std::string out;
    // Declared outside the block so that the checks run after the logger's output has been reset.
    Reply r, after;
    {
        LogCapture log;
        r = get("/test/panic", "", {{"debug-id", "panic-1"}});
        // A second request after the exception shows that the server still accepts and answers
        // work.
        after = get("/health");
        out = log.text();
    }
    EXPECT_EQ(r.status, 500);
    // This envelope has another shape than the guards' replies. The exception's text "boom" does
    // not appear in it and reaches the log only.
    EXPECT_EQ(r.body, R"({"success":false,"data":null,"errors":[{"code":"900","entity":"","cause":""}]})");
    EXPECT_EQ(r.headers.get("debug-id"), "panic-1");
    EXPECT_EQ(r.headers.get("Content-Type"), "application/json");
    EXPECT_EQ(after.status, 200);
    EXPECT_NE(out.find("Recovered from panic map[error:boom stack_trace:"), std::string::npos) << out;
    // The exception skips the line that is normally written when a request completes, so only the
    // recovery line mentions this request.
    EXPECT_EQ(out.find("RequestPath:/test/panic"), std::string::npos) << out;
}

TEST_F(MiddlewareApi, RequestLogLine) {
    auto t = make_tenant();
    std::string out;
    {
        // One capture covers three requests: a success with a query, a refusal without a token,
        // and a health check.
        LogCapture log;
        get("/api/v1/users?page=1&limit=5", t.admin.token);
        get("/api/v1/users/abc", "");
        get("/health?probe=1");
        out = log.text();
    }
    static const std::regex ok(
        R"(CompletedHTTPRequest map\[RequestMethod:GET RequestPath:/api/v1/users RequestURLQueryParam:page=1\\u0026limit=5 ResponseStatusCode:200 ResponseStatusText:OK ResponseTimeTaken:[0-9]+\.[0-9]{6}\])");
    // A request refused by the guard is logged too. Without a query, nothing stands between
    // "RequestURLQueryParam:" and the next key.
    static const std::regex unauthorized(
        R"(CompletedHTTPRequest map\[RequestMethod:GET RequestPath:/api/v1/users/abc RequestURLQueryParam: ResponseStatusCode:401 ResponseStatusText:Unauthorized ResponseTimeTaken:[0-9]+\.[0-9]{6}\])");
    EXPECT_TRUE(std::regex_search(out, ok)) << out;
    EXPECT_TRUE(std::regex_search(out, unauthorized)) << out;
    // Health checks leave no request line, even with a query string.
    EXPECT_EQ(out.find("RequestPath:/health"), std::string::npos) << out;
    // The line of a guarded request carries the user the token check stored.
    EXPECT_NE(out.find(util::to_string(t.admin.id)), std::string::npos) << out;
    // The first request sent this token in its header, so the captured text would contain it if
    // headers were logged.
    EXPECT_EQ(out.find(t.admin.token), std::string::npos) << "a token reached a log line";
}

}  // namespace
}  // namespace pos::apitest
