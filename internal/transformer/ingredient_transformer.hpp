#pragma once
// Conversions between the ingredient routes' shapes (contract) and the domain
// shapes (models): field-for-field copies, and the paged list. The create
// request's organization is not passed on: the rules take the caller's.

#include <vector>

#include "internal/contract/ingredient_contract.hpp"
#include "internal/models/ingredient_model.hpp"
#include "internal/models/paginated_response.hpp"

namespace pos::transformer {

models::CreateIngredientRequest CreateIngredientRequestToModel(const contract::CreateIngredientRequest& req);
models::UpdateIngredientRequest UpdateIngredientRequestToModel(const contract::UpdateIngredientRequest& req);

contract::IngredientDetailResponse IngredientResponseToContract(const models::IngredientResponse& ingredient);
contract::ListIngredientsResponse IngredientPageToContract(
    const models::PaginatedResponse<models::IngredientResponse>& page);

}  // namespace pos::transformer
