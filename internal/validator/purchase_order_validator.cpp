/*
 * Checks purchase order requests and stops at the first broken rule, going from the head fields to
 * the items. The helpers required and invalid fix the code that goes with a message: the first for
 * missing values, the second for values present but unacceptable. Creation and update share the
 * date-pair check, the status list and the length texts, but use separate item checks, since an
 * update's item fields may be absent. Listing tests paging, status and the date range.
 */
#include "internal/validator/purchase_order_validator.hpp"

#include <array>
#include <string>
#include <string_view>

#include "internal/util/calendar_date.hpp"
#include "internal/util/text.hpp"
#include "internal/validator/check_failure.hpp"
#include "internal/validator/paging.hpp"

namespace pos::validator {

namespace {

constexpr const char* kPONumberLength = "po_number must be between 1 and 50 characters";
constexpr const char* kDueBeforeTransaction = "due_date must be after transaction_date";
constexpr const char* kReferenceLength = "reference must be at most 100 characters";
constexpr const char* kStatusValues = "status must be one of: draft, sent, approved, received, cancelled";

// Kept apart from the wording in kStatusValues, so a new status must be added to both.
constexpr std::array<std::string_view, 5> kStatuses = {"draft", "sent", "approved", "received", "cancelled"};

// Matches exactly, case included, so Draft and the empty text are not statuses.
bool is_status(std::string_view s) {
    for (auto v : kStatuses) {
        if (v == s) return true;
    }
    return false;
}

std::optional<CheckFailure> required(std::string message) { return CheckFailed(std::move(message), util::kCodeBinding); }
std::optional<CheckFailure> invalid(std::string message) { return CheckFailed(std::move(message), util::kCodeInvalid); }

// Positions count from 0: i = 2 with "unit_id is required" gives "items[2].unit_id is required".
std::string item_message(std::size_t i, const char* rest) { return "items[" + std::to_string(i) + "]." + rest; }

// Both dates read and in order, or the first rule broken.
std::optional<CheckFailure> check_date_pair(const std::string& transaction_date, const std::string& due_date) {
    auto from = util::ParseCalendarDate(transaction_date);
    if (!from) return invalid("transaction_date must be in YYYY-MM-DD format");
    auto due = util::ParseCalendarDate(due_date);
    if (!due) return invalid("due_date must be in YYYY-MM-DD format");
    // Only an earlier due date fails; two equal dates pass.
    if (due->utc < from->utc) return invalid(kDueBeforeTransaction);
    return std::nullopt;
}

}  // namespace

std::optional<CheckFailure> PurchaseOrderValidatorImpl::validatePurchaseOrderItem(
    const contract::CreatePurchaseOrderItemRequest& item, std::size_t i) {
    // Missing ids are required failures, bad numbers invalid ones; an amount of 0 passes, a
    // quantity of 0 does not.
    if (util::is_nil(item.ingredient_id)) return required(item_message(i, "ingredient_id is required"));
    if (item.quantity <= 0) return invalid(item_message(i, "quantity must be greater than 0"));
    if (util::is_nil(item.unit_id)) return required(item_message(i, "unit_id is required"));
    if (item.amount < 0) return invalid(item_message(i, "amount must be greater than or equal to 0"));
    return std::nullopt;
}

std::optional<CheckFailure> PurchaseOrderValidatorImpl::validateUpdatePurchaseOrderItem(
    const contract::UpdatePurchaseOrderItemRequest& item, std::size_t i) {
    if (item.quantity && *item.quantity <= 0) return invalid(item_message(i, "quantity must be greater than 0"));
    if (item.amount && *item.amount < 0) return invalid(item_message(i, "amount must be greater than or equal to 0"));
    return std::nullopt;
}

std::optional<CheckFailure> PurchaseOrderValidatorImpl::ValidateCreatePurchaseOrderRequest(
    const contract::CreatePurchaseOrderRequest& req) const {
    if (util::is_nil(req.vendor_id)) return required("vendor_id is required");
    if (util::IsBlank(req.po_number)) return required("po_number is required");
    if (req.po_number.size() > 50) return invalid(kPONumberLength);
    // Blank is tested before the parse so that a missing date answers with the required code and
    // not as a format error.
    if (util::IsBlank(req.transaction_date)) return required("transaction_date is required");
    // Parsed here ahead of the due_date test, so a malformed transaction_date is reported even
    // when due_date is missing; check_date_pair then parses it again for the comparison.
    if (!util::ParseCalendarDate(req.transaction_date)) {
        return invalid("transaction_date must be in YYYY-MM-DD format");
    }
    if (util::IsBlank(req.due_date)) return required("due_date is required");
    if (auto bad = check_date_pair(req.transaction_date, req.due_date)) return bad;
    if (req.reference && req.reference->size() > 100) return invalid(kReferenceLength);
    if (req.status && !is_status(*req.status)) return invalid(kStatusValues);
    if (req.items.empty()) return required("at least one item is required");
    for (std::size_t i = 0; i < req.items.size(); ++i) {
        if (auto bad = validatePurchaseOrderItem(req.items[i], i)) return bad;
    }
    return std::nullopt;
}

std::optional<CheckFailure> PurchaseOrderValidatorImpl::ValidateListPurchaseOrdersRequest(
    const contract::ListPurchaseOrdersRequest& req) const {
    if (auto bad = CheckPaging(req.page, req.limit, util::kCodeInvalid)) return bad;
    // An empty status means no filter, unlike create and update, where a present but empty status
    // is refused.
    if (!req.status.empty() && !is_status(req.status)) return invalid(kStatusValues);
    // Needs both ends; a start and end at the same instant pass.
    if (req.start_date && req.end_date && req.end_date->utc < req.start_date->utc) {
        return invalid("end_date must be after start_date");
    }
    return std::nullopt;
}

std::optional<CheckFailure> PurchaseOrderValidatorImpl::ValidateUpdatePurchaseOrderRequest(
    const contract::UpdatePurchaseOrderRequest& req) const {
    if (req.po_number) {
        if (util::IsBlank(*req.po_number)) return invalid("po_number cannot be empty");
        if (req.po_number->size() > 50) return invalid(kPONumberLength);
    }
    // The order rule needs two dates, so it runs only when both are present and non-empty.
    if (req.transaction_date && !req.transaction_date->empty() && req.due_date && !req.due_date->empty()) {
        if (auto bad = check_date_pair(*req.transaction_date, *req.due_date)) return bad;
    }
    if (req.reference && req.reference->size() > 100) return invalid(kReferenceLength);
    if (req.status && !is_status(*req.status)) return invalid(kStatusValues);
    if (req.items) {
        for (std::size_t i = 0; i < req.items->size(); ++i) {
            if (auto bad = validateUpdatePurchaseOrderItem((*req.items)[i], i)) return bad;
        }
    }
    return std::nullopt;
}

}  // namespace pos::validator
