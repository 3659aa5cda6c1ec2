#pragma once
// Reading the unit routes' bodies into the domain requests: unknown keys are
// ignored, a missing key leaves the zero value, a value of the wrong type fails
// with the decoder's text ("json: cannot unmarshal ... models.<Shape> ...").

#include <nlohmann/json.hpp>

#include "internal/models/unit_model.hpp"
#include "internal/util/error.hpp"

namespace pos::contract {

Result<models::CreateUnitRequest> DecodeCreateUnitRequest(const nlohmann::json& body);
Result<models::UpdateUnitRequest> DecodeUpdateUnitRequest(const nlohmann::json& body);

}  // namespace pos::contract
