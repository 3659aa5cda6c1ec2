#pragma once
// Conversions between the category routes' shapes (contract) and the domain
// shapes (models). The routes pass only the name and the description on to the
// rules; every reply shows the business type "restaurant" and an empty metadata
// object, whatever the row holds.

#include <vector>

#include "internal/contract/category_contract.hpp"
#include "internal/models/category_model.hpp"

namespace pos::transformer {

// Name and description; no image URL, sort order 0.
models::CreateCategoryRequest CreateCategoryRequestToModel(const contract::CreateCategoryRequest& req);
// Name and description when given; no image URL, sort order or active flag.
models::UpdateCategoryRequest UpdateCategoryRequestToModel(const contract::UpdateCategoryRequest& req);

contract::CategoryResponse CategoryResponseToContract(const models::CategoryResponse& category);
std::vector<contract::CategoryResponse> CategoryResponsesToContract(const std::vector<models::CategoryResponse>& list);

}  // namespace pos::transformer
