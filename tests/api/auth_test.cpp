// The public authentication routes: login, logout, refresh, validate, profile.
#include <chrono>
#include <string>

#include "internal/util/jwt.hpp"
#include "internal/util/time.hpp"
#include "tests/api/auth_helpers.hpp"

namespace pos::apitest {
namespace {

// Fixture for the public auth routes. The two static helpers build expected replies that the tests
// compare byte for byte, so key order and the absence of spaces are part of what is checked.
class AuthApi : public AuthApiTest {
protected:
    // The message goes in unescaped, so one containing a quote or backslash would have to be
    // passed already escaped for JSON.
    static std::string error401(const std::string& message) {
        return R"({"error":"error","message":")" + message + R"(","code":401})";
    }
    // Only the message varies: the details object is the same for an unreadable body and for a
    // blank field, which is why one helper covers all the 400 cases of the login test.
    static std::string validation400(const std::string& message) {
        return R"({"error":"validation_error","message":")" + message +
               R"(","details":{"entity":"auth_handler","error_code":"303"},"code":400})";
    }
    // Used as a probe for whether a token is still accepted. The route looks at the stored user as
    // well as the token, so deleting or deactivating the row changes its answer.
    Reply validate(const std::string& token) { return get("/api/v1/auth/validate", token); }
};

TEST_F(AuthApi, LoginAnswersTokenExpiryAndUser) {
    auto t = make_tenant();
    // Taken before the request, because it is the lower bound for "expires_at" further down; read
    // after the reply, it could lie later than the moment the server used.
    const auto before = std::chrono::system_clock::now();
    auto r = post("/api/v1/auth/login", R"({"email":")" + t.admin.email + R"(","password":"password123"})");
    // ASSERT rather than EXPECT: the steps below parse the body and read the token from it, which
    // is pointless after a failed login.
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(MaskVolatile(r.body),
              R"({"success":true,"data":{"token":"<token>","expires_at":"<time>","user":)" + UserJson(t.admin) +
                  R"(},"errors":null})");

    // ordered_json keeps keys in the order they appear in the text, whereas plain nlohmann::json
    // sorts them. The payload is parsed the same way below, or the check of the claim order would
    // see an alphabetical list.
    auto body = nlohmann::ordered_json::parse(r.body);
    const std::string token = body["data"]["token"];
    // Parsed with the configured secret and the current time, so this verifies the signature and
    // the validity period as well as decoding the token.
    auto parsed = util::jwt::Parse(token, cfg().jwt.token.Secret, util::SysNanos{std::chrono::system_clock::now().time_since_epoch()});
    ASSERT_TRUE(parsed) << parsed.error().text();
    EXPECT_EQ(parsed->header.dump(), R"({"alg":"HS256","typ":"JWT"})");
    // Claims in the order a login writes them.
    auto payload = nlohmann::ordered_json::parse(*util::jwt::Base64UrlDecode(token.substr(token.find('.') + 1, token.rfind('.') - token.find('.') - 1)));
    std::string keys;
    // Joins the claim names with a trailing comma each, so one comparison catches a missing, added
    // or reordered claim.
    for (auto it = payload.begin(); it != payload.end(); ++it) keys += it.key() + ",";
    EXPECT_EQ(keys, "user_id,email,role,organization_id,iss,sub,exp,nbf,iat,");
    EXPECT_EQ(payload["user_id"], util::to_string(t.admin.id));
    EXPECT_EQ(payload["sub"], util::to_string(t.admin.id));
    EXPECT_EQ(payload["email"], t.admin.email);
    EXPECT_EQ(payload["role"], "admin");
    EXPECT_EQ(payload["organization_id"], util::to_string(t.organization_id));
    EXPECT_EQ(payload["iss"], "kavrin-pos");
    // 24 hours is 24 * 3600 = 86400 seconds. Comparing the two claims with each other keeps the
    // check independent of how long the request took.
    EXPECT_EQ(payload["exp"].get<std::int64_t>() - payload["iat"].get<std::int64_t>(), 86400);
    EXPECT_EQ(payload["nbf"], payload["iat"]);

    // "expires_at" is 24 hours on, keeps its fraction, and truncates to "exp".
    auto expires = util::parse_rfc3339(body["data"]["expires_at"].get<std::string>());
    ASSERT_TRUE(expires);
    // The cast to seconds drops the fraction: an expiry at second 1000.7 gives 1000, which must
    // equal the whole-second "exp".
    const auto expSecs = std::chrono::duration_cast<std::chrono::seconds>(expires->utc.time_since_epoch()).count();
    EXPECT_EQ(expSecs, payload["exp"].get<std::int64_t>());
    // The server's clock reading falls between before and now, so the expiry must fall between
    // those two plus 24 hours; the lower bound leaves one more second of room.
    EXPECT_GE(expires->utc, util::SysNanos{(before + std::chrono::hours(24)).time_since_epoch()} - std::chrono::seconds(1));
    EXPECT_LE(expires->utc, util::SysNanos{(std::chrono::system_clock::now() + std::chrono::hours(24)).time_since_epoch()});
}

