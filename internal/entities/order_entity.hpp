#pragma once
// The sales rows that catalogue records point to: an order and its lines.
// Only the rows are defined here; the rules that write them belong to sales.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::entities {

// A line's modifiers: a list of JSON objects as the client sent them.
using Modifiers = std::vector<util::JsonMap>;

struct Order {
    util::Uuid id{};
    util::Uuid organization_id{};
    util::Uuid outlet_id{};
    util::Uuid user_id{};
    std::optional<util::Uuid> customer_id;
    std::string order_number;                 // "ORD/%04d%02d/%06d"; unique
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

    static constexpr const char* TableName() { return "orders"; }
};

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

    static constexpr const char* TableName() { return "order_items"; }

    void BeforeCreate() {
        if (util::is_nil(id)) id = util::new_uuid();
    }
};

}  // namespace pos::entities
