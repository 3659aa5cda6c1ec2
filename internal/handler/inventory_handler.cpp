#include "internal/handler/inventory_handler.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "internal/contract/binding.hpp"
#include "internal/contract/request_fields.hpp"
#include "internal/handler/request_reply.hpp"
#include "internal/util/dates.hpp"
#include "internal/util/response.hpp"
#include "internal/util/shapes.hpp"
#include "internal/util/uuid.hpp"

namespace pos::handler {

namespace {

constexpr const char* kCreate = "InventoryHandler::CreateInventory";
constexpr const char* kList = "InventoryHandler::ListInventory";
constexpr const char* kGet = "InventoryHandler::GetInventory";
constexpr const char* kUpdate = "InventoryHandler::UpdateInventory";
constexpr const char* kDelete = "InventoryHandler::DeleteInventory";
constexpr const char* kAdjust = "InventoryHandler::AdjustInventory";
constexpr const char* kRestock = "InventoryHandler::RestockInventory";
constexpr const char* kLowStock = "InventoryHandler::GetLowStockItems";
constexpr const char* kZeroStock = "InventoryHandler::GetZeroStockItems";
constexpr const char* kSummary = "InventoryHandler::GetInventoryReportSummary";
constexpr const char* kDetails = "InventoryHandler::GetInventoryReportDetails";

std::string line(const char* method, const char* what) { return std::string(method) + " -> " + what; }

// The path parameter as a UUID; otherwise logs "<method> -> <cause>", answers
// 400 with code "310" and the cause, and gives nothing.
std::optional<util::Uuid> path_uuid(web::Context& c, const char* name, const char* cause, const char* method) {
    const auto text = c.param(name);
    if (auto id = util::parse_uuid(text)) return id;
    LogHandlerError(c, Error::invalid(contract::UuidParseErrorText(text)), line(method, cause));
    ReplyRequestError(c, "310", cause, method);
    return std::nullopt;
}

// The JSON body read by decode; otherwise logs "<method> -> request binding
// failed" and answers 400 with code "303" and the binder's text (or the fixed cause).
template <class T>
std::optional<T> bind_body(web::Context& c, Result<T> (*decode)(const nlohmann::json&), const char* method,
                           std::optional<std::string> fixed_cause = std::nullopt) {
    auto body = contract::DecodeBody(c);
    Error err;
    if (body) {
        auto req = decode(*body);
        if (req) return std::move(*req);
        err = req.error();
    } else {
        err = body.error();
    }
    LogHandlerError(c, err, line(method, "request binding failed"));
    ReplyRequestError(c, "303", fixed_cause ? *fixed_cause : err.text(), method);
    return std::nullopt;
}

// A failed check answered as 400 with its own code; true when it failed.
bool refused(web::Context& c, const std::optional<validator::CheckFailure>& failure, const char* method) {
    if (!failure) return false;
    ReplyRequestError(c, failure->code, failure->message, method);
    return true;
}

void reply(web::Context& c, const util::Response& r, const char* method, const char* service_failure) {
    LogEnvelopeError(c, r, line(method, service_failure));
    util::HandleResponse(c, r, method);
}

// A query value that is present and not empty.
std::optional<std::string> query_value(const web::Context& c, std::string_view key) {
    auto v = c.query(key);
    if (!v || v->empty()) return std::nullopt;
    return v;
}

// YYYY-MM-DD (four, two and two digits, a real date) as 00:00:00 UTC of that day.
std::optional<util::Timestamp> parse_utc_date(std::string_view s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
    auto digits = [&](std::size_t from, std::size_t n) -> std::optional<int> {
        int v = 0;
        for (std::size_t i = from; i < from + n; ++i) {
            if (s[i] < '0' || s[i] > '9') return std::nullopt;
            v = v * 10 + (s[i] - '0');
        }
        return v;
    };
    auto y = digits(0, 4);
    auto m = digits(5, 2);
    auto d = digits(8, 2);
    if (!y || !m || !d) return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year(*y), std::chrono::month(static_cast<unsigned>(*m)),
                                          std::chrono::day(static_cast<unsigned>(*d))};
    if (!ymd.ok()) return std::nullopt;
    util::Timestamp t;
    t.utc = std::chrono::sys_days(ymd);
    t.offset_seconds = 0;
    return t;
}

util::Response report_failure(const Error& err) {
    return util::BuildErrorResponse({util::NewResponseError("900", "request", err.text())});
}

}  // namespace

