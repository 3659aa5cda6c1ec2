#pragma once
// The organization row: a tenant, with its outlets when a query loads them.

#include <optional>
#include <string>
#include <vector>

#include "internal/entities/outlet_entity.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::entities {

struct Organization {
    util::Uuid id{};
    std::string name;
    std::optional<std::string> email;
    std::optional<std::string> phone_number;
    std::string plan_type;                  // "basic", "premium" or "enterprise"
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    // Loaded only by OrganizationRepository::GetWithOutlets.
    std::vector<Outlet> Outlets;

    static constexpr const char* TableName() { return "organizations"; }

    // Gives a record without id a fresh random one before it is inserted.
    void BeforeCreate() {
        if (util::is_nil(id)) id = util::new_uuid();
    }
};

}  // namespace pos::entities
