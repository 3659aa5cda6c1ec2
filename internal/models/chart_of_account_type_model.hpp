#pragma once
// Domain shapes of chart-of-account types: the rules' requests and the type as
// answered (a copy of the row after the operation).

#include <optional>
#include <string>

#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::models {

struct CreateChartOfAccountTypeRequest {
    std::string name;
    std::string code;
    std::optional<std::string> description;
};

// Each field given replaces the stored one; absent fields keep theirs.
struct UpdateChartOfAccountTypeRequest {
    std::optional<std::string> name;
    std::optional<std::string> code;
    std::optional<std::string> description;
    std::optional<bool> is_active;
};

// The list's filters; the routes pass only "is_active".
struct ChartOfAccountTypeFilters {
    std::optional<bool> is_active;
};

struct ChartOfAccountTypeResponse {
    util::Uuid id{};
    std::string name;
    std::string code;
    std::optional<std::string> description;
    bool is_active = true;
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
};

}  // namespace pos::models
