#pragma once
// Domain shapes of charts of accounts: the rules' requests and the entry as
// answered, with its loaded type, parent and direct children.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/models/chart_of_account_type_model.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::models {

struct CreateChartOfAccountRequest {
    util::Uuid chart_of_account_type_id{};
    std::optional<util::Uuid> parent_id;
    std::string name;
    std::string code;
    std::optional<std::string> description;
};

// Each field given replaces the stored one; none can be cleared.
struct UpdateChartOfAccountRequest {
    std::optional<util::Uuid> chart_of_account_type_id;
    std::optional<util::Uuid> parent_id;
    std::optional<std::string> name;
    std::optional<std::string> code;
    std::optional<std::string> description;
    std::optional<bool> is_active;
};

// Organization and outlet are the caller's (the all-zero UUID: none); only
// they, the type and the parent take part in the query.
struct ListChartOfAccountsRequest {
    util::Uuid organization_id{};
    util::Uuid outlet_id{};
    std::optional<util::Uuid> chart_of_account_type_id;
    std::optional<util::Uuid> parent_id;
    std::optional<bool> is_active;
    std::optional<bool> is_system;
    std::int64_t page = 1;
    std::int64_t limit = 10;
};

struct ChartOfAccountResponse {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::optional<util::Uuid> outlet_id;
    util::Uuid chart_of_account_type_id{};
    std::optional<util::Uuid> parent_id;
    std::string name;
    std::string code;
    std::optional<std::string> description;
    bool is_active = true;
    bool is_system = false;
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
    // Empty when not loaded.
    std::optional<ChartOfAccountTypeResponse> chart_of_account_type;
    std::shared_ptr<const ChartOfAccountResponse> parent;
    std::vector<ChartOfAccountResponse> children;
};

}  // namespace pos::models
