#pragma once
// The sales rows: an order, its lines and the monthly order-number counter,
// with the vocabularies of their status columns. The rules that write them
// belong to the order processor.

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/entities/payment_entity.hpp"
#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::entities {

struct Product;
struct ProductVariant;

// orders.status
using OrderStatus = std::string;
inline constexpr const char* OrderStatusPending = "pending";
inline constexpr const char* OrderStatusCompleted = "completed";
inline constexpr const char* OrderStatusCancelled = "cancelled";
// orders.payment_status
using PaymentStatus = std::string;
inline constexpr const char* PaymentStatusPending = "pending";
inline constexpr const char* PaymentStatusPartial = "partial";
inline constexpr const char* PaymentStatusCompleted = "completed";
// order_items.status
using OrderItemStatus = std::string;
inline constexpr const char* OrderItemStatusPending = "pending";
inline constexpr const char* OrderItemStatusPaid = "paid";
inline constexpr const char* OrderItemStatusCancelled = "cancelled";

// A line's modifiers: a list of JSON objects as the client sent them.
using Modifiers = std::vector<util::JsonMap>;

struct OrderItem {
    util::Uuid id{};
    util::Uuid order_id{};
    util::Uuid product_id{};
    std::optional<util::Uuid> product_variant_id;
    std::int64_t quantity = 0;
    double unit_price = 0;
    double total_price = 0;
    double unit_cost = 0;
    double total_cost = 0;
    double refund_amount = 0;
    std::int64_t refund_quantity = 0;
    bool is_partially_refunded = false;
    bool is_fully_refunded = false;
    std::optional<std::string> refund_reason;
    std::optional<util::Timestamp> refunded_at;
    std::optional<util::Uuid> refunded_by;
    Modifiers modifiers;
    std::optional<std::string> notes;
    util::JsonMap metadata = util::JsonMap::object();
    std::string status = "pending";           // "pending", "paid", "cancelled"
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    // Relations, filled only by the reads that say so.
    std::shared_ptr<Product> product;
    std::shared_ptr<ProductVariant> product_variant;

    static constexpr const char* TableName() { return "order_items"; }

    void BeforeCreate() {
        if (util::is_nil(id)) id = util::new_uuid();
    }
    void CalculateTotalPrice() { total_price = static_cast<double>(quantity) * unit_price; }
    bool CanBeModified() const { return status == OrderItemStatusPending; }
};

struct Order {
    util::Uuid id{};
    util::Uuid organization_id{};
    util::Uuid outlet_id{};
    util::Uuid user_id{};
    std::optional<util::Uuid> customer_id;
    std::string order_number;                 // "ORD/%04d%02d/%06d"; unique per organization and outlet
    std::optional<std::string> table_number;
    std::string order_type;                   // "dine_in", "takeout", "delivery"
    std::string status = "pending";           // "pending", "completed", "cancelled"
    double subtotal = 0;
    double tax_amount = 0;
    double discount_amount = 0;
    double total_amount = 0;
    double total_cost = 0;
    double remaining_amount = 0;
    std::string payment_status = "pending";   // "pending", "partial", "completed"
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

    // Relations, filled only by the reads that say so (absent: not loaded).
    std::optional<std::vector<OrderItem>> order_items;
    std::optional<std::vector<Payment>> payments;

    static constexpr const char* TableName() { return "orders"; }

    // A fresh id when none is set; "ORD/<unix seconds>" when no number was drawn.
    void BeforeCreate() {
        if (util::is_nil(id)) id = util::new_uuid();
        if (order_number.empty()) order_number = "ORD/" + std::to_string(static_cast<long long>(std::time(nullptr)));
    }
    bool CanBeModified() const { return status == OrderStatusPending; }
    bool CanBeCancelled() const { return status != OrderStatusCompleted && status != OrderStatusCancelled; }
    // The sum of the loaded payments that are "completed"; 0 when none are loaded.
    double GetTotalPaid() const {
        double sum = 0;
        if (payments) {
            for (const auto& p : *payments) {
                if (p.status == PaymentTransactionStatusCompleted) sum += p.amount;
            }
        }
        return sum;
    }
    bool IsFullyPaid() const { return GetTotalPaid() >= total_amount; }
};

struct OrderSequence {
    util::Uuid id{};
    util::Uuid organization_id{};
    util::Uuid outlet_id{};
    std::int64_t year = 0;
    std::int64_t month = 0;
    std::int64_t sequence_number = 0;        // the last number handed out in that month
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    static constexpr const char* TableName() { return "order_sequences"; }
};

}  // namespace pos::entities
