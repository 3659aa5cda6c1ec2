#pragma once
// Conversion of a converter record to its domain reply: every column, the
// loaded ingredient and units; a relation that was not loaded stays empty.

#include "internal/entities/ingredient_unit_converter_entity.hpp"
#include "internal/models/ingredient_unit_converter_model.hpp"

namespace pos::mappers {

models::IngredientUnitConverterResponse IngredientUnitConverterEntityToResponse(
    const entities::IngredientUnitConverter& converter);

}  // namespace pos::mappers
