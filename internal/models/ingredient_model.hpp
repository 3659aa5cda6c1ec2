#pragma once
// Domain shapes of ingredients: the ingredient as answered (with its base unit
// when loaded), and the create and update requests decoded from the JSON body.

#include <optional>
#include <string>


#include "internal/models/unit_model.hpp"
#include "internal/util/error.hpp"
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
    std::optional<Unit> unit;   // left out of the JSON when not loaded

    // {"id","organization_id","outlet_id","name","unit_id","cost","stock",
    //  "is_semi_finished","is_active","metadata","created_at","updated_at","unit"}
    util::Json to_json() const;
};

// The reply form carries the same fields as the domain ingredient.
using IngredientResponse = Ingredient;

// Any decodable body is accepted; a missing key leaves the zero value.
struct CreateIngredientRequest {
    util::Uuid organization_id{};   // replaced by the caller's organization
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
