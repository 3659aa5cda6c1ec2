#pragma once
// The units table: a unit of measure an organization defines for itself.
// Units are never removed: deleting one sets deleted_at, and every read of the
// unit store skips such rows.

#include <optional>
#include <string>

#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::entities {

// No BeforeCreate: the processor gives every new unit its id.
struct Unit {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::optional<util::Uuid> outlet_id;          // null for none; never checked against the outlets
    std::string name;                             // at most 255 characters
    std::optional<std::string> abbreviation;      // at most 50 characters; null when not given
    bool is_active = true;
    std::optional<util::Timestamp> deleted_at;    // set when the unit is deleted
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    static constexpr const char* TableName() { return "units"; }
};

}  // namespace pos::entities
