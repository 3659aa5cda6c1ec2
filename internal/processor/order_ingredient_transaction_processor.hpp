#pragma once
// The rules of the ingredient-use ledger: the quantity rules on every write,
// the record built for a new row (fresh id, the caller's organization, outlet
// and user, the current time when no date is given), read-back after writes,
// the paging defaults of the list and the summary per ingredient. Every
// operation works within the organization it is given and runs in the
// transaction the context carries, if any.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/models/order_ingredient_transaction_model.hpp"
#include "internal/repository/ingredient_repository.hpp"
#include "internal/repository/order_ingredient_transaction_repository.hpp"
#include "internal/repository/product_recipe_repository.hpp"
#include "internal/repository/unit_repository.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::processor {

// The store's filters for a list or summary request: each given id, and each
// given date as RFC 3339 text to the whole second ("Z" for UTC, otherwise the
// date's offset; the zero time as "0001-01-01T00:00:00Z").
repository::OrderIngredientTransactionFilters OrderIngredientTransactionFiltersOf(
    const models::ListOrderIngredientTransactionsRequest& req);

class OrderIngredientTransactionProcessor {
public:
    virtual ~OrderIngredientTransactionProcessor() = default;

    // All or nothing on the rules: the first request (numbered from 0) that
    // breaks one ends the call before anything is written.
    virtual Result<std::vector<models::OrderIngredientTransactionResponse>> BulkCreateOrderIngredientTransactions(
        const appcontext::Context& ctx, const std::vector<models::CreateOrderIngredientTransactionRequest>& transactions,
        const util::Uuid& organization_id, const util::Uuid& outlet_id, const util::Uuid& created_by) = 0;
    // The rows a sale of quantity units of the product would record, one per
    // recipe line (ingredient, quantities and unit only).
    virtual Result<std::vector<models::CreateOrderIngredientTransactionRequest>> CalculateWasteQuantities(
        const appcontext::Context& ctx, const util::Uuid& product_id, double quantity,
        const util::Uuid& organization_id) = 0;
    virtual Result<models::OrderIngredientTransactionResponse> CreateOrderIngredientTransaction(
        const appcontext::Context& ctx, const models::CreateOrderIngredientTransactionRequest& request,
        const util::Uuid& organization_id, const util::Uuid& outlet_id, const util::Uuid& created_by) = 0;
    virtual Status DeleteOrderIngredientTransaction(const appcontext::Context& ctx, const util::Uuid& id,
                                                    const util::Uuid& organization_id) = 0;
    virtual Result<models::OrderIngredientTransactionResponse> GetOrderIngredientTransactionByID(
        const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) = 0;
    // No matching row gives no result (not an empty list).
    virtual Result<std::optional<std::vector<models::OrderIngredientTransactionSummary>>>
    GetOrderIngredientTransactionSummary(const appcontext::Context& ctx,
                                         const models::ListOrderIngredientTransactionsRequest& request,
                                         const util::Uuid& organization_id) = 0;
    virtual Result<std::vector<models::OrderIngredientTransactionResponse>> GetOrderIngredientTransactionsByIngredient(
        const appcontext::Context& ctx, const util::Uuid& ingredient_id, const util::Uuid& organization_id) = 0;
    virtual Result<std::vector<models::OrderIngredientTransactionResponse>> GetOrderIngredientTransactionsByOrder(
        const appcontext::Context& ctx, const util::Uuid& order_id, const util::Uuid& organization_id) = 0;
    virtual Result<std::vector<models::OrderIngredientTransactionResponse>> GetOrderIngredientTransactionsByOrderItem(
        const appcontext::Context& ctx, const util::Uuid& order_item_id, const util::Uuid& organization_id) = 0;
    // One page and the count of every match.
    virtual Result<std::pair<std::vector<models::OrderIngredientTransactionResponse>, std::int64_t>>
    ListOrderIngredientTransactions(const appcontext::Context& ctx,
                                    const models::ListOrderIngredientTransactionsRequest& request,
                                    const util::Uuid& organization_id) = 0;
    // The given fields over the stored row; the quantity rules apply to the result.
    virtual Result<models::OrderIngredientTransactionResponse> UpdateOrderIngredientTransaction(
        const appcontext::Context& ctx, const util::Uuid& id,
        const models::UpdateOrderIngredientTransactionRequest& request, const util::Uuid& organization_id) = 0;
};

