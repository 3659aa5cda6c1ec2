/*
 * Passes order ingredient transaction calls to the processor, adding the caller's identity and
 * giving each failure a text that names the operation. The organization is taken from the context
 * and not from the request, and accompanies each processor call. Creating also adds the outlet and
 * user from the context. Requests and answers are already contract types, so nothing is converted,
 * and wrapped returns successful results as they are.
 */
#include "internal/service/order_ingredient_transaction_service.hpp"

namespace pos::service {

namespace {

// Adds context to an error while leaving a success alone. T is deduced from the argument, so the
// same helper serves single rows, lists, the optional summary and the pair from the listing.
template <class T>
Result<T> wrapped(Result<T> r, const char* prefix) {
    // The original error is the base of the new one, so its cause is not lost: a failed create is
    // returned as that error wrapped with "failed to create order ingredient transaction".
    if (!r) return fail(r.error().wrap(prefix));
    // The parameter was taken by value, so returning it moves the content, and a long list is not
    // copied here.
    return r;
}

}  // namespace

Result<std::vector<contract::OrderIngredientTransactionResponse>>
OrderIngredientTransactionService::BulkCreateOrderIngredientTransactions(
    const appcontext::Context& ctx, const std::vector<contract::CreateOrderIngredientTransactionRequest>& requests) {
    // The context info supplies the outlet and user, while the organization is fetched by its own
    // call. Keep the argument order organization, outlet, user: if all are ids of one type, a swap
    // would still compile.
    const auto info = appcontext::FromGinContext(ctx);
    // The whole list goes over in one call, so how a failure of one entry affects the rest is
    // decided by the processor. An empty list is not stopped here.
    return wrapped(orderIngredientTransactionProcessor_->BulkCreateOrderIngredientTransactions(
                       ctx, requests, appcontext::CallerOrganizationID(ctx), info.OutletID, info.UserID),
                   "failed to bulk create order ingredient transactions");
}

Result<contract::OrderIngredientTransactionResponse> OrderIngredientTransactionService::CreateOrderIngredientTransaction(
    const appcontext::Context& ctx, const contract::CreateOrderIngredientTransactionRequest& request) {
    // Outlet and user are needed because a new record is being made; reading, updating and
    // deleting pass the organization alone.
    const auto info = appcontext::FromGinContext(ctx);
    return wrapped(orderIngredientTransactionProcessor_->CreateOrderIngredientTransaction(
                       ctx, request, appcontext::CallerOrganizationID(ctx), info.OutletID, info.UserID),
                   "failed to create order ingredient transaction");
}

Status OrderIngredientTransactionService::DeleteOrderIngredientTransaction(const appcontext::Context& ctx,
                                                                           const util::Uuid& id) {
    // Taken from the caller's context, so the processor gets both the record's id and the
    // organization asking for it.
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    // Delete returns a Status without a value to hand on, so the check is written out in place of
    // calling wrapped. The variable st exists just within the if statement.
    if (auto st = orderIngredientTransactionProcessor_->DeleteOrderIngredientTransaction(ctx, id, organization_id); !st) {
        return fail(st.error().wrap("failed to delete order ingredient transaction"));
    }
    return ok();
}

Result<contract::OrderIngredientTransactionResponse> OrderIngredientTransactionService::GetOrderIngredientTransactionByID(
    const appcontext::Context& ctx, const util::Uuid& id) {
    return wrapped(orderIngredientTransactionProcessor_->GetOrderIngredientTransactionByID(
                       ctx, id, appcontext::CallerOrganizationID(ctx)),
                   "failed to get order ingredient transaction");
}

// There are three outcomes: an error, a success without a list, and a success with a list. A
// caller must test the Result first and then the optional before reading the entries; an absent
// list passes through wrapped as a success.
Result<std::optional<std::vector<contract::OrderIngredientTransactionSummary>>>
OrderIngredientTransactionService::GetOrderIngredientTransactionSummary(
    const appcontext::Context& ctx, const contract::ListOrderIngredientTransactionsRequest& request) {
    return wrapped(orderIngredientTransactionProcessor_->GetOrderIngredientTransactionSummary(
                       ctx, request, appcontext::CallerOrganizationID(ctx)),
                   "failed to get order ingredient transaction summary");
}

Result<std::vector<contract::OrderIngredientTransactionResponse>>
OrderIngredientTransactionService::GetOrderIngredientTransactionsByIngredient(const appcontext::Context& ctx,
                                                                              const util::Uuid& ingredient_id) {
    // The ids of an ingredient, an order and an order item share the type Uuid, so these three
    // lookups differ by method name alone. The distinct error texts show which of them failed.
    return wrapped(orderIngredientTransactionProcessor_->GetOrderIngredientTransactionsByIngredient(
                       ctx, ingredient_id, appcontext::CallerOrganizationID(ctx)),
                   "failed to get order ingredient transactions by ingredient");
}

Result<std::vector<contract::OrderIngredientTransactionResponse>>
OrderIngredientTransactionService::GetOrderIngredientTransactionsByOrder(const appcontext::Context& ctx,
                                                                         const util::Uuid& order_id) {
    return wrapped(orderIngredientTransactionProcessor_->GetOrderIngredientTransactionsByOrder(
                       ctx, order_id, appcontext::CallerOrganizationID(ctx)),
                   "failed to get order ingredient transactions by order");
}

Result<std::vector<contract::OrderIngredientTransactionResponse>>
OrderIngredientTransactionService::GetOrderIngredientTransactionsByOrderItem(const appcontext::Context& ctx,
                                                                             const util::Uuid& order_item_id) {
    return wrapped(orderIngredientTransactionProcessor_->GetOrderIngredientTransactionsByOrderItem(
                       ctx, order_item_id, appcontext::CallerOrganizationID(ctx)),
                   "failed to get order ingredient transactions by order item");
}

Result<std::pair<std::vector<contract::OrderIngredientTransactionResponse>, std::int64_t>>
OrderIngredientTransactionService::ListOrderIngredientTransactions(
    const appcontext::Context& ctx, const contract::ListOrderIngredientTransactionsRequest& request) {
    // The rows and the 64-bit number come back as one pair and are not put into a paged shape
    // here; that is left to the caller.
    return wrapped(orderIngredientTransactionProcessor_->ListOrderIngredientTransactions(
                       ctx, request, appcontext::CallerOrganizationID(ctx)),
                   "failed to list order ingredient transactions");
}

Result<contract::OrderIngredientTransactionResponse> OrderIngredientTransactionService::UpdateOrderIngredientTransaction(
    const appcontext::Context& ctx, const util::Uuid& id,
    const contract::UpdateOrderIngredientTransactionRequest& request) {
    // The id comes as its own argument, separate from the request that holds the changes. Outlet
    // and user are not passed, so the processor does not learn them from these arguments.
    return wrapped(orderIngredientTransactionProcessor_->UpdateOrderIngredientTransaction(
                       ctx, id, request, appcontext::CallerOrganizationID(ctx)),
                   "failed to update order ingredient transaction");
}

}  // namespace pos::service
