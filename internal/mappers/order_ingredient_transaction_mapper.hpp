#pragma once
// Conversions of ingredient-use records to their domain forms, and the sum of
// use and waste per ingredient.

#include <optional>
#include <vector>

#include "internal/entities/order_ingredient_transaction_entity.hpp"
#include "internal/models/order_ingredient_transaction_model.hpp"

namespace pos::mappers {

// The sixteen columns one for one; loaded relations are not carried over.
models::OrderIngredientTransactionResponse MapOrderIngredientTransactionEntityToResponse(
    const entities::OrderIngredientTransaction& transaction);
std::vector<models::OrderIngredientTransactionResponse> MapOrderIngredientTransactionEntitiesToResponses(
    const std::vector<entities::OrderIngredientTransaction>& transactions);

// One summary per ingredient, in the order the ingredients first appear in the
// rows (the store reads them by ingredient, oldest first): the name of the
// row's loaded ingredient ("" when none), the sums of gross, net and waste, the
// unit of the ingredient's first row, and waste / gross * 100 when the gross
// sum is positive (else 0). Nothing is rounded. No rows give no result.
std::optional<std::vector<models::OrderIngredientTransactionSummary>> MapOrderIngredientTransactionSummary(
    const std::vector<entities::OrderIngredientTransaction>& transactions);

}  // namespace pos::mappers