class OrderIngredientTransactionProcessorImpl : public OrderIngredientTransactionProcessor {
public:
    OrderIngredientTransactionProcessorImpl(
        std::shared_ptr<repository::OrderIngredientTransactionRepository> orderIngredientTransactionRepo,
        std::shared_ptr<repository::ProductRecipeRepository> productRecipeRepo,
        std::shared_ptr<repository::IngredientRepository> ingredientRepo,
        std::shared_ptr<repository::UnitRepository> unitRepo)
        : orderIngredientTransactionRepo_(std::move(orderIngredientTransactionRepo)),
          productRecipeRepo_(std::move(productRecipeRepo)),
          ingredientRepo_(std::move(ingredientRepo)),
          unitRepo_(std::move(unitRepo)) {}

    Result<std::vector<models::OrderIngredientTransactionResponse>> BulkCreateOrderIngredientTransactions(
        const appcontext::Context& ctx, const std::vector<models::CreateOrderIngredientTransactionRequest>& transactions,
        const util::Uuid& organization_id, const util::Uuid& outlet_id, const util::Uuid& created_by) override;
    Result<std::vector<models::CreateOrderIngredientTransactionRequest>> CalculateWasteQuantities(
        const appcontext::Context& ctx, const util::Uuid& product_id, double quantity,
        const util::Uuid& organization_id) override;
    Result<models::OrderIngredientTransactionResponse> CreateOrderIngredientTransaction(
        const appcontext::Context& ctx, const models::CreateOrderIngredientTransactionRequest& request,
        const util::Uuid& organization_id, const util::Uuid& outlet_id, const util::Uuid& created_by) override;
    Status DeleteOrderIngredientTransaction(const appcontext::Context& ctx, const util::Uuid& id,
                                            const util::Uuid& organization_id) override;
    Result<models::OrderIngredientTransactionResponse> GetOrderIngredientTransactionByID(
        const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) override;
    Result<std::optional<std::vector<models::OrderIngredientTransactionSummary>>> GetOrderIngredientTransactionSummary(
        const appcontext::Context& ctx, const models::ListOrderIngredientTransactionsRequest& request,
        const util::Uuid& organization_id) override;
    Result<std::vector<models::OrderIngredientTransactionResponse>> GetOrderIngredientTransactionsByIngredient(
        const appcontext::Context& ctx, const util::Uuid& ingredient_id, const util::Uuid& organization_id) override;
    Result<std::vector<models::OrderIngredientTransactionResponse>> GetOrderIngredientTransactionsByOrder(
        const appcontext::Context& ctx, const util::Uuid& order_id, const util::Uuid& organization_id) override;
    Result<std::vector<models::OrderIngredientTransactionResponse>> GetOrderIngredientTransactionsByOrderItem(
        const appcontext::Context& ctx, const util::Uuid& order_item_id, const util::Uuid& organization_id) override;
    Result<std::pair<std::vector<models::OrderIngredientTransactionResponse>, std::int64_t>>
    ListOrderIngredientTransactions(const appcontext::Context& ctx,
                                    const models::ListOrderIngredientTransactionsRequest& request,
                                    const util::Uuid& organization_id) override;
    Result<models::OrderIngredientTransactionResponse> UpdateOrderIngredientTransaction(
        const appcontext::Context& ctx, const util::Uuid& id,
        const models::UpdateOrderIngredientTransactionRequest& request, const util::Uuid& organization_id) override;

private:
    std::shared_ptr<repository::OrderIngredientTransactionRepository> orderIngredientTransactionRepo_;
    std::shared_ptr<repository::ProductRecipeRepository> productRecipeRepo_;
    std::shared_ptr<repository::IngredientRepository> ingredientRepo_;
    std::shared_ptr<repository::UnitRepository> unitRepo_;
};

}  // namespace pos::processor
