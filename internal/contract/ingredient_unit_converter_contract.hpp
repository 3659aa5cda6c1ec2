#pragma once
// Request and reply shapes of the unit converter routes, and the short forms of
// a unit and an ingredient that the converter and purchasing replies use.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "internal/contract/paged_list.hpp"
#include "internal/util/error.hpp"
#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::contract {

// {"id","name"} of a unit.
struct UnitResponse {
    util::Uuid id{};
    std::string name;
    util::Json to_json() const;
};

// {"id","name"} of an ingredient.
struct IngredientResponse {
    util::Uuid id{};
    std::string name;
    util::Json to_json() const;
};

// A missing UUID key decodes as the all-zero UUID.
struct CreateIngredientUnitConverterRequest {
    util::Uuid ingredient_id{};
    util::Uuid from_unit_id{};
    util::Uuid to_unit_id{};
    double conversion_factor = 0;
    std::optional<bool> is_active;

    static Result<CreateIngredientUnitConverterRequest> FromJson(const nlohmann::json& body);
};

// A key that is missing or null leaves its field unchanged.
struct UpdateIngredientUnitConverterRequest {
    std::optional<util::Uuid> from_unit_id;
    std::optional<util::Uuid> to_unit_id;
    std::optional<double> conversion_factor;
    std::optional<bool> is_active;

    static Result<UpdateIngredientUnitConverterRequest> FromJson(const nlohmann::json& body);
};

// Filled from the query string.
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

    static Result<ConvertUnitRequest> FromJson(const nlohmann::json& body);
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
    std::optional<IngredientResponse> ingredient;   // each left out when not loaded
    std::optional<UnitResponse> from_unit;
    std::optional<UnitResponse> to_unit;

    util::Json to_json() const;
};

// {"converters":[...],"total_count","page","limit","total_pages"}
struct ListIngredientUnitConvertersResponse : PagedList<IngredientUnitConverterResponse> {
    util::Json to_json() const { return PagedList::to_json("converters"); }
};

struct ConvertUnitResponse {
    double from_quantity = 0;
    UnitResponse from_unit;
    double to_quantity = 0;
    UnitResponse to_unit;
    double conversion_factor = 0;
    IngredientResponse ingredient;

    util::Json to_json() const;
};

struct IngredientUnitsResponse {
    util::Uuid ingredient_id{};
    std::string ingredient_name;
    util::Uuid base_unit_id{};
    std::string base_unit_name;
    std::vector<UnitResponse> units;

    util::Json to_json() const;
};

// A list of converters as the ingredient's converter route answers it.
util::Json ConvertersToJson(const std::vector<IngredientUnitConverterResponse>& converters);

}  // namespace pos::contract
