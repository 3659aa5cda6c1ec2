#pragma once
// The ingredient-use service, through which the HTTP routes and the sales
// subsystem record and read ingredient use. Each operation takes the caller's
// organization (and, for writes, outlet and user) from the request context,
// calls the rule of the same name and wraps a failure with its own text. Every
// operation runs in the transaction the context carries, if any: sales calls
// BulkCreateOrderIngredientTransactions inside its order's unit of work, so the
// rows are kept or dropped with the order.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/order_ingredient_transaction_contract.hpp"
#include "internal/db/tx_manager.hpp"
#include "internal/processor/order_ingredient_transaction_processor.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::service {

class OrderIngredientTransactionService {
public:
    // txManager is held for callers' units of work; no operation opens one itself.
    OrderIngredientTransactionService(std::shared_ptr<processor::OrderIngredientTransactionProcessor> processor,
                                      std::shared_ptr<db::TxManager> txManager)
        : orderIngredientTransactionProcessor_(std::move(processor)), txManager_(std::move(txManager)) {}
    virtual ~OrderIngredientTransactionService() = default;

    // "failed to bulk create order ingredient transactions: %w"
    virtual Result<std::vector<contract::OrderIngredientTransactionResponse>> BulkCreateOrderIngredientTransactions(
        const appcontext::Context& ctx, const std::vector<contract::CreateOrderIngredientTransactionRequest>& requests);
    // "failed to create order ingredient transaction: %w"
    virtual Result<contract::OrderIngredientTransactionResponse> CreateOrderIngredientTransaction(
        const appcontext::Context& ctx, const contract::CreateOrderIngredientTransactionRequest& request);
    // "failed to delete order ingredient transaction: %w"; a missing row is no failure.
    virtual Status DeleteOrderIngredientTransaction(const appcontext::Context& ctx, const util::Uuid& id);
    // "failed to get order ingredient transaction: %w"
    virtual Result<contract::OrderIngredientTransactionResponse> GetOrderIngredientTransactionByID(
        const appcontext::Context& ctx, const util::Uuid& id);
    // "failed to get order ingredient transaction summary: %w"; no matching row gives no result.
    virtual Result<std::optional<std::vector<contract::OrderIngredientTransactionSummary>>>
    GetOrderIngredientTransactionSummary(const appcontext::Context& ctx,
                                         const contract::ListOrderIngredientTransactionsRequest& request);
    // "failed to get order ingredient transactions by ingredient: %w"
    virtual Result<std::vector<contract::OrderIngredientTransactionResponse>> GetOrderIngredientTransactionsByIngredient(
        const appcontext::Context& ctx, const util::Uuid& ingredient_id);
    // "failed to get order ingredient transactions by order: %w"
    virtual Result<std::vector<contract::OrderIngredientTransactionResponse>> GetOrderIngredientTransactionsByOrder(
        const appcontext::Context& ctx, const util::Uuid& order_id);
    // "failed to get order ingredient transactions by order item: %w"
    virtual Result<std::vector<contract::OrderIngredientTransactionResponse>> GetOrderIngredientTransactionsByOrderItem(
        const appcontext::Context& ctx, const util::Uuid& order_item_id);
    // "failed to list order ingredient transactions: %w"; the page and the count of every match.
    virtual Result<std::pair<std::vector<contract::OrderIngredientTransactionResponse>, std::int64_t>>
    ListOrderIngredientTransactions(const appcontext::Context& ctx,
                                    const contract::ListOrderIngredientTransactionsRequest& request);
    // "failed to update order ingredient transaction: %w"
    virtual Result<contract::OrderIngredientTransactionResponse> UpdateOrderIngredientTransaction(
        const appcontext::Context& ctx, const util::Uuid& id,
        const contract::UpdateOrderIngredientTransactionRequest& request);

private:
    std::shared_ptr<processor::OrderIngredientTransactionProcessor> orderIngredientTransactionProcessor_;
    std::shared_ptr<db::TxManager> txManager_;
};

}  // namespace pos::service
