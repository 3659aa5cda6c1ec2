/*
 * Copies ingredient rows into the domain model in one function, which the optional, list and reply
 * variants all call. A new ingredient field therefore needs copying in one place only.
 */
#include "internal/mappers/ingredient_mapper.hpp"

#include "internal/mappers/unit_mapper.hpp"

namespace pos::mappers {

models::Ingredient MapIngredientEntityToModel(const entities::Ingredient& i) {
    models::Ingredient m;
    m.id = i.id;
    m.organization_id = i.organization_id;
    m.outlet_id = i.outlet_id;
    m.name = i.name;
    m.unit_id = i.unit_id;
    m.cost = i.cost;
    m.stock = i.stock;
    m.is_semi_finished = i.is_semi_finished;
    m.is_active = i.is_active;
    m.metadata = i.metadata;
    m.created_at = i.created_at;
    m.updated_at = i.updated_at;
    // Without a loaded unit the model still has unit_id, and its unit stays unset.
    if (i.unit) m.unit = MapUnitEntityToModel(*i.unit);
    return m;
}

std::optional<models::Ingredient> MapIngredientEntityToModel(const std::optional<entities::Ingredient>& ingredient) {
    if (!ingredient) return std::nullopt;
    // The dereferenced value selects the overload for a plain entity, so this is not a recursive
    // call.
    return MapIngredientEntityToModel(*ingredient);
}

// One model per row in the same order; an empty list gives an empty list.
std::vector<models::Ingredient> MapIngredientEntitiesToModels(const std::vector<entities::Ingredient>& ingredients) {
    std::vector<models::Ingredient> out;
    out.reserve(ingredients.size());
    for (const auto& i : ingredients) out.push_back(MapIngredientEntityToModel(i));
    return out;
}

// Returns the domain model as the reply, which relies on models::Ingredient being accepted as
// models::IngredientResponse.
models::IngredientResponse MapIngredientEntityToResponse(const entities::Ingredient& ingredient) {
    return MapIngredientEntityToModel(ingredient);
}

}  // namespace pos::mappers
