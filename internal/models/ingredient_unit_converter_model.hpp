#pragma once
// Domain shapes of ingredient unit converters: the requests of the converter
// rules and their replies, which carry the full ingredient and units.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "internal/models/ingredient_model.hpp"
#include "internal/models/unit_model.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::models {

struct CreateIngredientUnitConverterRequest {
    util::Uuid ingredient_id{};
    util::Uuid from_unit_id{};
    util::Uuid to_unit_id{};
    double conversion_factor = 0;
    std::optional<bool> is_active;   // true when absent
};

// Each field given replaces the stored one.
struct UpdateIngredientUnitConverterRequest {
    std::optional<util::Uuid> from_unit_id;
    std::optional<util::Uuid> to_unit_id;
    std::optional<double> conversion_factor;
    std::optional<bool> is_active;
};

struct ListIngredientUnitConvertersRequest {
    std::optional<util::Uuid> ingredient_id;
    std::optional<util::Uuid> from_unit_id;
    std::optional<util::Uuid> to_unit_id;
    std::optional<bool> is_active;
    std::string search;
    std::int64_t page = 1;
    std::int64_t limit = 10;
};

struct ConvertUnitRequest {
    util::Uuid ingredient_id{};
    util::Uuid from_unit_id{};
    util::Uuid to_unit_id{};
    double quantity = 0;
};

struct IngredientUnitConverterResponse {
    util::Uuid id{};
    util::Uuid organization_id{};
    util::Uuid ingredient_id{};
    util::Uuid from_unit_id{};
    util::Uuid to_unit_id{};
    double conversion_factor = 0;
    bool is_active = true;
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
    util::Uuid created_by{};
    util::Uuid updated_by{};
    // Empty when the relation was not loaded.
    std::optional<IngredientResponse> ingredient;
    std::optional<UnitResponse> from_unit;
    std::optional<UnitResponse> to_unit;
};

struct ConvertUnitResponse {
    double from_quantity = 0;
    UnitResponse from_unit;
    double to_quantity = 0;
    UnitResponse to_unit;
    double conversion_factor = 0;
    IngredientResponse ingredient;
};

struct IngredientUnitsResponse {
    util::Uuid ingredient_id{};
    std::string ingredient_name;
    util::Uuid base_unit_id{};
    std::string base_unit_name;
    std::vector<UnitResponse> units;   // the base unit first
};

}  // namespace pos::models
