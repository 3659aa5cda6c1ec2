/*
 * Checks table requests in up to two stages. Field rules are gathered in a ValidationErrors list
 * and answered together through rules_failure; only when that list is empty do create and update
 * go on to the single test for a blank name. The list query works differently: it stops at the
 * first bad filter, and it overwrites paging in the caller's object instead of refusing it. All
 * failures carry the same code.
 */
#include "internal/validator/table_validator.hpp"

#include <string>

#include "internal/constants/table_status.hpp"
#include "internal/models/paginated_response.hpp"
#include "internal/util/error_codes.hpp"
#include "internal/util/text.hpp"
#include "internal/util/uuid.hpp"
#include "internal/validator/common.hpp"

namespace pos::validator {

namespace {

// Wording for a oneof failure only; IsValidTableStatus decides what is accepted, so the two must
// agree.
constexpr const char* kStatuses = "available occupied reserved cleaning maintenance";

std::optional<CheckFailure> failure(std::string message) { return CheckFailed(std::move(message), util::kCodeRule); }

std::optional<CheckFailure> rules_failure(const ValidationErrors& errs) {
    if (errs.empty()) return std::nullopt;
    return failure(formatValidationError(errs));
}

void add(ValidationErrors& errs, const char* field, const char* tag, const char* param = "") {
    errs.errors.push_back(FieldError{field, tag, param});
}

// min 1, max 20
void check_capacity(ValidationErrors& errs, std::int64_t capacity) {
    // Both ends are allowed: 1 and 20 pass, 0 and 21 fail.
    if (capacity < 1) {
        add(errs, "Capacity", "min", "1");
    } else if (capacity > 20) {
        add(errs, "Capacity", "max", "20");
    }
}

}  // namespace

std::shared_ptr<TableValidatorImpl> NewTableValidator() { return std::make_shared<TableValidatorImpl>(); }

std::optional<CheckFailure> TableValidatorImpl::ValidateCreateTableRequest(const contract::CreateTableRequest& req) const {
    ValidationErrors errs;
    if (util::is_nil(req.outlet_id)) add(errs, "OutletID", "required");
    if (req.table_name.empty()) {
        add(errs, "TableName", "required");
    } else if (util::RuneCount(req.table_name) > 100) {
        add(errs, "TableName", "max", "100");
    }
    if (req.position_x == 0) add(errs, "PositionX", "required");
    if (req.position_y == 0) add(errs, "PositionY", "required");
    // Zero counts as not given and reports required, so on creation the min rule answers only for
    // negative values such as -1.
    if (req.capacity == 0) {
        add(errs, "Capacity", "required");
    } else {
        check_capacity(errs, req.capacity);
    }
    if (auto bad = rules_failure(errs)) return bad;
    // A name of spaces is not empty and passes the required rule above, so it is caught here.
    if (util::IsBlank(req.table_name)) return failure("table_name cannot be empty");
    return std::nullopt;
}

std::optional<CheckFailure> TableValidatorImpl::ValidateUpdateTableRequest(const contract::UpdateTableRequest& req) const {
    ValidationErrors errs;
    if (req.table_name && util::RuneCount(*req.table_name) > 100) add(errs, "TableName", "max", "100");
    if (req.status && !constants::IsValidTableStatus(*req.status)) add(errs, "Status", "oneof", kStatuses);
    if (req.capacity) check_capacity(errs, *req.capacity);
    if (auto bad = rules_failure(errs)) return bad;
    // Runs after the gathered rules, so an over-long blank name reports its length first.
    if (req.table_name && util::IsBlank(*req.table_name)) return failure("table_name cannot be empty");
    return std::nullopt;
}

std::optional<CheckFailure> TableValidatorImpl::ValidateOccupyTableRequest(const contract::OccupyTableRequest& req) const {
    ValidationErrors errs;
    if (util::is_nil(req.order_id)) add(errs, "OrderID", "required");
    if (req.start_time.is_zero()) add(errs, "StartTime", "required");
    return rules_failure(errs);
}

std::optional<CheckFailure> TableValidatorImpl::ValidateReleaseTableRequest(
    const contract::ReleaseTableRequest& req) const {
    ValidationErrors errs;
    // An amount of 0 passes; only negative amounts are refused.
    if (req.payment_amount < 0) add(errs, "PaymentAmount", "min", "0");
    return rules_failure(errs);
}

std::optional<CheckFailure> TableValidatorImpl::ValidateListTablesQuery(contract::ListTablesQuery& q) const {
    // Paging is never a failure here; the result is written back into q before the filters are
    // tested, so q may be changed even when a failure is returned.
    const auto paging = models::ClampPageRequest(q.page, q.limit, models::kClampLimitToMax);
    q.page = paging.page;
    q.limit = paging.limit;
    if (!q.outlet_id.empty() && !util::parse_uuid(q.outlet_id)) return failure("invalid outlet_id format");
    if (!q.status.empty() && !constants::IsValidTableStatus(q.status)) {
        return failure("invalid table status: " + q.status);
    }
    // The filter arrives as text and only the exact lower-case words count; empty means not given.
    if (!q.is_active.empty() && q.is_active != "true" && q.is_active != "false") {
        return failure("is_active must be 'true' or 'false'");
    }
    return std::nullopt;
}

}  // namespace pos::validator
