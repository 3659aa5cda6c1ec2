#pragma once
// The customers table: the people an organization sells to.

#include <optional>
#include <string>

#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::entities {

struct Customer {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::string name;
    std::optional<std::string> email;       // one customer per address within the organization
    std::optional<std::string> phone;
    std::optional<std::string> address;
    bool is_default = false;                // at most one default customer per organization
    bool is_active = true;
    util::JsonMap metadata = util::JsonMap::object();
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    static constexpr const char* TableName() { return "customers"; }

    void BeforeCreate() {
        if (util::is_nil(id)) id = util::new_uuid();
    }
};

}  // namespace pos::entities
