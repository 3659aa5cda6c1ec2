#pragma once
// Request and reply shapes of the chart-of-account routes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "internal/contract/chart_of_account_type_contract.hpp"
#include "internal/util/error.hpp"
#include "internal/util/json.hpp"
#include "internal/util/uuid.hpp"

namespace pos::contract {

// A missing key leaves its field empty (the all-zero UUID, the empty text).
struct CreateChartOfAccountRequest {
    util::Uuid chart_of_account_type_id{};
    std::optional<util::Uuid> parent_id;
    std::string name;
    std::string code;
    std::optional<std::string> description;

    static Result<CreateChartOfAccountRequest> FromJson(const nlohmann::json& body);
};

// A key that is missing or null leaves its field unchanged.
struct UpdateChartOfAccountRequest {
    std::optional<util::Uuid> chart_of_account_type_id;
    std::optional<util::Uuid> parent_id;
    std::optional<std::string> name;
    std::optional<std::string> code;
    std::optional<std::string> description;
    std::optional<bool> is_active;

    static Result<UpdateChartOfAccountRequest> FromJson(const nlohmann::json& body);
};

// The list's query string; only the type and the parent filter.
struct ListChartOfAccountsRequest {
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
    std::string created_at;
    std::string updated_at;
    std::optional<ChartOfAccountTypeResponse> chart_of_account_type;   // left out when absent
    std::shared_ptr<const ChartOfAccountResponse> parent;              // left out when absent
    std::vector<ChartOfAccountResponse> children;                      // left out when empty

    util::Json to_json() const;
};

}  // namespace pos::contract
