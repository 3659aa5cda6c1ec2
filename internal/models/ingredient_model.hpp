#pragma once
// Domain shapes of ingredients: the ingredient as the rules answer it (with its
// base unit when loaded), and the create and update requests.

#include <optional>
#include <string>

#include "internal/models/unit_model.hpp"
#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::models {

struct Ingredient {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::optional<util::Uuid> outlet_id;
    std::string name;
    util::Uuid unit_id{};
    double cost = 0;
    double stock = 0;
    bool is_semi_finished = false;
    bool is_active = true;
    util::JsonMap metadata = util::JsonMap::object();   // may be the JSON null
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
    std::optional<Unit> unit;   // empty when not loaded
};

// The reply form carries the same fields as the domain ingredient.
using IngredientResponse = Ingredient;

// A new ingredient of the caller's organization.
struct CreateIngredientRequest {
    std::optional<util::Uuid> outlet_id;
    std::string name;
    util::Uuid unit_id{};
    double cost = 0;
    double stock = 0;
    bool is_semi_finished = false;
    bool is_active = false;
    std::optional<util::JsonMap> metadata;
};

struct UpdateIngredientRequest {
    std::optional<util::Uuid> outlet_id;
    std::string name;
    util::Uuid unit_id{};
    double cost = 0;
    double stock = 0;
    bool is_semi_finished = false;
    bool is_active = false;
    std::optional<util::JsonMap> metadata;
};

}  // namespace pos::models