void InventoryHandler::CreateInventory(web::Context& c) {
    const auto info = appcontext::FromGinContext(c);
    auto req = bind_body(c, contract::DecodeCreateInventoryRequest, kCreate);
    if (!req) return;
    if (refused(c, inventoryValidator_->ValidateCreateInventoryRequest(&*req), kCreate)) return;
    reply(c, inventoryService_->CreateInventory(c.app_context(), info, *req), kCreate,
          "Failed to create inventory from service");
}

void InventoryHandler::ListInventory(web::Context& c) {
    contract::ListInventoryRequest req;
    req.OutletID = appcontext::FromGinContext(c).OutletID;  // the caller's outlet (all zero when none)
    req.Page = QueryInt(c, "page", req.Page);
    req.Limit = QueryInt(c, "limit", req.Limit);
    if (auto v = query_value(c, "search")) req.Search = *v;
    if (auto v = query_value(c, "outlet_id")) {
        if (auto id = util::parse_uuid(*v)) req.OutletID = *id;
    }
    if (auto v = query_value(c, "product_id")) {
        if (auto id = util::parse_uuid(*v)) req.ProductID = *id;
    }
    if (auto v = query_value(c, "category_id")) {
        if (auto id = util::parse_uuid(*v)) req.CategoryID = *id;
    }
    if (auto v = query_value(c, "low_stock_only")) {
        if (auto b = util::parse_bool(*v)) req.LowStockOnly = *b;
    }
    if (auto v = query_value(c, "zero_stock_only")) {
        if (auto b = util::parse_bool(*v)) req.ZeroStockOnly = *b;
    }
    if (auto failure = inventoryValidator_->ValidateListInventoryRequest(&req)) {
        LogHandlerError(c, Error::invalid(failure->message), line(kList, "request validation failed"));
        ReplyRequestError(c, failure->code, failure->message, kList);
        return;
    }
    reply(c, inventoryService_->ListInventory(c.app_context(), req), kList, "Failed to list inventory from service");
}

void InventoryHandler::GetInventory(web::Context& c) {
    auto id = path_uuid(c, "id", "Invalid inventory ID", kGet);
    if (!id) return;
    reply(c, inventoryService_->GetInventoryByID(c.app_context(), *id), kGet, "Failed to get inventory from service");
}

void InventoryHandler::UpdateInventory(web::Context& c) {
    auto id = path_uuid(c, "id", "Invalid inventory ID", kUpdate);
    if (!id) return;
    auto req = bind_body(c, contract::DecodeUpdateInventoryRequest, kUpdate, "Invalid request body");
    if (!req) return;
    if (refused(c, inventoryValidator_->ValidateUpdateInventoryRequest(&*req), kUpdate)) return;
    reply(c, inventoryService_->UpdateInventory(c.app_context(), *id, *req), kUpdate,
          "Failed to update inventory from service");
}

void InventoryHandler::DeleteInventory(web::Context& c) {
    auto id = path_uuid(c, "id", "Invalid inventory ID", kDelete);
    if (!id) return;
    reply(c, inventoryService_->DeleteInventory(c.app_context(), *id), kDelete,
          "Failed to delete inventory from service");
}

void InventoryHandler::AdjustInventory(web::Context& c) {
    auto req = bind_body(c, contract::DecodeAdjustInventoryRequest, kAdjust);
    if (!req) return;
    if (refused(c, inventoryValidator_->ValidateAdjustInventoryRequest(&*req), kAdjust)) return;
    reply(c, inventoryService_->AdjustInventory(c.app_context(), *req), kAdjust,
          "Failed to adjust inventory from service");
}

void InventoryHandler::RestockInventory(web::Context& c) {
    auto req = bind_body(c, contract::DecodeRestockInventoryRequest, kRestock);
    if (!req) return;
    reply(c, inventoryService_->RestockInventory(c.app_context(), *req), kRestock,
          "Failed to restock inventory from service");
}

