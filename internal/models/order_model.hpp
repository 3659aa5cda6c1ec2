/*
 * Carries order and payment data to and from the order rules as value structs with very little
 * behaviour. Requests name what to change, Order holds the row the rules work on, and the response
 * structs repeat its columns and add lines and payments. States are strings drawn from the
 * constants here, tested by a few small predicates. Totals, counts and page numbers are ordinary
 * fields that nothing here recomputes, so whoever fills a struct must keep them consistent.
 */
#pragma once
// Domain shapes of orders and payments: the vocabularies, the requests the
// order rules take and the views they return.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::models {

using OrderStatus = std::string;        // "pending", "completed", "cancelled" ("preparing", "ready" accepted by the update)
using PaymentStatus = std::string;      // "pending", "partial", "completed"
using OrderItemStatus = std::string;    // "pending", "paid", "cancelled"
using OrderType = std::string;          // "dine_in", "takeout", "delivery"
using PaymentTransactionStatus = std::string;   // "pending", "completed", "refunded"
using SplitType = std::string;          // "ITEM", "AMOUNT"

// These are raw character pointers. Compare them with a std::string or std::string_view on the
// other side, as the predicates below do; == between two of the constants compares addresses, not
// text.
inline constexpr const char* OrderStatusPending = "pending";
inline constexpr const char* OrderStatusPreparing = "preparing";
inline constexpr const char* OrderStatusReady = "ready";
inline constexpr const char* OrderStatusCompleted = "completed";
inline constexpr const char* OrderStatusCancelled = "cancelled";
// Same text as OrderStatusPending. The status aliases are all std::string, so the compiler does
// not catch an order status assigned to a payment status.
inline constexpr const char* PaymentStatusPending = "pending";
inline constexpr const char* PaymentStatusPartial = "partial";
inline constexpr const char* PaymentStatusCompleted = "completed";
inline constexpr const char* OrderTypeDineIn = "dine_in";
inline constexpr const char* OrderTypeTakeout = "takeout";
inline constexpr const char* OrderTypeDelivery = "delivery";

// Case counts: "takeout" passes, "Takeout" does not.
bool IsValidOrderType(std::string_view t);

// The order as the rules see it: the columns of the row, no relations.
struct Order {
    util::Uuid id{};
    util::Uuid organization_id{};
    util::Uuid outlet_id{};
    util::Uuid user_id{};
    std::optional<util::Uuid> customer_id;
    std::string order_number;
    std::optional<std::string> table_number;
    OrderType order_type;
    OrderStatus status;
    // CalculateTotalAmount taxes the subtotal before the discount comes off: subtotal 100, rate
    // 0.1 and discount 5 give 100 + 10 - 5 = 105. It does not read tax_amount and does not store
    // its result in total_amount.
    double subtotal = 0;
    double tax_amount = 0;
    double discount_amount = 0;
    double total_amount = 0;
    double total_cost = 0;
    double remaining_amount = 0;
    PaymentStatus payment_status;
    double refund_amount = 0;
    // Kept apart from status: setting this flag or is_refund does not change what CanBeModified,
    // CanBeCancelled or IsComplete answer.
    bool is_void = false;
    bool is_refund = false;
    std::optional<std::string> void_reason;
    std::optional<util::Timestamp> voided_at;
    std::optional<util::Uuid> voided_by;
    std::optional<std::string> refund_reason;
    std::optional<util::Timestamp> refunded_at;
    std::optional<util::Uuid> refunded_by;
    // Starts as an object rather than null, so keys can be added without a check first.
    util::JsonMap metadata = util::JsonMap::object();
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    // Depends on status alone. "ready" already refuses, as do "completed" and "cancelled".
    bool CanBeModified() const { return status == OrderStatusPending || status == OrderStatusPreparing; }
    // Same condition as CanBeModified today, but a separate question: a change to one does not
    // carry over to the other.
    bool CanBeCancelled() const { return status == OrderStatusPending || status == OrderStatusPreparing; }
    // subtotal + subtotal x tax rate - discount (the rate is a fraction: 0.1 for 10 %).
    double CalculateTotalAmount(double tax_rate) const { return subtotal + subtotal * tax_rate - discount_amount; }
    // Looks at the order's status, not payment_status, which has a "completed" of its own.
    bool IsComplete() const { return status == OrderStatusCompleted; }
};

// ---- requests ----

struct CreateOrderItemRequest {
    util::Uuid product_id{};
    std::optional<util::Uuid> product_variant_id;
    std::int64_t quantity = 0;
    std::optional<double> unit_price;              // checked, never used for pricing
    // Not optional, so a line without modifiers and one whose modifiers were left out look the
    // same.
    std::vector<util::JsonMap> modifiers;
    std::optional<std::string> notes;
    // Absent and an empty object stay distinguishable here, unlike in Order, where metadata is
    // always present.
    std::optional<util::JsonMap> metadata;
};

