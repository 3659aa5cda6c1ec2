/*
 * Plain structs with no logic inline, standing between parsed JSON and the code that works on
 * orders and payments. Request data comes in through the static FromJson readers, which take an
 * already parsed body and give either a filled struct or an error, so a caller must test the
 * Result before using the value. The order list instead fills its struct from the query string
 * through FromQuery. Replies go the other way: calling code fills the fields and to_json turns the
 * struct into JSON. Reply types nest, so an order carries its items and payments, and a payment
 * carries its own item rows.
 */
#pragma once
// HTTP shapes of the order and payment routes: the request bodies with their
// readers, the list query, and the replies.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "internal/util/error.hpp"
#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::web {
// Declared only, since FromQuery takes it by reference; a source file that calls its members must
// include the full type.
class Context;
}

namespace pos::contract {

// Body readers: a key is matched as the JSON decoder does, unknown keys are
// ignored, a missing key or null leaves the zero value, and a value of the
// wrong JSON type (a fraction for an integer, a text that is no UUID) fails
// with the decoder's text.

struct CreateOrderItemRequest {
    // A missing or null key leaves the zero id here, so a successful read does not prove that a
    // product was named. The same holds for quantity, where 0 means either sent as 0 or not sent.
    util::Uuid product_id{};
    std::optional<util::Uuid> product_variant_id;
    std::int64_t quantity = 0;
    // Optional so that a price of zero stays apart from no price: {"unit_price":0} holds 0, {}
    // holds nothing.
    std::optional<double> unit_price;
    std::vector<util::JsonMap> modifiers;
    std::optional<std::string> notes;
    std::optional<util::JsonMap> metadata;
};

struct CreateOrderRequest {
    util::Uuid outlet_id{};
    util::Uuid user_id{};
    std::optional<util::Uuid> customer_id;
    std::optional<util::Uuid> table_id;
    std::optional<std::string> table_number;
    std::string order_type;
    std::optional<std::string> notes;
    // A missing key, null and [] all end as an empty vector, so the three cannot be told apart
    // after reading.
    std::vector<CreateOrderItemRequest> order_items;
    std::optional<std::string> customer_name;

    static Result<CreateOrderRequest> FromJson(const nlohmann::json& body);
};

// Shares the item shape of a new order, so a change to CreateOrderItemRequest alters both bodies.
// The body does not name the order; its id has to reach the calling code another way.
struct AddToOrderRequest {
    std::vector<CreateOrderItemRequest> order_items;
    std::optional<std::string> notes;
    std::optional<util::JsonMap> metadata;

    static Result<AddToOrderRequest> FromJson(const nlohmann::json& body);
};

// Every field is optional so that a partial update can be seen as such: {"discount_amount":0}
// holds a discount of 0, while {} holds none. Null reads like a missing key, so it cannot stand
// for clearing a value.
struct UpdateOrderRequest {
    std::optional<std::string> table_number;
    std::optional<std::string> status;
    std::optional<double> discount_amount;
    std::optional<std::string> notes;
    std::optional<util::JsonMap> metadata;

    static Result<UpdateOrderRequest> FromJson(const nlohmann::json& body);
};

struct PaymentOrderItemRequest {
    util::Uuid order_item_id{};
    double amount = 0;
};

struct CreatePaymentRequest {
    util::Uuid order_id{};
    util::Uuid payment_method_id{};
    double amount = 0;
    std::optional<std::string> transaction_id;
    // Neither split number has an absent state: 0 is both the value when the key is missing and an
    // explicit 0.
    std::int64_t split_number = 0;
    std::int64_t split_total = 0;
    std::optional<std::string> split_type;
    std::optional<std::string> split_description;
    std::vector<PaymentOrderItemRequest> payment_order_items;
    std::optional<util::JsonMap> metadata;

    static Result<CreatePaymentRequest> FromJson(const nlohmann::json& body);
};

struct RefundPaymentRequest {
    double refund_amount = 0;
    std::string reason;