void InventoryHandler::GetLowStockItems(web::Context& c) {
    auto id = path_uuid(c, "outlet_id", "Invalid outlet ID", kLowStock);
    if (!id) return;
    reply(c, inventoryService_->GetLowStockItems(c.app_context(), *id), kLowStock,
          "Failed to get low stock items from service");
}

void InventoryHandler::GetZeroStockItems(web::Context& c) {
    auto id = path_uuid(c, "outlet_id", "Invalid outlet ID", kZeroStock);
    if (!id) return;
    reply(c, inventoryService_->GetZeroStockItems(c.app_context(), *id), kZeroStock,
          "Failed to get zero stock items from service");
}

void InventoryHandler::GetInventoryReportSummary(web::Context& c) {
    auto outlet_id = path_uuid(c, "outlet_id", "Invalid outlet ID", kSummary);
    if (!outlet_id) return;
    // Each bound independently; one that does not parse is left out.
    std::optional<util::Timestamp> from;
    std::optional<util::Timestamp> to;
    if (auto v = query_value(c, "date_from")) from = parse_utc_date(*v);
    if (auto v = query_value(c, "date_to")) to = parse_utc_date(*v);

    const auto info = appcontext::FromGinContext(c);
    auto summary = inventoryService_->GetInventoryReportSummary(c.app_context(), *outlet_id, info.OrganizationID,
                                                               from, to);
    if (!summary) {
        LogHandlerError(c, summary.error(), line(kSummary, "Failed to get inventory report summary from service"));
        util::HandleResponse(c, report_failure(summary.error()), kSummary);
        return;
    }
    util::HandleResponse(c, util::BuildSuccessResponse(summary->to_json()), kSummary);
}

void InventoryHandler::GetInventoryReportDetails(web::Context& c) {
    if (c.param("outlet_id").empty()) {
        LogHandlerError(c, Error::invalid("outlet_id is required"), line(kDetails, "Missing outlet_id parameter"));
        ReplyRequestError(c, "303", "outlet_id is required", kDetails);
        return;
    }
    models::InventoryReportFilter filter;
    auto outlet_id = path_uuid(c, "outlet_id", "Invalid outlet ID", kDetails);
    if (!outlet_id) return;
    filter.OutletID = *outlet_id;
    if (auto v = query_value(c, "category_id")) {
        auto id = util::parse_uuid(*v);
        if (!id) {
            LogHandlerError(c, Error::invalid(contract::UuidParseErrorText(*v)), line(kDetails, "Invalid category ID"));
            ReplyRequestError(c, "310", "Invalid category ID", kDetails);
            return;
        }
        filter.CategoryID = *id;
    }
    if (auto v = query_value(c, "show_low_stock")) filter.ShowLowStock = util::parse_bool(*v);
    if (auto v = query_value(c, "show_zero_stock")) filter.ShowZeroStock = util::parse_bool(*v);
    if (auto v = query_value(c, "search")) filter.Search = *v;
    if (auto v = query_value(c, "limit")) {
        if (auto n = util::parse_int(*v); n && *n > 0) filter.Limit = *n;
    }
    if (auto v = query_value(c, "offset")) {
        if (auto n = util::parse_int(*v); n && *n >= 0) filter.Offset = *n;
    }
    // Whole days in Asia/Jakarta; when either bound does not parse, both are dropped.
    if (auto range = util::ParseDateRangeToJakartaTime(c.query_or("date_from", ""), c.query_or("date_to", ""))) {
        filter.DateFrom = range->first;
        filter.DateTo = range->second;
    }

    const auto info = appcontext::FromGinContext(c);
    auto detail = inventoryService_->GetInventoryReportDetails(c.app_context(), filter, info.OrganizationID);
    if (!detail) {
        LogHandlerError(c, detail.error(), line(kDetails, "Failed to get inventory report details from service"));
        util::HandleResponse(c, report_failure(detail.error()), kDetails);
        return;
    }
    util::HandleResponse(c, util::BuildSuccessResponse(detail->to_json()), kDetails);
}

}  // namespace pos::handler
