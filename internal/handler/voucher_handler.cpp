/*
 * Answers voucher requests by reading query or path values, checking them and passing the
 * service's result to the shared reply helpers. The two random draws go through the validator, the
 * list clamps its paging instead, and the single lookups check their path value in place.
 * Successful draws are also logged, before the reply is written.
 */
#include "internal/handler/voucher_handler.hpp"

#include <string>

#include "internal/handler/handler_helpers.hpp"
#include "internal/logger/logger.hpp"
#include "internal/models/paginated_response.hpp"
#include "internal/util/shapes.hpp"

namespace pos::handler {

namespace {

constexpr Route kSpin{"VoucherHandler::GetRandomVouchersForSpin"};
constexpr Route kRows{"VoucherHandler::GetRandomVouchersByRows"};
constexpr Route kByID{"VoucherHandler::GetVoucherByID"};
constexpr Route kByCode{"VoucherHandler::GetVoucherByCode"};
constexpr Route kList{"VoucherHandler::ListVouchers"};

// Every failed operation of these routes answers "900", a missing voucher included.
constexpr OnError kServiceFailure{.code = util::kCodeInternal, .entity = "request", .cause = std::nullopt};

}  // namespace

void VoucherHandler::GetRandomVouchersForSpin(web::Context& c) {
    contract::ListVouchersForSpinRequest req;
    // A request without a limit asks for 10 vouchers; the validator sees that default like a value
    // sent by the caller.
    req.limit = QueryInt(c, "limit", 10);
    if (Refused(c, kSpin, voucherValidator_->ValidateListVouchersForSpinRequest(req), "request validation failed")) {
        return;
    }
    auto r = voucherService_->GetRandomVouchersForSpin(c.app_context(), req);
    // The count is read only from a successful result. A failed one skips this line and is left to
    // ReplyResult, which gets r either way.
    if (r) LogHandlerInfo(c, LogStep(kSpin, "Successfully retrieved " + std::to_string(r->count) + " vouchers for spin"));
    ReplyResult(c, kSpin, r, "Failed to get random vouchers from service", kServiceFailure);
}

void VoucherHandler::GetRandomVouchersByRows(web::Context& c) {
    contract::ListVouchersByRowsRequest req;
    // Four rows are drawn when the parameter is missing.
    req.rows = QueryInt(c, "rows", 4);
    // A group number that is not a whole number counts as none.
    if (auto w = c.query("winner_number")) {
        // With "7" the winner number becomes 7; with "abc" the field keeps its initial value and
        // the request goes on to validation instead of being refused here.
        if (auto n = util::parse_int(*w)) req.winner_number = *n;
    }
    if (Refused(c, kRows, voucherValidator_->ValidateListVouchersByRowsRequest(req), "request validation failed")) {
        return;
    }
    auto r = voucherService_->GetRandomVouchersByRows(c.app_context(), req);
    if (r) {
        LogHandlerInfo(c, LogStep(kRows, "Successfully retrieved " + std::to_string(r->total_rows) + " rows with " +
                                             std::to_string(r->total_vouchers) + " total vouchers"));
    }
    ReplyResult(c, kRows, r, "Failed to get random vouchers by rows from service", kServiceFailure);
}

void VoucherHandler::ListVouchers(web::Context& c) {
    // Out-of-range values take the defaults.
    const auto read = ReadPaging(c);
    // No validator runs on this route, so this clamp is what bounds the page and limit the service
    // receives.
    const auto paging = models::ClampPageRequest(read.page, read.limit, models::kClampLimitToDefault);
    ReplyResult(c, kList, voucherService_->ListVouchers(c.app_context(), paging.page, paging.limit),
                "Failed to list vouchers from service", kServiceFailure);
}

void VoucherHandler::GetVoucherByID(web::Context& c) {
    const auto raw = c.param("id");
    auto id = util::parse_int(raw);
    if (!id) {
        // The cause copies the wording of Go's strconv: for the id "abc" it reads
        // strconv.ParseInt: parsing "abc": invalid syntax.
        return Refuse(c, kByID, util::kCodeInvalid, "Invalid voucher ID",
                      Error::invalid("strconv.ParseInt: parsing \"" + raw + "\": invalid syntax"), "Invalid voucher ID");
    }
    // Just the number's form has been checked; whether such a voucher exists is for the service to
    // find out.
    ReplyResult(c, kByID, voucherService_->GetVoucherByID(c.app_context(), *id), "Failed to get voucher from service",
                kServiceFailure);
}

void VoucherHandler::GetVoucherByCode(web::Context& c) {
    const auto code = c.param("code");
    // Emptiness is the one check made here; any other text goes to the service unchanged.
    if (code.empty()) {
        // Logged without an error attached.
        logger::FromContext(c.app_context()).error(LogStep(kByCode, "Missing voucher code"));
        return kByCode.refuse(c, kByCode, {.code = util::kCodeBinding.code, .cause = "Voucher code is required"});
    }
    ReplyResult(c, kByCode, voucherService_->GetVoucherByCode(c.app_context(), code),
                "Failed to get voucher from service", kServiceFailure);
}

}  // namespace pos::handler