struct CreateOrderRequest {
    util::Uuid outlet_id{};
    util::Uuid user_id{};
    std::optional<util::Uuid> customer_id;
    std::optional<util::Uuid> table_id;            // the table to occupy
    // Independent of table_id. Order has a field for this number but none for the table's id.
    std::optional<std::string> table_number;
    OrderType order_type;
    std::vector<CreateOrderItemRequest> order_items;
    std::optional<std::string> notes;              // not stored
    std::optional<util::JsonMap> metadata;
    // Order has no field for a name, only customer_id.
    std::optional<std::string> customer_name;

    // Covers the order type only; a true result says nothing about the ids, the item list or the
    // quantities.
    bool Validate() const { return IsValidOrderType(order_type); }
};

// Holds no order id, so the target order has to be passed alongside it.
struct AddToOrderRequest {
    std::vector<CreateOrderItemRequest> order_items;
    std::optional<std::string> notes;              // not stored
    std::optional<util::JsonMap> metadata;
};

// Optional fields separate "not given" from a given value: a discount_amount of 0 is a real
// discount of 0, not an omission.
struct UpdateOrderRequest {
    std::optional<std::string> table_number;
    // Any string fits the type; the vocabulary is not enforced here.
    std::optional<OrderStatus> status;
    std::optional<double> discount_amount;
    std::optional<std::string> notes;
    std::optional<util::JsonMap> metadata;
};

// Filters for listing orders. The two flags have three states: absent, true and false, so false is
// a condition of its own.
struct ListOrdersRequest {
    std::optional<util::Uuid> outlet_id;
    std::optional<util::Uuid> user_id;
    std::optional<util::Uuid> customer_id;
    std::optional<OrderType> order_type;
    std::optional<OrderStatus> status;
    std::optional<PaymentStatus> payment_status;
    std::optional<bool> is_void;
    std::optional<bool> is_refund;
    std::optional<util::Timestamp> date_from;
    std::optional<util::Timestamp> date_to;
    std::string search;
    // page and limit start at 0, which is no usable page or size, so they need values before an
    // offset or page count is worked out.
    std::int64_t page = 0;
    std::int64_t limit = 0;
};

struct PaymentOrderItemRequest {
    util::Uuid order_item_id{};
    std::int64_t quantity = 0;
    double amount = 0;
};

// One payment towards an order. The amount is stated separately from the per-line amounts in
// payment_order_items, and nothing here makes them add up.
struct CreatePaymentRequest {
    util::Uuid order_id{};
    util::Uuid payment_method_id{};
    double amount = 0;
    std::optional<std::string> transaction_id;
    std::int64_t split_number = 0;
    std::int64_t split_total = 0;
    std::optional<SplitType> split_type;           // never filled by the routes
    std::optional<std::string> split_description;
    std::vector<PaymentOrderItemRequest> payment_order_items;   // checked, not stored
    util::JsonMap metadata = util::JsonMap::object();
};

struct VoidItemRequest {
    util::Uuid order_item_id{};
    std::int64_t quantity = 0;      // units to void
};

struct VoidOrderRequest {
    util::Uuid order_id{};
    std::string reason;
    // Upper case and free text, with no helper to test it as SplitBillRequest has.
    std::string type;               // "ALL" or "ITEM"
    std::vector<VoidItemRequest> items;
};

struct RefundOrderItemRequest {
    util::Uuid order_item_id{};
    // Because 0 stands for the whole line, a refund of no units cannot be expressed by this field.
    std::int64_t refund_quantity = 0;      // 0: the whole line
    // Absent differs from a given 0, so test for presence before reading the value.
    std::optional<double> refund_amount;
    std::optional<std::string> reason;
};

// An order-level amount and a list of lines can both be present; the struct does not make them
// exclusive.
struct RefundOrderRequest {
    std::optional<std::string> reason;
    std::optional<double> refund_amount;
    std::vector<RefundOrderItemRequest> order_items;
};

struct SetOrderCustomerRequest {
    util::Uuid customer_id{};
};

struct SetOrderCustomerResponse {
    util::Uuid order_id{};
    util::Uuid customer_id{};
    std::string message;
};

struct SplitBillItemRequest {
    util::Uuid order_item_id{};
    std::int64_t quantity = 0;
};

// One share of a split bill. Both items and amount can be filled whatever type says, so read type
// before choosing between them.
struct SplitBillRequest {
    util::Uuid order_id{};
    util::Uuid payment_method_id{};
    // Compare with the all-zero UUID to detect a missing customer; other requests use an empty
    // optional for that.
    util::Uuid customer_id{};       // all zeros: none named
    std::string type;               // "ITEM" or "AMOUNT"
    std::vector<SplitBillItemRequest> items;
    double amount = 0;

