#pragma once
// Shared set-up of the organization and outlet API tests: tenants made through
// the public sign-up, envelope texts, and timestamp masking that also checks
// each masked value is an RFC 3339 time.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include <nlohmann/json.hpp>

#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"
#include "tests/api/auth_helpers.hpp"

namespace pos::apitest {

// MaskVolatile, failing the test when a masked time is not RFC 3339.
inline std::string mask_times(const std::string& body) {
    static const std::regex re(R"re("(created_at|updated_at)":"([^"]*)")re");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), re); it != std::sregex_iterator(); ++it) {
        EXPECT_TRUE(util::parse_rfc3339((*it)[2].str()).has_value()) << "not RFC 3339: " << (*it)[2].str();
    }
    return MaskVolatile(body);
}

// {"success":false,"data":null,"errors":[{"code":..,"entity":..,"cause":..}]}
inline std::string error_envelope(const std::string& code, const std::string& entity, const std::string& cause) {
    nlohmann::ordered_json e;
    e["code"] = code;
    e["entity"] = entity;
    e["cause"] = cause;
    nlohmann::ordered_json j;
    j["success"] = false;
    j["data"] = nullptr;
    j["errors"] = nlohmann::ordered_json::array({e});
    return j.dump();
}

inline std::string success_envelope(const std::string& data_json) {
    return R"({"success":true,"data":)" + data_json + R"(,"errors":null})";
}

// The sign-up body with the required fields; extra is merged over it.
inline std::string signup_body(const std::string& org_name, const std::string& admin_email,
                               const nlohmann::json& extra = nlohmann::json::object()) {
    nlohmann::ordered_json j;
    j["organization_name"] = org_name;
    j["plan_type"] = "basic";
    j["admin_name"] = "Admin of " + org_name;
    j["admin_email"] = admin_email;
    j["admin_password"] = kTestPassword;
    j["outlet_name"] = org_name + " Main";
    j["outlet_currency"] = "IDR";
    for (auto it = extra.begin(); it != extra.end(); ++it) j[it.key()] = it.value();
    return j.dump();
}

class TenancyApiTest : public AuthApiTest {
protected:
    struct Tenant {
        std::string org_id;
        std::string admin_id;
        std::string outlet_id;
        std::string admin_email;
        std::string token;
    };

    // Signs an organization up through the API; the administrator gets a token.
    Tenant sign_up(const std::string& org_name, const std::string& admin_email,
                   const nlohmann::json& extra = nlohmann::json::object()) {
        auto r = post("/api/v1/organizations", signup_body(org_name, admin_email, extra));
        EXPECT_EQ(r.status, 200) << r.body;
        Tenant t;
        t.admin_email = admin_email;
        t.admin_id = scalar("SELECT id FROM users WHERE email = $1", db::Params().add(admin_email));
        t.org_id = scalar("SELECT organization_id FROM users WHERE id = $1", db::Params().add(t.admin_id));
        t.outlet_id = scalar("SELECT id FROM outlets WHERE organization_id = $1", db::Params().add(t.org_id));
        TestUser admin;
        admin.id = util::parse_uuid_or_nil(t.admin_id);
        admin.organization_id = util::parse_uuid_or_nil(t.org_id);
        admin.email = admin_email;
        admin.role = "admin";
        t.token = token_for(admin);
        return t;
    }

    // A superadmin of a platform organization that has no row of its own.
    std::string superadmin_token() {
        return make_user(util::parse_uuid_or_nil("00000000-0000-4000-8000-000000000001"), "superadmin").token;
    }
};

}  // namespace pos::apitest
