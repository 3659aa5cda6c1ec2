#pragma once
// The vendors table: a supplier an organization buys from. Optional texts are
// NULL when never given; a given empty text is stored as empty.

#include <optional>
#include <string>

#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::entities {

struct Vendor {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::string name;                            // at most 255
    std::optional<std::string> email;            // at most 255
    std::optional<std::string> phone_number;     // at most 20
    std::optional<std::string> address;
    std::optional<std::string> contact_person;   // at most 255
    std::optional<std::string> tax_number;       // at most 50
    std::optional<std::string> payment_terms;    // at most 100
    std::optional<std::string> notes;
    bool is_active = true;                       // only active vendors are in the active list
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    static constexpr const char* TableName() { return "vendors"; }

    // The system, not the database default, chooses a new vendor's id.
    void BeforeCreate() {
        if (util::is_nil(id)) id = util::new_uuid();
    }
};

}  // namespace pos::entities
