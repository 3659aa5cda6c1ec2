/*
 * Declares stateless conversions that take their input by const reference and return a new value,
 * so they can be called in any order.
 */
#pragma once
// Conversions between the converter routes' shapes (contract) and the domain
// shapes (models): requests field for field, replies cut down to the short
// forms of the ingredient and units.

#include <vector>

#include "internal/contract/ingredient_unit_converter_contract.hpp"
#include "internal/models/ingredient_unit_converter_model.hpp"

namespace pos::transformer {

models::CreateIngredientUnitConverterRequest CreateIngredientUnitConverterRequestToModel(
    const contract::CreateIngredientUnitConverterRequest& req);
// Has no ingredient_id, unlike the create request; the converter to change must be identified
// separately.
models::UpdateIngredientUnitConverterRequest UpdateIngredientUnitConverterRequestToModel(
    const contract::UpdateIngredientUnitConverterRequest& req);
models::ListIngredientUnitConvertersRequest ListIngredientUnitConvertersRequestToModel(
    const contract::ListIngredientUnitConvertersRequest& req);
models::ConvertUnitRequest ConvertUnitRequestToModel(const contract::ConvertUnitRequest& req);

// The two short forms hold id and name, and are also the building blocks of the larger replies
// below.
contract::UnitResponse UnitModelToShortResponse(const models::UnitResponse& unit);
contract::IngredientResponse IngredientModelToShortResponse(const models::IngredientResponse& ingredient);
// The ingredient and units are filled in only when the model holds them; their ids are given
// regardless.
contract::IngredientUnitConverterResponse IngredientUnitConverterModelResponseToResponse(
    const models::IngredientUnitConverterResponse& resp);
// One reply for each converter, in the same order; an empty list gives an empty list.
std::vector<contract::IngredientUnitConverterResponse> IngredientUnitConverterModelResponsesToResponses(
    const std::vector<models::IngredientUnitConverterResponse>& resps);
// Reports a conversion already carried out; nothing is calculated.
contract::ConvertUnitResponse ConvertUnitModelResponseToResponse(const models::ConvertUnitResponse& resp);
contract::IngredientUnitsResponse IngredientUnitsModelResponseToResponse(const models::IngredientUnitsResponse& resp);

}  // namespace pos::transformer
