#include "internal/handler/order_ingredient_transaction_handler.hpp"

#include <optional>
#include <string>

#include "internal/contract/binding.hpp"
#include "internal/handler/request_reply.hpp"
#include "internal/util/response.hpp"

namespace pos::handler {

namespace {

constexpr const char* kMethod = "OrderIngredientTransactionHandler";

// Logs "OrderIngredientTransactionHandler::<op> -> <what>" with the error and
// answers it as the single error of the envelope (no code, no entity).
void reply_failure(web::Context& c, const Error& err, const char* op, const char* what) {
    LogHandlerError(c, err, std::string(kMethod) + "::" + op + " -> " + what);
    util::HandleResponse(c, util::BuildErrorResponse({util::NewResponseError("", "", err.text())}), kMethod);
}

void reply_data(web::Context& c, util::Json data) {
    util::HandleResponse(c, util::BuildSuccessResponse(std::move(data)), kMethod);
}

// The path value as a UUID, or nothing after answering cause.
std::optional<util::Uuid> path_uuid(web::Context& c, const char* name, const char* cause, const char* op) {
    const auto text = c.param(name);
    auto id = util::parse_uuid(text);
    if (!id) reply_failure(c, Error::invalid(cause), op, cause);
    return id;
}

template <class T>
Result<T> decode(const web::Context& c, Result<T> (*reader)(const nlohmann::json&)) {
    auto body = contract::DecodeBody(c);
    if (!body) return fail(body.error());
    return reader(*body);
}

}  // namespace

void OrderIngredientTransactionHandler::CreateOrderIngredientTransaction(web::Context& c) {
    constexpr const char* op = "CreateOrderIngredientTransaction";
    auto req = decode(c, &contract::DecodeCreateOrderIngredientTransactionRequest);
    if (!req) return reply_failure(c, req.error(), op, "request binding failed");
    auto row = service_->CreateOrderIngredientTransaction(c.app_context(), *req);
    if (!row) return reply_failure(c, row.error(), op, "Failed to create order ingredient transaction");
    reply_data(c, contract::ToJson(*row));
}

void OrderIngredientTransactionHandler::BulkCreateOrderIngredientTransactions(web::Context& c) {
    constexpr const char* op = "BulkCreateOrderIngredientTransactions";
    auto req = decode(c, &contract::DecodeBulkCreateOrderIngredientTransactionsRequest);
    if (!req) return reply_failure(c, req.error(), op, "request binding failed");
    auto rows = service_->BulkCreateOrderIngredientTransactions(c.app_context(), *req);
    if (!rows) return reply_failure(c, rows.error(), op, "Failed to bulk create order ingredient transactions");
    reply_data(c, contract::ToJson(*rows));
}

void OrderIngredientTransactionHandler::GetOrderIngredientTransactionByID(web::Context& c) {
    constexpr const char* op = "GetOrderIngredientTransactionByID";
    auto id = path_uuid(c, "id", "Invalid ID format", op);
    if (!id) return;
    auto row = service_->GetOrderIngredientTransactionByID(c.app_context(), *id);
    if (!row) return reply_failure(c, row.error(), op, "Failed to get order ingredient transaction");
    reply_data(c, contract::ToJson(*row));
}

void OrderIngredientTransactionHandler::UpdateOrderIngredientTransaction(web::Context& c) {
    constexpr const char* op = "UpdateOrderIngredientTransaction";
    auto id = path_uuid(c, "id", "Invalid ID format", op);
    if (!id) return;
    auto req = decode(c, &contract::DecodeUpdateOrderIngredientTransactionRequest);
    if (!req) return reply_failure(c, req.error(), op, "request binding failed");
    auto row = service_->UpdateOrderIngredientTransaction(c.app_context(), *id, *req);
    if (!row) return reply_failure(c, row.error(), op, "Failed to update order ingredient transaction");
    reply_data(c, contract::ToJson(*row));
}

void OrderIngredientTransactionHandler::DeleteOrderIngredientTransaction(web::Context& c) {
    constexpr const char* op = "DeleteOrderIngredientTransaction";
    auto id = path_uuid(c, "id", "Invalid ID format", op);
    if (!id) return;
    if (auto st = service_->DeleteOrderIngredientTransaction(c.app_context(), *id); !st) {
        return reply_failure(c, st.error(), op, "Failed to delete order ingredient transaction");
    }
    util::Json data = util::Json::object();
    data["message"] = "Order ingredient transaction deleted successfully";
    reply_data(c, std::move(data));
}

void OrderIngredientTransactionHandler::GetOrderIngredientTransactionsByOrder(web::Context& c) {
    constexpr const char* op = "GetOrderIngredientTransactionsByOrder";
    auto id = path_uuid(c, "order_id", "Invalid order ID format", op);
    if (!id) return;
    auto rows = service_->GetOrderIngredientTransactionsByOrder(c.app_context(), *id);
    if (!rows) return reply_failure(c, rows.error(), op, "Failed to get order ingredient transactions by order");
    reply_data(c, contract::ToJson(*rows));
}

void OrderIngredientTransactionHandler::GetOrderIngredientTransactionsByOrderItem(web::Context& c) {
    constexpr const char* op = "GetOrderIngredientTransactionsByOrderItem";
    auto id = path_uuid(c, "order_item_id", "Invalid order item ID format", op);
    if (!id) return;
    auto rows = service_->GetOrderIngredientTransactionsByOrderItem(c.app_context(), *id);
    if (!rows) return reply_failure(c, rows.error(), op, "Failed to get order ingredient transactions by order item");
    reply_data(c, contract::ToJson(*rows));
}

void OrderIngredientTransactionHandler::GetOrderIngredientTransactionsByIngredient(web::Context& c) {
    constexpr const char* op = "GetOrderIngredientTransactionsByIngredient";
    auto id = path_uuid(c, "ingredient_id", "Invalid ingredient ID format", op);
    if (!id) return;
    auto rows = service_->GetOrderIngredientTransactionsByIngredient(c.app_context(), *id);
    if (!rows) return reply_failure(c, rows.error(), op, "Failed to get order ingredient transactions by ingredient");
    reply_data(c, contract::ToJson(*rows));
}

void OrderIngredientTransactionHandler::ListOrderIngredientTransactions(web::Context& c) {
    constexpr const char* op = "ListOrderIngredientTransactions";
    auto req = contract::ReadListOrderIngredientTransactionsQuery(c);
    if (!req) return reply_failure(c, req.error(), op, "query binding failed");
    auto page = service_->ListOrderIngredientTransactions(c.app_context(), *req);
    if (!page) return reply_failure(c, page.error(), op, "Failed to list order ingredient transactions");
    util::Json data = util::Json::object();
    data["data"] = contract::ToJson(page->first);
    data["total"] = page->second;
    // The values read from the query string, not the defaults the read applied.
    data["page"] = req->page;
    data["limit"] = req->limit;
    reply_data(c, std::move(data));
}

void OrderIngredientTransactionHandler::GetOrderIngredientTransactionSummary(web::Context& c) {
    constexpr const char* op = "GetOrderIngredientTransactionSummary";
    auto req = contract::ReadListOrderIngredientTransactionsQuery(c);
    if (!req) return reply_failure(c, req.error(), op, "query binding failed");
    auto summaries = service_->GetOrderIngredientTransactionSummary(c.app_context(), *req);
    if (!summaries) {
        return reply_failure(c, summaries.error(), op, "Failed to get order ingredient transaction summary");
    }
    reply_data(c, contract::ToJson(*summaries));
}

}  // namespace pos::handler