TEST_F(AuthApi, LoginRefusals) {
    auto t = make_tenant();
    auto inactive = make_user(t.organization_id, "cashier", t.outlet_id, /*active=*/false);
    // A stored password of exactly 72 bytes: bcrypt reads no further, so a longer one must still fail.
    const std::string p72(72, 'x');
    // Replaces the admin's hash, so from here on the admin logs in with p72 and no longer with
    // kTestPassword.
    sql("UPDATE users SET password_hash = $1 WHERE id = $2", db::Params().add(*util::HashPassword(p72)).add(t.admin.id));
    const std::string upper = t.admin.email.substr(0, 1) == "a" ? "A" + t.admin.email.substr(1) : t.admin.email;
    // Each case is a raw request body and its complete reply. Bodies are raw text so that
    // malformed JSON and wrong types can be sent too. The cases with an altered address carry the
    // right password, so only the address can cause the refusal.
    struct Case {
        std::string name, body;
        long status;
        std::string reply;
    } cases[] = {
        {"empty body", "", 400, validation400("Invalid request body")},
        {"not JSON", "{", 400, validation400("Invalid request body")},
        {"array", "[]", 400, validation400("Invalid request body")},
        {"email of wrong type", R"({"email":5,"password":"x"})", 400, validation400("Invalid request body")},
        {"blank email", R"({"email":"  ","password":"x"})", 400, validation400("Email is required")},
        {"blank password", R"({"email":"a@b.co","password":" \t"})", 400, validation400("Password is required")},
        {"unknown e-mail", R"({"email":"nobody@example.com","password":"password123"})", 401, error401("invalid credentials")},
        {"e-mail in other case", R"({"email":")" + upper + R"(","password":")" + p72 + R"("})", 401,
         error401("invalid credentials")},
        {"e-mail with blank", R"({"email":" )" + t.admin.email + R"(","password":")" + p72 + R"("})", 401,
         error401("invalid credentials")},
        {"wrong password", R"({"email":")" + t.admin.email + R"(","password":"wrong"})", 401, error401("invalid credentials")},
        {"73 bytes matching the first 72", R"({"email":")" + t.admin.email + R"(","password":")" + p72 + R"(y"})", 401,
         error401("invalid credentials")},
        {"inactive, wrong password", R"({"email":")" + inactive.email + R"(","password":"wrong"})", 401,
         error401("user account is deactivated")},
    };
    for (const auto& c : cases) {
        auto r = post("/api/v1/auth/login", c.body);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.body, c.reply) << c.name;
    }
    // The counterpart of the refusals: the exact address with exactly 72 bytes logs in. This shows
    // that the 401s above come from the changed address or the 73rd byte, not from a bad stored
    // hash.
    auto ok = post("/api/v1/auth/login", R"({"email":")" + t.admin.email + R"(","password":")" + p72 + R"("})");
    EXPECT_EQ(ok.status, 200) << ok.body;
}