    static Result<RefundPaymentRequest> FromJson(const nlohmann::json& body);
};

struct VoidItemRequest {
    util::Uuid order_item_id{};
    std::int64_t quantity = 0;
};

struct VoidOrderRequest {
    util::Uuid order_id{};
    std::string reason;
    std::string type;
    // The optional around the vector keeps two cases apart: {"items":[]} holds an empty list, a
    // missing key or null holds no list. Test it before dereferencing.
    std::optional<std::vector<VoidItemRequest>> items;   // absent: not sent

    static Result<VoidOrderRequest> FromJson(const nlohmann::json& body);
};

struct RefundOrderItemRequest {
    util::Uuid order_item_id{};
    // A missing quantity reads as 0, whereas refund_amount below can tell an explicit 0 from no
    // amount.
    std::int64_t refund_quantity = 0;
    std::optional<double> refund_amount;
    std::optional<std::string> reason;
};

// With only optionals and a list, the body {} reads without error and gives no reason, no amount
// and no items.
struct RefundOrderRequest {
    std::optional<std::string> reason;
    std::optional<double> refund_amount;
    std::vector<RefundOrderItemRequest> order_items;

    static Result<RefundOrderRequest> FromJson(const nlohmann::json& body);
};

struct SetOrderCustomerRequest {
    util::Uuid customer_id{};

    static Result<SetOrderCustomerRequest> FromJson(const nlohmann::json& body);
};

// Items are asked for by quantity here, while SplitBillResponse::Item answers with a money amount
// for each item id.
struct SplitBillItemRequest {
    util::Uuid order_item_id{};
    std::int64_t quantity = 0;
};

struct SplitBillRequest {
    util::Uuid order_id{};
    util::Uuid organization_id{};  // read (a malformed one is refused), never used: the split is the caller's
    util::Uuid payment_method_id{};
    util::Uuid customer_id{};
    std::string type;
    std::optional<std::vector<SplitBillItemRequest>> items;   // absent: not sent
    double amount = 0;

    static Result<SplitBillRequest> FromJson(const nlohmann::json& body);
};

// {"order_id","customer_id","message"}
struct SetOrderCustomerResponse {
    util::Uuid order_id{};
    util::Uuid customer_id{};
    std::string message;

    util::Json to_json() const;
};

// {"payment_id","order_id","customer_id","type","amount","items" (omitted when empty),"message"}
struct SplitBillResponse {
    struct Item {
        util::Uuid order_item_id{};
        double amount = 0;
    };
    util::Uuid payment_id{};
    util::Uuid order_id{};
    util::Uuid customer_id{};
    std::string type;
    double amount = 0;
    std::vector<Item> items;
    std::string message;

    util::Json to_json() const;
};

// The query of the order list, every value as text (absent: not given).
struct ListOrdersQuery {
    std::string organization_id;  // accepted and ignored: the list is always the caller's organization
    std::string outlet_id;
    std::string user_id;
    std::string customer_id;
    std::string order_type;
    std::string status;
    std::string payment_status;
    // Kept as text, so an empty string can stand for "no filter" beside the true and false texts;
    // turning it into a flag is left to the code that uses the query.
    std::string is_void;
    std::string is_refund;
    std::string date_from;
    std::string date_to;
    std::string search;
    // The defaults 1 and 10 hold only when the key is absent. By the rule at FromQuery, "page="
    // gives 0, not 1, so code that computes an offset or divides by limit must allow for 0.
    std::int64_t page = 1;
    std::int64_t limit = 10;

