#pragma once
// The outlet row: one shop, café or restaurant of an organization.

#include <optional>
#include <string>

#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::entities {

struct Outlet {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::string name;
    std::optional<std::string> address;     // null when the outlet has none
    std::optional<std::string> timezone;    // IANA name; null when the outlet has none
    std::string currency;                   // three letters; the table's default is 'USD'
    double tax_rate = 0;                    // a fraction, 0 to 1
    bool is_active = true;
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    static constexpr const char* TableName() { return "outlets"; }

    // Gives a record without id a fresh random one before it is inserted.
    void BeforeCreate() {
        if (util::is_nil(id)) id = util::new_uuid();
    }
};

}  // namespace pos::entities
