#pragma once
// The ingredient_unit_converters table: for one ingredient of one organization,
// one unit of from_unit equals conversion_factor units of to_unit.

#include <optional>

#include "internal/entities/ingredient_entity.hpp"
#include "internal/entities/unit_entity.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::entities {

// Inserted without an id: the database default gives it, and the insert
// returns it into the record.
struct IngredientUnitConverter {
    util::Uuid id{};
    util::Uuid organization_id{};
    util::Uuid ingredient_id{};
    util::Uuid from_unit_id{};
    util::Uuid to_unit_id{};
    double conversion_factor = 0;   // numeric(15,6): to units in one from unit
    bool is_active = true;          // only active converters take part in lookups and conversions
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
    util::Uuid created_by{};
    util::Uuid updated_by{};

    // Relations, each loaded by its id alone; empty when not loaded or when the row is gone.
    std::optional<Ingredient> ingredient;   // without its own unit
    std::optional<Unit> from_unit;
    std::optional<Unit> to_unit;

    static constexpr const char* TableName() { return "ingredient_unit_converters"; }

    // Gives an empty id a random one. The store does not call it: new rows take
    // the database default.
    void BeforeCreate() {
        if (util::is_nil(id)) id = util::new_uuid();
    }
};

}  // namespace pos::entities
