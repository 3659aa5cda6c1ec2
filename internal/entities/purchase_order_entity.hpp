#pragma once
// The purchase_orders table with its lines (purchase_order_items) and its links
// to stored files (purchase_order_attachments). Dates are calendar dates, held
// as midnight UTC of the day.

#include <optional>
#include <string>
#include <vector>

#include "internal/entities/file_entity.hpp"
#include "internal/entities/ingredient_entity.hpp"
#include "internal/entities/unit_entity.hpp"
#include "internal/entities/vendor_entity.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::entities {

// The status texts of a purchase order. Receiving ("received") books the lines
// into ingredient stock; "draft", "sent" and "approved" orders past their due
// date are overdue.
inline constexpr const char* PurchaseOrderStatusDraft = "draft";
inline constexpr const char* PurchaseOrderStatusSent = "sent";
inline constexpr const char* PurchaseOrderStatusApproved = "approved";
inline constexpr const char* PurchaseOrderStatusReceived = "received";
inline constexpr const char* PurchaseOrderStatusCancelled = "cancelled";

struct PurchaseOrderItem {
    util::Uuid id{};
    util::Uuid purchase_order_id{};
    util::Uuid ingredient_id{};
    std::optional<std::string> description;
    double quantity = 0;        // numeric(10,3), in the line's unit
    util::Uuid unit_id{};       // may differ from the ingredient's own unit
    double amount = 0;          // numeric(15,2): the whole line's money amount
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    // Loaded by id alone; empty when not loaded or gone.
    std::optional<Ingredient> ingredient;
    std::optional<Unit> unit;

    static constexpr const char* TableName() { return "purchase_order_items"; }
    void BeforeCreate() {
        if (util::is_nil(id)) id = util::new_uuid();
    }
};

struct PurchaseOrderAttachment {
    util::Uuid id{};
    util::Uuid purchase_order_id{};
    util::Uuid file_id{};
    util::Timestamp created_at{};

    std::optional<File> file;   // loaded by id alone

    static constexpr const char* TableName() { return "purchase_order_attachments"; }
    void BeforeCreate() {
        if (util::is_nil(id)) id = util::new_uuid();
    }
};

struct PurchaseOrder {
    util::Uuid id{};
    util::Uuid organization_id{};
    util::Uuid vendor_id{};
    std::string po_number;                   // at most 50, unique per organization by rule
    util::Timestamp transaction_date{};      // a date (midnight UTC)
    util::Timestamp due_date{};              // a date (midnight UTC)
    std::optional<std::string> reference;    // at most 100
    std::string status = PurchaseOrderStatusDraft;   // at most 20
    std::optional<std::string> message;
    double total_amount = 0;                 // numeric(15,2): sum of the lines' amounts
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    // Relations; a list that was not loaded is empty (std::nullopt).
    std::optional<Vendor> vendor;
    std::optional<std::vector<PurchaseOrderItem>> items;
    std::optional<std::vector<PurchaseOrderAttachment>> attachments;

    static constexpr const char* TableName() { return "purchase_orders"; }
    void BeforeCreate() {
        if (util::is_nil(id)) id = util::new_uuid();
    }
};

}  // namespace pos::entities
