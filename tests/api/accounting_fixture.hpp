#pragma once
// Shared set-up of the accounting API tests: types, charts of accounts and
// accounts written with SQL, the accounting failure envelope (empty code and
// entity, status 500), and checks of the whole-second times these replies carry.

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/api/auth_helpers.hpp"
#include "tests/api/tenancy_fixture.hpp"
#include "tests/api/seed.hpp"

namespace pos::apitest {

class AccountingApiTest : public AuthApiTest {
protected:
    // {"success":false,"data":null,"errors":[{"code":"","entity":"","cause":cause}]}
    static std::string failure(const std::string& cause) { return error_envelope("", "", cause); }
    static std::string success(const std::string& data_json) { return success_envelope(data_json); }

    // The reply's "data", parsed (null when the body is no envelope).
    static nlohmann::json data_of(const Reply& r) {
        auto j = nlohmann::json::parse(r.body, nullptr, false);
        if (j.is_discarded() || !j.is_object() || !j.contains("data")) return nullptr;
        return j["data"];
    }

    // The body with every time replaced by "<time>", failing the test unless
    // each one is RFC 3339 in whole seconds with the +07:00 offset of the database session.
    static std::string masked(const std::string& body) {
        static const std::regex re(R"re("(created_at|updated_at)":"([^"]*)")re");
        static const std::regex whole(R"re(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\+07:00)re");
        for (auto it = std::sregex_iterator(body.begin(), body.end(), re); it != std::sregex_iterator(); ++it) {
            EXPECT_TRUE(std::regex_match((*it)[2].str(), whole)) << "not a whole-second time: " << (*it)[2].str();
        }
        return MaskVolatile(body);
    }

    static std::string id_text(const util::Uuid& id) { return util::to_string(id); }
    static std::string json_opt_id(const std::optional<util::Uuid>& id) {
        return id ? "\"" + util::to_string(*id) + "\"" : "null";
    }

    util::Uuid make_type(const std::string& code, const std::string& name = "Type", bool active = true) {
        return seed(seed::ChartOfAccountType{.name = name, .code = code, .is_active = active});
    }

    // age_s orders the rows of a list: older first.
    util::Uuid make_chart(const util::Uuid& organization_id, const util::Uuid& type_id, const std::string& code,
                          std::optional<util::Uuid> outlet_id = std::nullopt,
                          std::optional<util::Uuid> parent_id = std::nullopt, bool is_system = false, int age_s = 0) {
        return seed(seed::ChartOfAccount{.organization_id = organization_id,
                                         .outlet_id = outlet_id,
                                         .chart_of_account_type_id = type_id,
                                         .parent_id = parent_id,
                                         .name = "Chart " + code,
                                         .code = code,
                                         .is_system = is_system,
                                         .age_s = age_s});
    }

    util::Uuid make_account(const util::Uuid& organization_id, const util::Uuid& chart_id, const std::string& number,
                            std::optional<util::Uuid> outlet_id = std::nullopt, const std::string& account_type = "cash",
                            double balance = 0, bool is_system = false, int age_s = 0) {
        return seed(seed::Account{.organization_id = organization_id,
                                  .outlet_id = outlet_id,
                                  .chart_of_account_id = chart_id,
                                  .name = "Account " + number,
                                  .number = number,
                                  .account_type = account_type,
                                  .opening_balance = balance,
                                  .current_balance = balance,
                                  .is_system = is_system,
                                  .age_s = age_s});
    }

    std::int64_t count_of(const std::string& table) { return std::stoll(scalar("SELECT count(*) FROM " + table)); }

    // Every row of the table as JSON text, in id order: a snapshot for "nothing changed".
    std::string snapshot(const std::string& table) {
        return scalar("SELECT coalesce(string_agg(row_to_json(t)::text, E'\\n' ORDER BY t.id), '') FROM " + table +
                      " t");
    }
};

}  // namespace pos::apitest
