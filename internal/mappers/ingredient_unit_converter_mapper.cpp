/*
 * Copies a unit converter row into its reply and passes the loaded relations to the ingredient and
 * unit mappers. The ids of the ingredient and both units are copied whether or not the relations
 * were loaded.
 */
#include "internal/mappers/ingredient_unit_converter_mapper.hpp"

#include "internal/mappers/ingredient_mapper.hpp"
#include "internal/mappers/unit_mapper.hpp"

namespace pos::mappers {

models::IngredientUnitConverterResponse IngredientUnitConverterEntityToResponse(
    const entities::IngredientUnitConverter& c) {
    models::IngredientUnitConverterResponse r;
    r.id = c.id;
    r.organization_id = c.organization_id;
    r.ingredient_id = c.ingredient_id;
    r.from_unit_id = c.from_unit_id;
    r.to_unit_id = c.to_unit_id;
    r.conversion_factor = c.conversion_factor;
    r.is_active = c.is_active;
    r.created_at = c.created_at;
    r.updated_at = c.updated_at;
    r.created_by = c.created_by;
    r.updated_by = c.updated_by;
    // The ingredient mapper also converts the ingredient's own unit when that is loaded,
    // separately from the two units below.
    if (c.ingredient) r.ingredient = MapIngredientEntityToResponse(*c.ingredient);
    if (c.from_unit) r.from_unit = MapUnitEntityToModel(*c.from_unit);
    if (c.to_unit) r.to_unit = MapUnitEntityToModel(*c.to_unit);
    return r;
}

}  // namespace pos::mappers
