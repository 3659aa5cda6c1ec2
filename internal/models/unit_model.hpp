#pragma once
// Domain shapes of units: the unit as answered, and the create and update
// requests decoded from the JSON body.

#include <optional>
#include <string>


#include "internal/util/error.hpp"
#include "internal/util/json.hpp"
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

    // {"id","organization_id","outlet_id","name","abbreviation","is_active",
    //  "deleted_at" (left out when null),"created_at","updated_at"}
    util::Json to_json() const;
};

// The reply form carries the same fields as the domain unit.
using UnitResponse = Unit;

// Any decodable body is accepted; a missing key leaves the zero value.
struct CreateUnitRequest {
    util::Uuid organization_id{};   // replaced by the caller's organization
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
