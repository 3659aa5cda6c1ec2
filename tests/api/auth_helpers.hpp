#pragma once
// Helpers for API tests that need tenants, users and tokens.
//
//   class ProductsApi : public pos::apitest::AuthApiTest {};
//   TEST_F(ProductsApi, ListsOnlyTheCallersProducts) {
//       auto t = make_tenant();                          // organization + outlet + admin
//       auto other = make_tenant("Other Org");
//       auto cashier = make_user(t.organization_id, "cashier", t.outlet_id);
//       auto r = get("/api/v1/products", t.admin.token);
//       ...
//   }
//
// Rows are written with SQL (no HTTP), every user gets the password
// kTestPassword (hashed once per process), and tokens are signed directly with
// the configured secret exactly as a login signs them, so no bcrypt work is
// done per test. login() goes through POST /api/v1/auth/login when a test needs it.

#include <chrono>
#include <optional>
#include <regex>
#include <string>

#include "internal/util/json.hpp"
#include "internal/util/jwt.hpp"
#include "internal/util/password.hpp"
#include "internal/util/uuid.hpp"
#include "tests/api/fixture.hpp"

namespace pos::apitest {

inline constexpr const char* kTestPassword = "password123";

// The bcrypt hash of kTestPassword, computed once.
inline const std::string& TestPasswordHash() {
    static const std::string hash = *util::HashPassword(kTestPassword);
    return hash;
}

struct TestUser {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::optional<util::Uuid> outlet_id;
    std::string name;
    std::string email;
    std::string role;
    std::string password = kTestPassword;
    std::string token;   // a valid 24-hour token for the user
};

struct TestTenant {
    util::Uuid organization_id{};
    util::Uuid outlet_id{};
    TestUser admin;      // role "admin", attached to outlet_id
};

// The reply with every "created_at", "updated_at" and "expires_at" value
// replaced by "<time>" and every "token" by "<token>", for exact comparisons.
inline std::string MaskVolatile(const std::string& body) {
    static const std::regex times(R"re("(created_at|updated_at|expires_at)":"[^"]*")re");
    static const std::regex tokens(R"re("token":"[^"]*")re");
    return std::regex_replace(std::regex_replace(body, times, "\"$1\":\"<time>\""), tokens,
                              "\"token\":\"<token>\"");
}

// The reply form of a user as MaskVolatile leaves it.
inline std::string UserJson(const TestUser& u, bool active = true, const std::string& permissions = "{}") {
    return R"({"id":")" + util::to_string(u.id) + R"(","organization_id":")" + util::to_string(u.organization_id) +
           R"(","outlet_id":)" + (u.outlet_id ? "\"" + util::to_string(*u.outlet_id) + "\"" : std::string("null")) +
           R"(,"name":")" + u.name + R"(","email":")" + u.email + R"(","role":")" + u.role +
           R"(","permissions":)" + permissions + R"(,"is_active":)" + (active ? "true" : "false") +
           R"(,"created_at":"<time>","updated_at":"<time>"})";
}

class AuthApiTest : public ApiTest {
protected:
    // An organization (plan "basic") with one outlet and an "admin" user on that outlet.
    TestTenant make_tenant(const std::string& name = "Test Org") {
        TestTenant t;
        t.organization_id = make_organization(name);
        t.outlet_id = make_outlet(t.organization_id);
        t.admin = make_user(t.organization_id, "admin", t.outlet_id);
        return t;
    }

    util::Uuid make_organization(const std::string& name = "Test Org") {
        return seed(seed::Organization{.name = name});
    }

    util::Uuid make_outlet(const util::Uuid& organization_id, const std::string& name = "Main Outlet") {
        return seed(seed::Outlet{.organization_id = organization_id, .name = name});
    }

    // A user of any role (also "superadmin") in the organization, with kTestPassword and a signed token.
    TestUser make_user(const util::Uuid& organization_id, const std::string& role,
                       std::optional<util::Uuid> outlet_id = std::nullopt, bool active = true) {
        TestUser u;
        u.id = util::new_uuid();
        u.organization_id = organization_id;
        u.outlet_id = outlet_id;
        u.role = role;
        u.name = role + " user";
        u.email = role + "-" + util::to_string(u.id).substr(0, 8) + "@example.com";
        seed(seed::User{.id = u.id,
                        .organization_id = organization_id,
                        .outlet_id = outlet_id,
                        .name = u.name,
                        .email = u.email,
                        .password_hash = TestPasswordHash(),
                        .role = role,
                        .is_active = active});
        u.token = token_for(u);
        return u;
    }

    // POST /api/v1/auth/login; the token, or "" (with a test failure) when the login fails.
    std::string login(const std::string& email, const std::string& password = kTestPassword) {
        util::Json body = {{"email", email}, {"password", password}};
        auto r = post("/api/v1/auth/login", body.dump());
        EXPECT_EQ(r.status, 200) << r.body;
        auto j = nlohmann::json::parse(r.body, nullptr, false);
        if (j.is_discarded() || !j.contains("data") || !j["data"].is_object()) return "";
        return j["data"].value("token", "");
    }

    // The claims a login writes for the user, valid from now for valid_for
    // (negative: already expired).
    util::Json claims_for(const TestUser& u, std::chrono::seconds valid_for = std::chrono::hours(24)) {
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch()).count();
        util::Json c = util::Json::object();
        c["user_id"] = util::to_string(u.id);
        c["email"] = u.email;
        c["role"] = u.role;
        c["organization_id"] = util::to_string(u.organization_id);
        c["iss"] = "kavrin-pos";
        c["sub"] = util::to_string(u.id);
        c["exp"] = now + valid_for.count();
        c["nbf"] = now;
        c["iat"] = now;
        return c;
    }

    std::string token_for(const TestUser& u) { return sign_token(claims_for(u)); }

    // A token with header {"alg": alg, "typ": "JWT"}: HS256/HS384/HS512 are signed
    // with secret (default: the configured one); any other alg gets the bytes of
    // fake_signature as its signature.
    std::string sign_token(const util::Json& claims, const std::string& alg = "HS256",
                           std::optional<std::string> secret = std::nullopt,
                           const std::string& fake_signature = "not-a-signature") {
        util::Json header = {{"alg", alg}, {"typ", "JWT"}};
        if (alg == "HS256" || alg == "HS384" || alg == "HS512")
            return *util::jwt::Sign(header, claims, secret ? *secret : cfg().jwt.token.Secret);
        return *util::jwt::Encode(header, claims, fake_signature);
    }
};

}  // namespace pos::apitest