TEST_F(AuthApi, TokenRoutesWithoutBearerToken) {
    auto t = make_tenant();
    // The last four entries contain a valid token, so their refusal can only come from the form of
    // the header: two spaces, a lower-case scheme, another scheme, or text after the token.
    const std::string headers[] = {"", "Bearer", "Bearer ", "Bearer  " + t.admin.token, "bearer " + t.admin.token,
                                   "Basic " + t.admin.token, "Bearer " + t.admin.token + " extra"};
    struct Route {
        const char* method;
        const char* path;
    } routes[] = {{"POST", "/api/v1/auth/logout"}, {"POST", "/api/v1/auth/refresh"},
                  {"GET", "/api/v1/auth/validate"}, {"GET", "/api/v1/auth/profile"}};
    // Every route is tried with every header, 4 * 7 = 28 requests, and all must give the same
    // reply.
    for (const auto& route : routes) {
        for (const auto& h : headers) {
            RequestHeaders rh;
            // The empty entry stands for a request with no Authorization header at all, not for
            // one with an empty value.
            if (!h.empty()) rh.push_back({"Authorization", h});
            auto r = request(route.method, route.path, "", rh);
            EXPECT_EQ(r.status, 401) << route.path << " [" << h << "]";
            EXPECT_EQ(r.body, error401("Token is required")) << route.path << " [" << h << "]";
        }
    }
}

TEST_F(AuthApi, ValidateAndProfileAnswerTheStoredUser) {
    auto t = make_tenant();
    // Created without an outlet, so the expected reply has "outlet_id":null, a form the admin of
    // make_tenant does not cover.
    auto manager = make_user(t.organization_id, "manager");
    for (const char* path : {"/api/v1/auth/validate", "/api/v1/auth/profile"}) {
        auto r = get(path, manager.token);
        EXPECT_EQ(r.status, 200) << path;
        EXPECT_EQ(MaskVolatile(r.body), UserJson(manager)) << path;
    }
    // The row wins over the claims: a changed role and organization show at once.
    auto other = make_organization("Other");
    sql("UPDATE users SET role = 'cashier', organization_id = $1 WHERE id = $2", db::Params().add(other).add(manager.id));
    // The local copy has to follow the UPDATE because UserJson builds the expected reply from it.
    // manager.token is left alone and still carries the old role and organization.
    manager.role = "cashier";
    manager.organization_id = other;
    auto r = validate(manager.token);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(MaskVolatile(r.body), UserJson(manager));
}

TEST_F(AuthApi, TokenChecks) {
    auto t = make_tenant();
    auto u = make_user(t.organization_id, "manager");
    auto gone = make_user(t.organization_id, "waiter");
    // The row goes only after make_user has signed the token, so signature and dates are still
    // good and the missing user is the sole reason for refusal.
    sql("DELETE FROM users WHERE id = $1", db::Params().add(gone.id));
    auto deactivated = make_user(t.organization_id, "cashier");
    sql("UPDATE users SET is_active = false WHERE id = $1", db::Params().add(deactivated.id));

    auto claims = claims_for(u);
    // exp becomes now - 1 while nbf stays at now, so only the expiry check can fail.
    auto expired = claims_for(u, std::chrono::seconds(-1));
    // exp is five seconds ahead, so this token must reach the server within that time; slow steps
    // put before its case would turn the expected 200 into a 401.
    auto soon = claims_for(u, std::chrono::seconds(5));
    auto notYet = claims_for(u);
    // nbf moves to now + 60 while exp stays 24 hours ahead, which leaves the not-before check as
    // the only one to fail.
    notYet["nbf"] = notYet["nbf"].get<std::int64_t>() + 60;
    auto badUser = claims_for(u);
    badUser["user_id"] = "not-a-uuid";

    // For status 200 the message is unused, since the reply must then be the user u. With prefix
    // set, only the start of the message is compared and its remainder is left open.
    struct Case {
        std::string name, token;
        long status;
        std::string message;   // the whole message, or its beginning when prefix
        bool prefix = false;
    } cases[] = {
        {"HS256", sign_token(claims, "HS256"), 200, ""},
        {"HS384", sign_token(claims, "HS384"), 200, ""},
        {"HS512", sign_token(claims, "HS512"), 200, ""},
        {"one second before exp", sign_token(soon), 200, ""},
        {"alg none", sign_token(claims, "none", std::nullopt, ""), 401, "invalid token: ", true},
        {"RS256", sign_token(claims, "RS256"), 401, "invalid token: ", true},
        {"ES256", sign_token(claims, "ES256"), 401, "invalid token: ", true},
        {"one second past exp", sign_token(expired), 401, "invalid token: token has invalid claims: token is expired"},
        {"not valid yet", sign_token(notYet), 401, "invalid token: token has invalid claims: token is not valid yet"},
        {"other secret", sign_token(claims, "HS256", std::string("other-secret")), 401,
         "invalid token: token signature is invalid: signature is invalid"},
        {"garbage", "abc", 401, "invalid token: token is malformed: token contains an invalid number of segments"},
        {"user id not a UUID", sign_token(badUser), 401, "invalid token: token is malformed: could not JSON decode claim"},
        {"deleted user", gone.token, 401, "user not found: record not found"},
        {"deactivated user", deactivated.token, 401, "user account is deactivated"},
    };
    for (const auto& c : cases) {
        auto r = validate(c.token);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.body;
        if (c.status == 200) {
            EXPECT_EQ(MaskVolatile(r.body), UserJson(u)) << c.name;
        } else if (c.prefix) {
            auto j = nlohmann::ordered_json::parse(r.body);
            EXPECT_EQ(j["error"], "error") << c.name;
            // rfind with position 0 can match only at the start, so a result of 0 means "begins
            // with"; a match further on in the text does not count.
            EXPECT_EQ(j["message"].get<std::string>().rfind(c.message, 0), 0u) << c.name << ": " << r.body;
            EXPECT_EQ(j["code"], 401) << c.name;
        } else {
            EXPECT_EQ(r.body, error401(c.message)) << c.name;
        }
    }
}

