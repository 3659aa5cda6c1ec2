#pragma once
// Domain shapes of accounts: the rules' requests and the account as answered,
// with its loaded chart of account.

#include <cstdint>
#include <optional>
#include <string>

#include "internal/models/chart_of_account_model.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::models {

struct CreateAccountRequest {
    util::Uuid chart_of_account_id{};
    std::string name;
    std::string number;
    std::string account_type;
    double opening_balance = 0;
    std::optional<std::string> description;
};

// Each field given replaces the stored one; none can be cleared. The current
// balance changes only through the balance operation.
struct UpdateAccountRequest {
    std::optional<util::Uuid> chart_of_account_id;
    std::optional<std::string> name;
    std::optional<std::string> number;
    std::optional<std::string> account_type;
    std::optional<double> opening_balance;
    std::optional<std::string> description;
    std::optional<bool> is_active;
};

// Only the chart of account and the account type filter; organization and
// outlet come from the caller.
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
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
    std::optional<ChartOfAccountResponse> chart_of_account;   // empty when not loaded
};

}  // namespace pos::models
