#pragma once
// Conversions of category records to the domain reply, and of the domain reply
// to the route's reply.

#include <vector>

#include "internal/contract/category_contract.hpp"
#include "internal/entities/category_entity.hpp"
#include "internal/models/category_model.hpp"

namespace pos::mappers {

// The image URL is the metadata's "image_url" when it is a text; the sort order
// its "sort_order" when it is a number (a fraction truncated toward zero), else
// 0; the active flag is always true.
models::CategoryResponse CategoryEntityToResponse(const entities::Category& category);

// Every reply shows the business type "restaurant" and an empty metadata object,
// whatever the row holds.
contract::CategoryResponse CategoryResponseToContract(const models::CategoryResponse& category);
std::vector<contract::CategoryResponse> CategoryResponsesToContract(const std::vector<models::CategoryResponse>& list);

}  // namespace pos::mappers
