#pragma once
// Conversion of a customer record to its domain reply (every column).

#include "internal/entities/customer_entity.hpp"
#include "internal/models/customer_model.hpp"

namespace pos::mappers {

models::CustomerResponse CustomerEntityToResponse(const entities::Customer& customer);

}  // namespace pos::mappers