TEST_F(AuthApi, RefreshIssuesASecondToken) {
    auto t = make_tenant();
    auto r = post("/api/v1/auth/refresh", "", t.admin.token);
    ASSERT_EQ(r.status, 200) << r.body;
    // Refresh answers the token, expiry and user at the top level, without the "success" and
    // "data" wrapper that login uses.
    EXPECT_EQ(MaskVolatile(r.body), R"({"token":"<token>","expires_at":"<time>","user":)" + UserJson(t.admin) + "}");
    // The two tokens are not compared with each other: their times are whole seconds, so tokens
    // signed within the same second can be identical.
    const std::string fresh = nlohmann::json::parse(r.body)["token"];
    EXPECT_EQ(validate(fresh).status, 200);
    EXPECT_EQ(validate(t.admin.token).status, 200);  // the presented token stays usable

    sql("UPDATE users SET is_active = false WHERE id = $1", db::Params().add(t.admin.id));
    auto refused = post("/api/v1/auth/refresh", "", t.admin.token);
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(refused.body, error401("user account is deactivated"));
    // The user is still deactivated here, yet the reply must name the expiry, which pins the
    // order: the token is checked before the user's state.
    auto expired = post("/api/v1/auth/refresh", "", sign_token(claims_for(t.admin, std::chrono::seconds(-1))));
    EXPECT_EQ(expired.body, error401("invalid token: token has invalid claims: token is expired"));
}

TEST_F(AuthApi, LogoutChecksTheTokenOnly) {
    auto t = make_tenant();
    auto r = post("/api/v1/auth/logout", "", t.admin.token);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, R"({"message":"Successfully logged out"})");
    EXPECT_EQ(validate(t.admin.token).status, 200);

    // The claims are the admin's own and in date; only the signing secret differs, so the
    // signature check alone must refuse it.
    auto bad = post("/api/v1/auth/logout", "", sign_token(claims_for(t.admin), "HS256", std::string("nope")));
    EXPECT_EQ(bad.status, 401);
    EXPECT_EQ(bad.body, error401("invalid token: token signature is invalid: signature is invalid"));
    // Logout does not reload the user: a deleted user's valid token still logs out.
    sql("DELETE FROM users WHERE id = $1", db::Params().add(t.admin.id));
    // Kept last, since validate would refuse this token once the row is gone.
    EXPECT_EQ(post("/api/v1/auth/logout", "", t.admin.token).status, 200);
}

TEST_F(AuthApi, LoginTokenOpensProtectedRoutes) {
    auto t = make_tenant();
    // Goes through the real login, unlike the directly signed tokens of most tests here. login()
    // returns "" on failure, hence the ASSERT before the token is used.
    auto token = login(t.admin.email);
    ASSERT_FALSE(token.empty());
    auto r = get("/api/v1/users/" + util::to_string(t.admin.id), token);
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(MaskVolatile(r.body), UserJson(t.admin));
}

}  // namespace
}  // namespace pos::apitest
