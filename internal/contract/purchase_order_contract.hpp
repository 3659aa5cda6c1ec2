#pragma once
// Request and reply shapes of the purchase-order routes. Dates travel as
// YYYY-MM-DD texts in requests and as RFC 3339 texts (midnight UTC) in replies.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "internal/contract/ingredient_unit_converter_contract.hpp"
#include "internal/contract/vendor_contract.hpp"
#include "internal/models/file_model.hpp"
#include "internal/util/error.hpp"
#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::contract {

struct CreatePurchaseOrderItemRequest {
    util::Uuid ingredient_id{};
    std::optional<std::string> description;
    double quantity = 0;
    util::Uuid unit_id{};
    double amount = 0;
};

// A missing UUID key reads as the all-zero UUID, a missing text as empty.
struct CreatePurchaseOrderRequest {
    util::Uuid vendor_id{};
    std::string po_number;
    std::string transaction_date;
    std::string due_date;
    std::optional<std::string> reference;
    std::optional<std::string> status;
    std::optional<std::string> message;
    std::vector<CreatePurchaseOrderItemRequest> items;
    std::vector<util::Uuid> attachment_file_ids;

    static Result<CreatePurchaseOrderRequest> FromJson(const nlohmann::json& body);
};

struct UpdatePurchaseOrderItemRequest {
    std::optional<util::Uuid> id;
    std::optional<util::Uuid> ingredient_id;
    std::optional<std::string> description;
    std::optional<double> quantity;
    std::optional<util::Uuid> unit_id;
    std::optional<double> amount;
};

// Every key optional; a missing key or null is absent, [] is present and empty.
struct UpdatePurchaseOrderRequest {
    std::optional<util::Uuid> vendor_id;
    std::optional<std::string> po_number;
    std::optional<std::string> transaction_date;
    std::optional<std::string> due_date;
    std::optional<std::string> reference;
    std::optional<std::string> status;
    std::optional<std::string> message;
    std::optional<std::vector<UpdatePurchaseOrderItemRequest>> items;
    std::optional<std::vector<util::Uuid>> attachment_file_ids;

    static Result<UpdatePurchaseOrderRequest> FromJson(const nlohmann::json& body);
};

// Filled from the query string; a value that does not read is left out.
struct ListPurchaseOrdersRequest {
    std::int64_t page = 1;
    std::int64_t limit = 10;
    std::string search;
    std::string status;
    std::optional<util::Uuid> vendor_id;
    std::optional<util::Timestamp> start_date;
    std::optional<util::Timestamp> end_date;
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
    std::optional<IngredientResponse> ingredient;   // left out when absent
    std::optional<UnitResponse> unit;               // left out when absent

    util::Json to_json() const;
};

struct PurchaseOrderAttachmentResponse {
    util::Uuid id{};
    util::Uuid purchase_order_id{};
    util::Uuid file_id{};
    util::Timestamp created_at{};
    std::optional<models::FileResponse> file;   // left out when absent

    util::Json to_json() const;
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
    std::optional<VendorResponse> vendor;                               // left out when absent
    std::vector<PurchaseOrderItemResponse> items;                       // left out when empty
    std::vector<PurchaseOrderAttachmentResponse> attachments;           // left out when empty

    util::Json to_json() const;
};

// total_count is the number of purchase orders in this page.
struct ListPurchaseOrdersResponse {
    std::vector<PurchaseOrderResponse> purchase_orders;
    std::int64_t total_count = 0;
    std::int64_t page = 1;
    std::int64_t limit = 10;
    std::int64_t total_pages = 0;

    util::Json to_json() const;
};

util::Json PurchaseOrdersToJson(const std::vector<PurchaseOrderResponse>& pos);

}  // namespace pos::contract
