#pragma once
// Domain shapes of purchase orders: the requests of the purchase-order rules,
// their replies (with the vendor, the lines' ingredient and unit in short form
// and the attached files) and the filters of the list.

#include <optional>
#include <string>
#include <vector>

#include "internal/models/file_model.hpp"
#include "internal/models/vendor_model.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::models {

struct CreatePurchaseOrderItemRequest {
    util::Uuid ingredient_id{};
    std::optional<std::string> description;
    double quantity = 0;
    util::Uuid unit_id{};
    double amount = 0;
};

struct CreatePurchaseOrderRequest {
    util::Uuid vendor_id{};
    std::string po_number;
    util::Timestamp transaction_date{};   // midnight UTC of the date
    util::Timestamp due_date{};
    std::optional<std::string> reference;
    std::optional<std::string> status;    // "draft" when absent
    std::optional<std::string> message;
    std::vector<CreatePurchaseOrderItemRequest> items;
    std::vector<util::Uuid> attachment_file_ids;
};

// A field a new line leaves out is taken from the first existing line.
struct UpdatePurchaseOrderItemRequest {
    std::optional<util::Uuid> id;   // carried, never used
    std::optional<util::Uuid> ingredient_id;
    std::optional<std::string> description;
    std::optional<double> quantity;
    std::optional<util::Uuid> unit_id;
    std::optional<double> amount;
};

// A present empty list differs from an absent one: it removes every line or link.
struct UpdatePurchaseOrderRequest {
    std::optional<util::Uuid> vendor_id;
    std::optional<std::string> po_number;
    std::optional<util::Timestamp> transaction_date;
    std::optional<util::Timestamp> due_date;
    std::optional<std::string> reference;
    std::optional<std::string> status;
    std::optional<std::string> message;
    std::optional<std::vector<UpdatePurchaseOrderItemRequest>> items;
    std::optional<std::vector<util::Uuid>> attachment_file_ids;
};

// Conditions of the purchase-order list; an absent one adds none.
struct PurchaseOrderFilters {
    std::optional<std::string> search;          // po_number or reference contains it, any case
    std::optional<std::string> status;
    std::optional<util::Uuid> vendor_id;
    std::optional<util::Timestamp> start_date;  // transaction_date on or after this date
    std::optional<util::Timestamp> end_date;    // transaction_date on or before this date
};

// {"id","name"} of the line's ingredient and unit.
struct PurchaseOrderIngredientRef {
    util::Uuid id{};
    std::string name;
};
struct PurchaseOrderUnitRef {
    util::Uuid id{};
    std::string name;
};

struct PurchaseOrderItemResponse {
    util::Uuid id{};
    util::Uuid purchase_order_id{};
    util::Uuid ingredient_id{};
    std::optional<std::string> description;
    double quantity = 0;
    util::Uuid unit_id{};
    double amount = 0;
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
    std::optional<PurchaseOrderIngredientRef> ingredient;
    std::optional<PurchaseOrderUnitRef> unit;
};

struct PurchaseOrderAttachmentResponse {
    util::Uuid id{};
    util::Uuid purchase_order_id{};
    util::Uuid file_id{};
    util::Timestamp created_at{};
    // Organization and user are the all-zero UUID, upload path and metadata empty.
    std::optional<FileResponse> file;
};

struct PurchaseOrderResponse {
    util::Uuid id{};
    util::Uuid organization_id{};
    util::Uuid vendor_id{};
    std::string po_number;
    util::Timestamp transaction_date{};
    util::Timestamp due_date{};
    std::optional<std::string> reference;
    std::string status;
    std::optional<std::string> message;
    double total_amount = 0;
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
    std::optional<VendorResponse> vendor;
    std::optional<std::vector<PurchaseOrderItemResponse>> items;
    std::optional<std::vector<PurchaseOrderAttachmentResponse>> attachments;
};

}  // namespace pos::models
