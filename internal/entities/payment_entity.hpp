#pragma once
// The payment rows: a payment taken against one order with one payment method,
// and the allocation of a split payment to one order line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "internal/entities/payment_method_entity.hpp"
#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::entities {

// The status of a payment row.
using PaymentTransactionStatus = std::string;
inline constexpr const char* PaymentTransactionStatusPending = "pending";
inline constexpr const char* PaymentTransactionStatusCompleted = "completed";
inline constexpr const char* PaymentTransactionStatusRefunded = "refunded";

// How a split payment divides its order.
using SplitType = std::string;
inline constexpr const char* SplitTypeItem = "ITEM";
inline constexpr const char* SplitTypeAmount = "AMOUNT";

struct PaymentOrderItem {
    util::Uuid id{};
    util::Uuid payment_id{};
    util::Uuid order_item_id{};
    std::int64_t quantity = 0;       // units of the line this payment covers
    double amount = 0;               // money of those units, tax included
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    static constexpr const char* TableName() { return "payment_order_items"; }
    void BeforeCreate() {
        if (util::is_nil(id)) id = util::new_uuid();
    }
};

struct Payment {
    util::Uuid id{};
    util::Uuid order_id{};
    util::Uuid payment_method_id{};
    double amount = 0;
    PaymentTransactionStatus status;            // empty: stored as "pending"
    std::optional<std::string> transaction_id;
    std::int64_t split_number = 1;              // 0: stored as 1
    std::int64_t split_total = 1;               // 0: stored as 1
    std::optional<SplitType> split_type;
    std::optional<std::string> split_description;
    double refund_amount = 0;
    std::optional<std::string> refund_reason;
    std::optional<util::Timestamp> refunded_at;
    std::optional<util::Uuid> refunded_by;
    util::JsonMap metadata = util::JsonMap::object();
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    // Relations, filled only by the reads that say so.
    std::optional<PaymentMethod> payment_method;   // id, name and type only
    std::optional<std::vector<PaymentOrderItem>> payment_order_items;

    static constexpr const char* TableName() { return "payments"; }
    void BeforeCreate() {
        if (util::is_nil(id)) id = util::new_uuid();
    }
    bool CanBeRefunded() const { return status == PaymentTransactionStatusCompleted; }
    bool IsSuccessful() const { return status == PaymentTransactionStatusCompleted; }
};

}  // namespace pos::entities
