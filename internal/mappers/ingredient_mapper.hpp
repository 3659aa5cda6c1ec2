#pragma once
// Conversions of ingredient records to their domain and reply forms (every
// field copied, the unit converted when loaded).

#include <optional>
#include <vector>

#include "internal/entities/ingredient_entity.hpp"
#include "internal/models/ingredient_model.hpp"

namespace pos::mappers {

models::Ingredient MapIngredientEntityToModel(const entities::Ingredient& ingredient);
// No record gives no model.
std::optional<models::Ingredient> MapIngredientEntityToModel(const std::optional<entities::Ingredient>& ingredient);
std::vector<models::Ingredient> MapIngredientEntitiesToModels(const std::vector<entities::Ingredient>& ingredients);
models::IngredientResponse MapIngredientEntityToResponse(const entities::Ingredient& ingredient);

}  // namespace pos::mappers
