#include "internal/handler/voucher_handler.hpp"

#include <string>

#include "internal/handler/request_reply.hpp"
#include "internal/util/response.hpp"
#include "internal/util/shapes.hpp"

namespace pos::handler {

namespace {

constexpr const char* kSpin = "VoucherHandler::GetRandomVouchersForSpin";
constexpr const char* kRows = "VoucherHandler::GetRandomVouchersByRows";
constexpr const char* kByID = "VoucherHandler::GetVoucherByID";
constexpr const char* kByCode = "VoucherHandler::GetVoucherByCode";
constexpr const char* kList = "VoucherHandler::ListVouchers";

std::string step(const char* method, const char* what) { return std::string(method) + " -> " + what; }

// Answers a service result: the record as "data", or a logged "900" failure.
template <class T>
bool reply(web::Context& c, const Result<T>& r, const char* method, const char* failure_log) {
    if (!r) {
        LogHandlerError(c, r.error(), step(method, failure_log));
        ReplyRequestError(c, "900", r.error().text(), method);
        return false;
    }
    util::HandleResponse(c, util::BuildSuccessResponse(r->to_json()), method);
    return true;
}

}  // namespace

void VoucherHandler::GetRandomVouchersForSpin(web::Context& c) {
    contract::ListVouchersForSpinRequest req;
    req.limit = QueryInt(c, "limit", 10);
    if (auto bad = voucherValidator_->ValidateListVouchersForSpinRequest(req)) {
        LogHandlerError(c, Error::invalid(bad->message), step(kSpin, "request validation failed"));
        return ReplyRequestError(c, bad->code, bad->message, kSpin);
    }
    auto r = voucherService_->GetRandomVouchersForSpin(c.app_context(), req);
    if (r) {
        logger::FromContext(c.app_context())
            .info(step(kSpin, ("Successfully retrieved " + std::to_string(r->count) + " vouchers for spin").c_str()));
    }
    reply(c, r, kSpin, "Failed to get random vouchers from service");
}

void VoucherHandler::GetRandomVouchersByRows(web::Context& c) {
    contract::ListVouchersByRowsRequest req;
    req.rows = QueryInt(c, "rows", 4);
    if (auto w = c.query("winner_number")) {
        if (auto n = util::parse_int(*w)) req.winner_number = *n;
    }
    if (auto bad = voucherValidator_->ValidateListVouchersByRowsRequest(req)) {
        LogHandlerError(c, Error::invalid(bad->message), step(kRows, "request validation failed"));
        return ReplyRequestError(c, bad->code, bad->message, kRows);
    }
    auto r = voucherService_->GetRandomVouchersByRows(c.app_context(), req);
    if (r) {
        logger::FromContext(c.app_context())
            .info(step(kRows, ("Successfully retrieved " + std::to_string(r->total_rows) + " rows with " +
                               std::to_string(r->total_vouchers) + " total vouchers")
                                  .c_str()));
    }
    reply(c, r, kRows, "Failed to get random vouchers by rows from service");
}

void VoucherHandler::ListVouchers(web::Context& c) {
    std::int64_t page = QueryInt(c, "page", 1);
    if (page < 1) page = 1;
    std::int64_t limit = QueryInt(c, "limit", 10);
    if (limit < 1 || limit > 100) limit = 10;
    reply(c, voucherService_->ListVouchers(c.app_context(), page, limit), kList,
          "Failed to list vouchers from service");
}

void VoucherHandler::GetVoucherByID(web::Context& c) {
    const auto raw = c.param("id");
    auto id = util::parse_int(raw);
    if (!id) {
        LogHandlerError(c, Error::invalid("strconv.ParseInt: parsing \"" + raw + "\": invalid syntax"),
                        step(kByID, "Invalid voucher ID"));
        return ReplyRequestError(c, "310", "Invalid voucher ID", kByID);
    }
    reply(c, voucherService_->GetVoucherByID(c.app_context(), *id), kByID, "Failed to get voucher from service");
}

void VoucherHandler::GetVoucherByCode(web::Context& c) {
    const auto code = c.param("code");
    if (code.empty()) {
        logger::FromContext(c.app_context()).error(step(kByCode, "Missing voucher code"));
        return ReplyRequestError(c, "303", "Voucher code is required", kByCode);
    }
    reply(c, voucherService_->GetVoucherByCode(c.app_context(), code), kByCode, "Failed to get voucher from service");
}

}  // namespace pos::handler
