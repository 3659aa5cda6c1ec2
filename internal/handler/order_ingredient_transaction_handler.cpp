/*
 * Answers the ingredient-use routes by turning each request into one service call and the result
 * into JSON. A method first reads its path id, body or query through a helper; an empty result
 * means the request has already been refused, so the method returns without writing a reply.
 * Otherwise the value goes to the service with the request's app context, and a reply helper
 * writes either the converted result or the failure text. The route constants tie these steps
 * together, because each helper receives the constant of the method it works for. Apart from the
 * service pointer, the methods share no state.
 */
#include "internal/handler/order_ingredient_transaction_handler.hpp"

#include "internal/handler/handler_helpers.hpp"

namespace pos::handler {

namespace {

// These routes answer every refusal and failure as the single error of the
// envelope without code or entity (status 500), under the reply name
// "OrderIngredientTransactionHandler".
constexpr std::string_view kReplyName = "OrderIngredientTransactionHandler";

// Fills in the refusal function and reply name that all ten routes share, so the constants below
// differ only in their method text. The parameter is a view that does not own its characters; the
// string literals passed here live as long as the program.
constexpr Route route(std::string_view method) { return Route{method, &RefuseWithoutCode, kReplyName}; }

// Each constant belongs to the method it names. Nothing ties the two together at compile time, so
// a copied handler that keeps its old constant still builds but carries the wrong method name.
constexpr Route kCreate = route("OrderIngredientTransactionHandler::CreateOrderIngredientTransaction");
constexpr Route kBulk = route("OrderIngredientTransactionHandler::BulkCreateOrderIngredientTransactions");
constexpr Route kGet = route("OrderIngredientTransactionHandler::GetOrderIngredientTransactionByID");
constexpr Route kUpdate = route("OrderIngredientTransactionHandler::UpdateOrderIngredientTransaction");
constexpr Route kDelete = route("OrderIngredientTransactionHandler::DeleteOrderIngredientTransaction");
constexpr Route kByOrder = route("OrderIngredientTransactionHandler::GetOrderIngredientTransactionsByOrder");
constexpr Route kByOrderItem = route("OrderIngredientTransactionHandler::GetOrderIngredientTransactionsByOrderItem");
constexpr Route kByIngredient = route("OrderIngredientTransactionHandler::GetOrderIngredientTransactionsByIngredient");
constexpr Route kList = route("OrderIngredientTransactionHandler::ListOrderIngredientTransactions");
constexpr Route kSummary = route("OrderIngredientTransactionHandler::GetOrderIngredientTransactionSummary");

// Shared by the get, update and delete routes. The three lookups by order, order item and
// ingredient pass their own text, because the id in their path names something else.
constexpr const char* kInvalidID = "Invalid ID format";

// The reply forms of the contract.
util::Json row_data(const contract::OrderIngredientTransactionResponse& r) { return contract::ToJson(r); }
// row_data and rows_data each accept exactly one type, so they can be handed to ReplyResultWith by
// name. contract::ToJson is called here with both a single row and a vector, so its bare name
// would not say which is meant.
util::Json rows_data(const std::vector<contract::OrderIngredientTransactionResponse>& rows) {
    return contract::ToJson(rows);
}

// The list query, or a refusal ("query binding failed").
std::optional<contract::ListOrderIngredientTransactionsRequest> read_list_query(web::Context& c, const Route& r) {
    // The read yields either a request or an error, and the error may be looked at only after the
    // test below has failed.
    auto req = contract::ReadListOrderIngredientTransactionsQuery(c);
    // Moves the request out of the result into the returned optional; the local result is not used
    // again.
    if (req) return std::move(*req);
    // The refusal is written here, before the empty return, so a caller that gets nullopt must
    // simply return; a second reply there would follow the one already given.
    Refuse(c, r, util::kCodeNone, req.error().text(), req.error(), "query binding failed");
    return std::nullopt;
}

}  // namespace

// Decodes the body with the create decoder, passes the request to the service and answers with the
// one row that comes back. No id is read, since the row does not exist yet.
void OrderIngredientTransactionHandler::CreateOrderIngredientTransaction(web::Context& c) {
    // The decoder is passed by address, and what it rejects is refused under kCreate. A body that
    // decodes goes on to the service as it is.
    auto req = BindBodyWith(c, kCreate, &contract::DecodeCreateOrderIngredientTransactionRequest);
    if (!req) return;
    ReplyResultWith(c, kCreate, orderIngredientTransactionService_->CreateOrderIngredientTransaction(c.app_context(), *req), row_data,
                    "Failed to create order ingredient transaction", kFailWithoutCode);
}

// Hands the whole decoded batch to the service in one call, so there is one outcome for the batch:
// either the vector of rows or a single failure. The reply has no place for a separate result per
// entry.
void OrderIngredientTransactionHandler::BulkCreateOrderIngredientTransactions(web::Context& c) {
    auto req = BindBodyWith(c, kBulk, &contract::DecodeBulkCreateOrderIngredientTransactionsRequest);
    if (!req) return;
    ReplyResultWith(c, kBulk, orderIngredientTransactionService_->BulkCreateOrderIngredientTransactions(c.app_context(), *req), rows_data,
                    "Failed to bulk create order ingredient transactions", kFailWithoutCode);
}

// Reads one row by the id in the path. ReadPathID gets no parameter name here and uses its
// default, unlike the lookups further down, whose routes use other placeholders.
void OrderIngredientTransactionHandler::GetOrderIngredientTransactionByID(web::Context& c) {
    auto id = ReadPathID(c, kGet, kInvalidID);
    if (!id) return;
    ReplyResultWith(c, kGet, orderIngredientTransactionService_->GetOrderIngredientTransactionByID(c.app_context(), *id), row_data,
                    "Failed to get order ingredient transaction", kFailWithoutCode);
}

// Checks the path id before the body, so a request with both a bad id and a bad body is answered
// for the id alone and its body is never decoded.
void OrderIngredientTransactionHandler::UpdateOrderIngredientTransaction(web::Context& c) {
    auto id = ReadPathID(c, kUpdate, kInvalidID);
    if (!id) return;
    auto req = BindBodyWith(c, kUpdate, &contract::DecodeUpdateOrderIngredientTransactionRequest);
    if (!req) return;
    // The row to change is named by the path id, which travels as an argument separate from the
    // decoded body.
    ReplyResultWith(c, kUpdate, orderIngredientTransactionService_->UpdateOrderIngredientTransaction(c.app_context(), *id, *req), row_data,
                    "Failed to update order ingredient transaction", kFailWithoutCode);
}

// The service reports only success or failure here, so ReplyStatus is used with a fixed message as
// the data of a successful reply, in place of a converted row.
void OrderIngredientTransactionHandler::DeleteOrderIngredientTransaction(web::Context& c) {
    auto id = ReadPathID(c, kDelete, kInvalidID);
    if (!id) return;
    ReplyStatus(c, kDelete, orderIngredientTransactionService_->DeleteOrderIngredientTransaction(c.app_context(), *id),
                MessageData("Order ingredient transaction deleted successfully"),
                "Failed to delete order ingredient transaction", kFailWithoutCode);
}

// Looks rows up by order. The parameter name "order_id" has to match the placeholder in the route
// "/order/:order_id"; renaming one without the other would leave the id unread.
void OrderIngredientTransactionHandler::GetOrderIngredientTransactionsByOrder(web::Context& c) {
    auto id = ReadPathID(c, kByOrder, "Invalid order ID format", "order_id");
    if (!id) return;
    ReplyResultWith(c, kByOrder, orderIngredientTransactionService_->GetOrderIngredientTransactionsByOrder(c.app_context(), *id), rows_data,
                    "Failed to get order ingredient transactions by order", kFailWithoutCode);
}

// Works like the lookup by order, with "order_item_id" as both placeholder and parameter name.
void OrderIngredientTransactionHandler::GetOrderIngredientTransactionsByOrderItem(web::Context& c) {
    auto id = ReadPathID(c, kByOrderItem, "Invalid order item ID format", "order_item_id");
    if (!id) return;
    ReplyResultWith(c, kByOrderItem, orderIngredientTransactionService_->GetOrderIngredientTransactionsByOrderItem(c.app_context(), *id),
                    rows_data, "Failed to get order ingredient transactions by order item", kFailWithoutCode);
}

// Works like the lookup by order, with "ingredient_id" as both placeholder and parameter name. The
// result is again a vector, so rows_data converts it.
void OrderIngredientTransactionHandler::GetOrderIngredientTransactionsByIngredient(web::Context& c) {
    auto id = ReadPathID(c, kByIngredient, "Invalid ingredient ID format", "ingredient_id");
    if (!id) return;
    ReplyResultWith(c, kByIngredient, orderIngredientTransactionService_->GetOrderIngredientTransactionsByIngredient(c.app_context(), *id),
                    rows_data, "Failed to get order ingredient transactions by ingredient", kFailWithoutCode);
}

// Answers one page of rows together with its paging figures. The service returns a pair, which the
// callback takes apart into a JSON object.
void OrderIngredientTransactionHandler::ListOrderIngredientTransactions(web::Context& c) {
    auto req = read_list_query(c, kList);
    if (!req) return;
    // The callback captures req by reference, so it is valid only while this method runs and must
    // not be stored for later use.
    ReplyResultWith(c, kList, orderIngredientTransactionService_->ListOrderIngredientTransactions(c.app_context(), *req),
                    [&](const auto& page) {
                        util::Json data = util::Json::object();
                        data["data"] = contract::ToJson(page.first);
                        // The total is the service's own figure and is not counted from the rows
                        // placed in "data", so the two may differ.
                        data["total"] = page.second;
                        // The values read from the query string, not the defaults the read applied.
                        data["page"] = req->page;
                        data["limit"] = req->limit;
                        return data;
                    },
                    "Failed to list order ingredient transactions", kFailWithoutCode);
}

// Reads the same query as the list route, so both accept and refuse the same parameters. Only the
// summaries are answered; page, limit and total are not added to the reply.
void OrderIngredientTransactionHandler::GetOrderIngredientTransactionSummary(web::Context& c) {
    auto req = read_list_query(c, kSummary);
    if (!req) return;
    ReplyResultWith(c, kSummary, orderIngredientTransactionService_->GetOrderIngredientTransactionSummary(c.app_context(), *req),
                    [](const auto& summaries) { return contract::ToJson(summaries); },
                    "Failed to get order ingredient transaction summary", kFailWithoutCode);
}

}  // namespace pos::handler
