#pragma once
// HTTP shapes of the ingredient-use routes. They carry exactly the fields of the
// domain shapes, so they are those shapes; this file reads them from bodies and
// query strings and writes the replies.

#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "internal/models/order_ingredient_transaction_model.hpp"
#include "internal/util/error.hpp"
#include "internal/util/json.hpp"

namespace pos::web {
class Context;
}

namespace pos::contract {

using CreateOrderIngredientTransactionRequest = models::CreateOrderIngredientTransactionRequest;
using UpdateOrderIngredientTransactionRequest = models::UpdateOrderIngredientTransactionRequest;
using ListOrderIngredientTransactionsRequest = models::ListOrderIngredientTransactionsRequest;
using OrderIngredientTransactionResponse = models::OrderIngredientTransactionResponse;
using OrderIngredientTransactionSummary = models::OrderIngredientTransactionSummary;

// Body readers. Keys are matched as the JSON decoder does (exactly, else
// ignoring ASCII case); a missing key or null leaves the zero value; a value of
// the wrong JSON type, a UUID or an RFC 3339 time that does not parse fails
// with the decoder's text.
//   create: "order_id", "order_item_id", "product_id", "product_variant_id",
//           "ingredient_id", "gross_qty", "net_qty", "waste_qty", "unit", "transaction_date"
Result<CreateOrderIngredientTransactionRequest> DecodeCreateOrderIngredientTransactionRequest(
    const nlohmann::json& body);
//   bulk: {"transactions": [create bodies]}; a missing or null list is empty
Result<std::vector<CreateOrderIngredientTransactionRequest>> DecodeBulkCreateOrderIngredientTransactionsRequest(
    const nlohmann::json& body);
//   update: "gross_qty", "net_qty", "waste_qty", "unit", "transaction_date", each optional
Result<UpdateOrderIngredientTransactionRequest> DecodeUpdateOrderIngredientTransactionRequest(
    const nlohmann::json& body);

// The query string of the list and the summary, read under the field names with
// case: "OrderID", "OrderItemID", "ProductID", "ProductVariantID", "IngredientID"
// (UUID text; empty: not given), "StartDate", "EndDate" (RFC 3339; empty: the
// zero time), "Page", "Limit" (whole numbers; absent or empty: 0). The first
// value that does not parse fails with the parser's text.
Result<ListOrderIngredientTransactionsRequest> ReadListOrderIngredientTransactionsQuery(const web::Context& c);

// {"id", "organization_id", "outlet_id", "order_id", "order_item_id", "product_id",
//  "product_variant_id", "ingredient_id", "gross_qty", "net_qty", "waste_qty", "unit",
//  "transaction_date", "created_by", "created_at", "updated_at", then "organization",
//  "outlet", "order", "order_item", "product", "product_variant", "ingredient",
//  "created_by_user", always null}
util::Json ToJson(const OrderIngredientTransactionResponse& r);
util::Json ToJson(const std::vector<OrderIngredientTransactionResponse>& rows);
// {"ingredient_id", "ingredient_name", "total_gross_qty", "total_net_qty",
//  "total_waste_qty", "waste_percentage", "unit"}
util::Json ToJson(const OrderIngredientTransactionSummary& s);
// The list, or null when there is none.
util::Json ToJson(const std::optional<std::vector<OrderIngredientTransactionSummary>>& summaries);

}  // namespace pos::contract
