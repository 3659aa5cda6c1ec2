#pragma once
// Domain shapes of units: the unit as answered, and the create and update
// requests. The wire forms are these same shapes; reading and writing them is
// the contract's (internal/contract/unit_contract.hpp).

#include <optional>
#include <string>

#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::models {

struct Unit {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::optional<util::Uuid> outlet_id;
    std::string name;
    std::optional<std::string> abbreviation;
    bool is_active = true;
    std::optional<util::Timestamp> deleted_at;
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
};

// The reply form carries the same fields as the domain unit.
using UnitResponse = Unit;

// Any decodable body is accepted; a missing key leaves the zero value.
struct CreateUnitRequest {
    // Read from the body (a value of the wrong type refuses it) but never
    // stored: a new unit belongs to the caller's organization.
    util::Uuid organization_id{};
    std::optional<util::Uuid> outlet_id;
    std::string name;
    std::optional<std::string> abbreviation;
    bool is_active = false;
};

struct UpdateUnitRequest {
    std::optional<util::Uuid> outlet_id;
    std::string name;
    std::optional<std::string> abbreviation;
    bool is_active = false;
};

}  // namespace pos::models