    // Exact match. For "item" or any unknown type both IsItem and IsAmount are false, so a false
    // here does not imply "AMOUNT".
    bool IsItem() const { return type == "ITEM"; }
    bool IsAmount() const { return type == "AMOUNT"; }
};

struct SplitBillItemResponse {
    util::Uuid order_item_id{};
    double amount = 0;
};

struct SplitBillResponse {
    util::Uuid payment_id{};
    util::Uuid order_id{};
    // Not optional, like the request's field, so it can also be all zeros.
    util::Uuid customer_id{};
    std::string type;
    double amount = 0;
    std::vector<SplitBillItemResponse> items;
    std::string message;
};

// ---- views ----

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
    double unit_cost = 0;
    double total_cost = 0;
    double refund_amount = 0;
    std::int64_t refund_quantity = 0;
    // Stored flags, not derived from refund_quantity: code that changes the refunded units must
    // set this and is_fully_refunded to match.
    bool is_partially_refunded = false;
    bool is_fully_refunded = false;
    std::optional<std::string> refund_reason;
    std::optional<util::Timestamp> refunded_at;
    std::optional<util::Uuid> refunded_by;
    std::vector<util::JsonMap> modifiers;
    std::optional<std::string> notes;
    util::JsonMap metadata = util::JsonMap::object();
    OrderItemStatus status;
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
    std::string printer_type;
    std::int64_t paid_quantity = 0;
};

struct PaymentOrderItemResponse {
    util::Uuid id{};
    util::Uuid payment_id{};
    util::Uuid order_item_id{};
    std::int64_t quantity = 0;      // left 0 by the mapper
    // The figure to read for a line's share, since quantity is not filled.
    double amount = 0;
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
};

struct PaymentResponse {
    util::Uuid id{};
    util::Uuid order_id{};
    util::Uuid payment_method_id{};
    std::string payment_method_name;
    std::string payment_method_type;
    double amount = 0;
    // Uses the transaction vocabulary, which has "refunded" but no "partial"; the order's
    // payment_status is the reverse.
    PaymentTransactionStatus status;
    std::optional<std::string> transaction_id;
    std::int64_t split_number = 0;
    std::int64_t split_total = 0;
    std::optional<std::string> split_type;
    std::optional<std::string> split_description;
    double refund_amount = 0;
    std::optional<std::string> refund_reason;
    std::optional<util::Timestamp> refunded_at;
    std::optional<util::Uuid> refunded_by;
    util::JsonMap metadata = util::JsonMap::object();
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
    std::vector<PaymentOrderItemResponse> payment_order_items;
};

// Repeats the columns of Order field by field, so a column added there reaches replies only if it
// is added here and copied.
struct OrderResponse {
    util::Uuid id{};
    util::Uuid organization_id{};
    util::Uuid outlet_id{};
    util::Uuid user_id{};
    std::optional<util::Uuid> customer_id;
    std::string order_number;
    std::optional<std::string> table_number;
    OrderType order_type;
    OrderStatus status;
    double subtotal = 0;
    double tax_amount = 0;
    double discount_amount = 0;
    double total_amount = 0;
    double total_cost = 0;
    double remaining_amount = 0;
    PaymentStatus payment_status;
    double refund_amount = 0;
    bool is_void = false;
    bool is_refund = false;
    std::optional<std::string> void_reason;
    std::optional<util::Timestamp> voided_at;
    std::optional<util::Uuid> voided_by;
    std::optional<std::string> refund_reason;
    std::optional<util::Timestamp> refunded_at;
    std::optional<util::Uuid> refunded_by;
    std::optional<std::string> notes;              // always empty: orders keep no note
    util::JsonMap metadata = util::JsonMap::object();
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
    std::vector<OrderItemResponse> order_items;
    std::vector<PaymentResponse> payments;
    // Not tied to payments or remaining_amount by any code here; set all of them from the same
    // data.
    double total_paid = 0;
    std::int64_t payment_count = 0;
    std::optional<SplitType> split_type;
};

struct AddToOrderResponse {
    util::Uuid order_id{};
    std::string order_number;
    // Same view type as the lines inside updated_order, so a line can appear in both.
    std::vector<OrderItemResponse> added_items;
    OrderResponse updated_order;
};

struct ListOrdersResponse {
    std::vector<OrderResponse> orders;
    // Stands beside the orders, each of which also has its own payments list.
    std::vector<PaymentResponse> payments;
    std::int64_t total_count = 0;
    std::int64_t page = 0;
    std::int64_t limit = 0;
    // Depends on total_count and limit, so set it after both are final: 21 orders at 10 a page
    // need 3 pages.
    std::int64_t total_pages = 0;
};

}  // namespace pos::models