    // "page" and "limit" must be whole numbers when present (an empty value
    // reads as 0); any other value fails with the reader's text.
    static Result<ListOrdersQuery> FromQuery(const web::Context& c);
};

// ---- replies ----

// {"id","order_id","product_id","product_name","product_variant_id","product_variant_name" (omitted
//  when absent),"quantity","unit_price","total_price","modifiers","notes" (omitted when absent),
//  "metadata" (omitted when empty),"status","created_at","updated_at","printer_type","paid_quantity"}
struct OrderItemResponse {
    util::Uuid id{};
    util::Uuid order_id{};
    util::Uuid product_id{};
    std::string product_name;
    std::optional<util::Uuid> product_variant_id;
    std::optional<std::string> product_variant_name;
    std::int64_t quantity = 0;
    double unit_price = 0;
    double total_price = 0;
    std::vector<util::JsonMap> modifiers;
    std::optional<std::string> notes;
    // Starts as an empty object rather than JSON null, so an item whose metadata was not set
    // counts as empty and its key is left out.
    util::JsonMap metadata = util::JsonMap::object();
    std::string status;
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
    std::string printer_type;
    std::int64_t paid_quantity = 0;

    util::Json to_json() const;
};

// {"id","payment_id","order_item_id","amount","created_at","updated_at"}
struct PaymentOrderItemResponse {
    util::Uuid id{};
    util::Uuid payment_id{};
    util::Uuid order_item_id{};
    double amount = 0;
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    util::Json to_json() const;
};

struct PaymentResponse {
    util::Uuid id{};
    util::Uuid order_id{};
    util::Uuid payment_method_id{};
    std::string payment_method_name;
    std::string payment_method_type;
    double amount = 0;
    std::string status;
    std::optional<std::string> transaction_id;
    std::int64_t split_number = 0;
    std::int64_t split_total = 0;
    std::optional<std::string> split_type;
    std::optional<std::string> split_description;
    // The amount starts at 0 while the reason, time and user of a refund start absent, so a
    // payment without a refund needs none of these four set.
    double refund_amount = 0;
    std::optional<std::string> refund_reason;
    std::optional<util::Timestamp> refunded_at;
    std::optional<util::Uuid> refunded_by;
    util::JsonMap metadata = util::JsonMap::object();
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
    std::vector<PaymentOrderItemResponse> payment_order_items;

    util::Json to_json() const;
};

struct OrderResponse {
    util::Uuid id{};
    std::string order_number;
    util::Uuid outlet_id{};
    util::Uuid user_id{};
    std::optional<std::string> table_number;
    std::string order_type;
    std::string status;
    double subtotal = 0;
    double tax_amount = 0;
    double discount_amount = 0;
    double total_amount = 0;
    double total_cost = 0;
    double remaining_amount = 0;
    std::string payment_status;
    double refund_amount = 0;
    bool is_void = false;
    bool is_refund = false;
    std::optional<std::string> void_reason;
    std::optional<util::Timestamp> voided_at;
    std::optional<util::Uuid> voided_by;
    std::optional<std::string> refund_reason;
    std::optional<util::Timestamp> refunded_at;
    std::optional<util::Uuid> refunded_by;
    util::JsonMap metadata = util::JsonMap::object();
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
    // Both lists hold full reply structs by value, which is why the item and payment types must be
    // defined above this one.
    std::vector<OrderItemResponse> order_items;
    std::vector<PaymentResponse> payments;
    double total_paid = 0;
    std::int64_t payment_count = 0;
    std::optional<std::string> split_type;

    util::Json to_json() const;
};

// {"order_id","order_number","added_items","updated_order"}
struct AddToOrderResponse {
    util::Uuid order_id{};
    std::string order_number;
    std::vector<OrderItemResponse> added_items;
    // The whole order travels beside the added items, so a client can refresh its view from this
    // reply alone.
    OrderResponse updated_order;

    util::Json to_json() const;
};

// {"orders","payments","total_count","page","limit","total_pages"}
struct ListOrdersResponse {
    std::vector<OrderResponse> orders;
    std::vector<PaymentResponse> payments;
    std::int64_t total_count = 0;
    // Starts at 0, unlike the query's default of 1, so the code that fills the reply must set page
    // and limit itself.
    std::int64_t page = 0;
    std::int64_t limit = 0;
    std::int64_t total_pages = 0;

    util::Json to_json() const;
};

}  // namespace pos::contract
