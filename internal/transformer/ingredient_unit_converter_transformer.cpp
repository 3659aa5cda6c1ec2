/*
 * Copies converter requests into models and results into replies. The replies rest on two small
 * functions that reduce a unit or an ingredient to id and name, and the converter, conversion and
 * unit list replies call these. No quantity is converted here; amounts and factors arrive already
 * computed.
 */
#include "internal/transformer/ingredient_unit_converter_transformer.hpp"

namespace pos::transformer {

models::CreateIngredientUnitConverterRequest CreateIngredientUnitConverterRequestToModel(
    const contract::CreateIngredientUnitConverterRequest& req) {
    return {req.ingredient_id, req.from_unit_id, req.to_unit_id, req.conversion_factor, req.is_active};
}

models::UpdateIngredientUnitConverterRequest UpdateIngredientUnitConverterRequestToModel(
    const contract::UpdateIngredientUnitConverterRequest& req) {
    // An update carries no ingredient_id, so a converter's ingredient cannot be changed through
    // this request.
    return {req.from_unit_id, req.to_unit_id, req.conversion_factor, req.is_active};
}

models::ListIngredientUnitConvertersRequest ListIngredientUnitConvertersRequestToModel(
    const contract::ListIngredientUnitConvertersRequest& req) {
    // The filters come first and the paging last; from_unit_id and to_unit_id must keep this
    // order, since a swap would reverse the direction filtered on.
    return {req.ingredient_id, req.from_unit_id, req.to_unit_id, req.is_active, req.search, req.page, req.limit};
}

models::ConvertUnitRequest ConvertUnitRequestToModel(const contract::ConvertUnitRequest& req) {
    return {req.ingredient_id, req.from_unit_id, req.to_unit_id, req.quantity};
}

// Only id and name are kept; the unit's other details do not reach the reply.
contract::UnitResponse UnitModelToShortResponse(const models::UnitResponse& unit) { return {unit.id, unit.name}; }

contract::IngredientResponse IngredientModelToShortResponse(const models::IngredientResponse& ingredient) {
    return {ingredient.id, ingredient.name};
}

contract::IngredientUnitConverterResponse IngredientUnitConverterModelResponseToResponse(
    const models::IngredientUnitConverterResponse& m) {
    contract::IngredientUnitConverterResponse r;
    r.id = m.id;
    r.organization_id = m.organization_id;
    r.ingredient_id = m.ingredient_id;
    r.from_unit_id = m.from_unit_id;
    r.to_unit_id = m.to_unit_id;
    r.conversion_factor = m.conversion_factor;
    r.is_active = m.is_active;
    r.created_at = m.created_at;
    r.updated_at = m.updated_at;
    r.created_by = m.created_by;
    r.updated_by = m.updated_by;
    // The ingredient and both units may be absent from the model. Each is tested separately before
    // it is dereferenced, and an absent one leaves its reply field at the default while the id
    // copied above is still given.
    if (m.ingredient) r.ingredient = IngredientModelToShortResponse(*m.ingredient);
    if (m.from_unit) r.from_unit = UnitModelToShortResponse(*m.from_unit);
    if (m.to_unit) r.to_unit = UnitModelToShortResponse(*m.to_unit);
    return r;
}

std::vector<contract::IngredientUnitConverterResponse> IngredientUnitConverterModelResponsesToResponses(
    const std::vector<models::IngredientUnitConverterResponse>& resps) {
    std::vector<contract::IngredientUnitConverterResponse> out;
    // Reserving the known size avoids reallocations while the replies are added; order and length
    // match the input.
    out.reserve(resps.size());
    for (const auto& r : resps) out.push_back(IngredientUnitConverterModelResponseToResponse(r));
    return out;
}

contract::ConvertUnitResponse ConvertUnitModelResponseToResponse(const models::ConvertUnitResponse& m) {
    // The order pairs each quantity with its unit: from quantity, from unit, to quantity, to unit,
    // then the factor and the ingredient. Unlike in the converter reply, the units and ingredient
    // are used without a presence test.
    return {m.from_quantity, UnitModelToShortResponse(m.from_unit), m.to_quantity, UnitModelToShortResponse(m.to_unit),
            m.conversion_factor, IngredientModelToShortResponse(m.ingredient)};
}

contract::IngredientUnitsResponse IngredientUnitsModelResponseToResponse(const models::IngredientUnitsResponse& m) {
    contract::IngredientUnitsResponse r;
    r.ingredient_id = m.ingredient_id;
    r.ingredient_name = m.ingredient_name;
    r.base_unit_id = m.base_unit_id;
    r.base_unit_name = m.base_unit_name;
    // Units keep the model's order, and an empty list stays empty; the base unit is given by the
    // fields above and is not added here.
    for (const auto& u : m.units) r.units.push_back(UnitModelToShortResponse(u));
    return r;
}

}  // namespace pos::transformer
