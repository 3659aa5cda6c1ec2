#pragma once
// Request and reply shapes of the account routes.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "internal/contract/chart_of_account_contract.hpp"
#include "internal/util/error.hpp"
#include "internal/util/json.hpp"
#include "internal/util/uuid.hpp"

namespace pos::contract {

// A missing key leaves its field empty (the all-zero UUID, the empty text, 0).
struct CreateAccountRequest {
    util::Uuid chart_of_account_id{};
    std::string name;
    std::string number;
    std::string account_type;
    double opening_balance = 0;
    std::optional<std::string> description;

    static Result<CreateAccountRequest> FromJson(const nlohmann::json& body);
};

// A key that is missing or null leaves its field unchanged.
struct UpdateAccountRequest {
    std::optional<util::Uuid> chart_of_account_id;
    std::optional<std::string> name;
    std::optional<std::string> number;
    std::optional<std::string> account_type;
    std::optional<double> opening_balance;
    std::optional<std::string> description;
    std::optional<bool> is_active;

    static Result<UpdateAccountRequest> FromJson(const nlohmann::json& body);
};

// The new current balance; a missing amount reads as 0, which the check refuses.
struct UpdateAccountBalanceRequest {
    double amount = 0;

    static Result<UpdateAccountBalanceRequest> FromJson(const nlohmann::json& body);
};

// The list's query string; only the chart of account and the account type filter.
struct ListAccountsRequest {
    std::optional<util::Uuid> organization_id;
    std::optional<util::Uuid> outlet_id;
    std::optional<util::Uuid> chart_of_account_id;
    std::optional<std::string> account_type;
    std::optional<bool> is_active;
    std::optional<bool> is_system;
    std::int64_t page = 1;
    std::int64_t limit = 10;
};

struct AccountResponse {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::optional<util::Uuid> outlet_id;
    util::Uuid chart_of_account_id{};
    std::string name;
    std::string number;
    std::string account_type;
    double opening_balance = 0;
    double current_balance = 0;
    std::optional<std::string> description;
    bool is_active = true;
    bool is_system = false;
    std::string created_at;
    std::string updated_at;
    std::optional<ChartOfAccountResponse> chart_of_account;   // left out when absent

    util::Json to_json() const;
};

// {"balance": n}
struct AccountBalanceResponse {
    double balance = 0;
    util::Json to_json() const;
};

}  // namespace pos::contract
