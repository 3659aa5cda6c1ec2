#pragma once
// Reading the ingredient routes' bodies into the domain requests: unknown keys are
// ignored, a missing key leaves the zero value, a value of the wrong type fails
// with the decoder's text ("json: cannot unmarshal ... models.<Shape> ...").

#include <nlohmann/json.hpp>

#include "internal/models/ingredient_model.hpp"
#include "internal/util/error.hpp"

namespace pos::contract {

Result<models::CreateIngredientRequest> DecodeCreateIngredientRequest(const nlohmann::json& body);
Result<models::UpdateIngredientRequest> DecodeUpdateIngredientRequest(const nlohmann::json& body);

}  // namespace pos::contract
