#pragma once
// Conversions of unit records to their domain form (every field one for one).

#include <vector>

#include "internal/entities/unit_entity.hpp"
#include "internal/models/unit_model.hpp"

namespace pos::mappers {

models::Unit MapUnitEntityToModel(const entities::Unit& unit);
std::vector<models::Unit> MapUnitEntitiesToModels(const std::vector<entities::Unit>& units);

}  // namespace pos::mappers
