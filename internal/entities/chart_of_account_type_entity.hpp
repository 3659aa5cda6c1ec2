#pragma once
// The chart_of_account_types table: the classes of chart-of-account entries,
// one list shared by every organization (the table has no organization column).

#include <optional>
#include <string>

#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::entities {

struct ChartOfAccountType {
    util::Uuid id{};
    std::string name;                          // at most 100 characters
    std::string code;                          // at most 10 characters, unique across all types
    std::optional<std::string> description;    // null when not given
    bool is_active = true;
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    static constexpr const char* TableName() { return "chart_of_account_types"; }

    // Gives an empty id a random one before insertion.
    void BeforeCreate() {
        if (util::is_nil(id)) id = util::new_uuid();
    }
};

}  // namespace pos::entities
