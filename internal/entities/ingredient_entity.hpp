#pragma once
// The ingredients table: a stock item that recipes consume. Its stock and unit
// cost are counted in its base unit and kept in its own row.

#include <optional>
#include <string>

#include "internal/entities/unit_entity.hpp"
#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::entities {

// The free-form "metadata" column (sorted keys); NULL reads as {}.
using Metadata = util::JsonMap;

// No BeforeCreate: the processor gives every new ingredient its id.
struct Ingredient {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::optional<util::Uuid> outlet_id;   // null for an organization-wide ingredient
    std::string name;                      // at most 255 characters
    util::Uuid unit_id{};                  // the base unit: stock and cost are counted in it
    double cost = 0;                       // numeric(10,2): cost of one base unit
    double stock = 0;                      // numeric(10,2): quantity on hand; may go negative
    bool is_semi_finished = false;
    bool is_active = true;
    // A JSON object; a JSON null is kept as null (an update without metadata stores it).
    Metadata metadata = Metadata::object();
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    // The base unit, loaded by its id alone (a deleted unit still shows); empty when not loaded.
    std::optional<Unit> unit;

    static constexpr const char* TableName() { return "ingredients"; }
};

}  // namespace pos::entities
