/*
 * Checks inventory requests through pointers, testing for null before the first field is read, and
 * returns the first failure or nothing. Absent values, among them null requests and nil ids, carry
 * the binding code; values that are present but out of range carry the invalid code, as do bad
 * paging values.
 */
#include "internal/validator/inventory_validator.hpp"

#include "internal/validator/paging.hpp"
#include "internal/util/text.hpp"
#include "internal/util/uuid.hpp"

namespace pos::validator {

namespace {

CheckFailure missing(const char* message) { return CheckFailed(message, util::kCodeBinding); }
CheckFailure invalid(const char* message) { return CheckFailed(message, util::kCodeInvalid); }

constexpr std::size_t kMaxReasonBytes = 255;

}  // namespace

std::optional<CheckFailure> InventoryValidatorImpl::ValidateAdjustInventoryRequest(
    const contract::AdjustInventoryRequest* req) const {
    if (!req) return missing("request body is required");
    if (util::is_nil(req->ProductID)) return missing("product_id is required");
    if (util::is_nil(req->OutletID)) return missing("outlet_id is required");
    // Negative and positive deltas both pass; only a change of nothing is refused.
    if (req->Delta == 0) return invalid("delta cannot be zero");
    if (util::IsBlank(req->Reason)) return missing("reason is required");
    // The size is taken in bytes from the untrimmed reason, so 128 two-byte letters make 256 and
    // are refused.
    if (req->Reason.size() > kMaxReasonBytes) return invalid("reason must be between 1 and 255 characters");
    return std::nullopt;
}

std::optional<CheckFailure> InventoryValidatorImpl::ValidateCreateInventoryRequest(
    const contract::CreateInventoryRequest* req) const {
    if (!req) return missing("request body is required");
    if (util::is_nil(req->OutletID)) return missing("outlet_id is required");
    if (util::is_nil(req->ProductID)) return missing("product_id is required");
    if (req->Quantity < 0) return invalid("quantity must be non-negative");
    if (req->ReorderLevel < 0) return invalid("reorder_level must be non-negative");
    return std::nullopt;
}

std::optional<CheckFailure> InventoryValidatorImpl::ValidateListInventoryRequest(
    const contract::ListInventoryRequest* req) const {
    if (!req) return missing("request is required");
    if (auto bad = CheckPaging(req->Page, req->Limit, util::kCodeInvalid)) return bad;
    return std::nullopt;
}

std::optional<CheckFailure> InventoryValidatorImpl::ValidateUpdateInventoryRequest(
    const contract::UpdateInventoryRequest* req) const {
    if (!req) return missing("request body is required");
    // Presence is tested, not the value: an update that sets the quantity to 0 counts as having a
    // given field and passes.
    if (!req->Quantity && !req->ReorderLevel) return missing("at least one field must be provided for update");
    if (req->Quantity && *req->Quantity < 0) return invalid("quantity must be non-negative");
    if (req->ReorderLevel && *req->ReorderLevel < 0) return invalid("reorder_level must be non-negative");
    return std::nullopt;
}

}  // namespace pos::validator
