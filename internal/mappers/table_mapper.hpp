#pragma once
// Conversion of a table record to its domain reply: every column, and the
// occupying order's own columns when the read loaded it.

#include "internal/entities/table_entity.hpp"
#include "internal/models/table_model.hpp"

namespace pos::mappers {

models::TableResponse TableEntityToResponse(const entities::Table& table);

}  // namespace pos::mappers
