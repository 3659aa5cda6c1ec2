/*
 * Reads inventory requests and hands each to one service call. Stock routes decode a body or read
 * ids and filters, then send the service's envelope on through ReplyEnvelope; the two report
 * routes get a plain result instead and let ReplyResult build the reply. Path ids and bodies are
 * strict and end the request when bad, while query values that do not parse are passed over,
 * except the category of the details report. The reports read the same date parameters
 * differently: the summary as separate UTC days, the details as one Jakarta range.
 */
#include "internal/handler/inventory_handler.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "internal/handler/handler_helpers.hpp"
#include "internal/util/dates.hpp"
#include "internal/util/response.hpp"
#include "internal/util/shapes.hpp"
#include "internal/util/uuid.hpp"

namespace pos::handler {

namespace {

constexpr Route kCreate{"InventoryHandler::CreateInventory"};
constexpr Route kList{"InventoryHandler::ListInventory"};
constexpr Route kGet{"InventoryHandler::GetInventory"};
constexpr Route kUpdate{"InventoryHandler::UpdateInventory"};
constexpr Route kDelete{"InventoryHandler::DeleteInventory"};
constexpr Route kAdjust{"InventoryHandler::AdjustInventory"};
constexpr Route kRestock{"InventoryHandler::RestockInventory"};
constexpr Route kLowStock{"InventoryHandler::GetLowStockItems"};
constexpr Route kZeroStock{"InventoryHandler::GetZeroStockItems"};
constexpr Route kSummary{"InventoryHandler::GetInventoryReportSummary"};
constexpr Route kDetails{"InventoryHandler::GetInventoryReportDetails"};

constexpr const char* kInvalidID = "Invalid inventory ID";
constexpr const char* kInvalidOutletID = "Invalid outlet ID";
// The report routes answer every failure "900" with its text.
constexpr OnError kAsInternal{.code = util::kCodeInternal};

// YYYY-MM-DD (four, two and two digits, a real date) as 00:00:00 UTC of that day.
std::optional<util::Timestamp> parse_utc_date(std::string_view s) {
    // The length test comes first, so the fixed positions read here and in digits stay inside the
    // text. 2024-3-05 has nine characters and stops here.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
    // Reads n digits starting at from and gives their number; one other character, even a sign or
    // a space, empties the result. With n at most 4 the value cannot exceed 9999, so int does not
    // overflow.
    auto digits = [&](std::size_t from, std::size_t n) -> std::optional<int> {
        int v = 0;
        for (std::size_t i = from; i < from + n; ++i) {
            if (s[i] < '0' || s[i] > '9') return std::nullopt;
            v = v * 10 + (s[i] - '0');
        }
        return v;
    };
    // 2024-03-05 is read at positions 0, 5 and 8 as 2024, 3 and 5.
    auto y = digits(0, 4);
    auto m = digits(5, 2);
    auto d = digits(8, 2);
    if (!y || !m || !d) return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year(*y), std::chrono::month(static_cast<unsigned>(*m)),
                                          std::chrono::day(static_cast<unsigned>(*d))};
    // Digits alone do not make a date: 2023-02-30 gives 2023, 2 and 30, which ok() rejects.
    // Without this test sys_days would count past the month's end and yield 2 March.
    if (!ymd.ok()) return std::nullopt;
    util::Timestamp t;
    t.utc = std::chrono::sys_days(ymd);
    t.offset_seconds = 0;
    return t;
}

}  // namespace

void InventoryHandler::CreateInventory(web::Context& c) {
    auto req = BindBodyWith(c, kCreate, &contract::DecodeCreateInventoryRequest);
    if (!req) return;
    if (Refused(c, kCreate, inventoryValidator_->ValidateCreateInventoryRequest(&*req))) return;
    ReplyEnvelope(c, kCreate, inventoryService_->CreateInventory(c.app_context(), *req),
          "Failed to create inventory from service");
}

void InventoryHandler::ListInventory(web::Context& c) {
    contract::ListInventoryRequest req;
    // Set before the query is read: a readable outlet_id replaces it below, and one such as abc
    // leaves it in place.
    req.OutletID = appcontext::FromGinContext(c).OutletID;  // the caller's outlet (all zero when none)
    req.Page = QueryInt(c, "page", req.Page);
    req.Limit = QueryInt(c, "limit", req.Limit);
    if (auto v = QueryText(c, "search")) req.Search = *v;
    if (auto v = QueryText(c, "outlet_id")) {
        if (auto id = util::parse_uuid(*v)) req.OutletID = *id;
    }
    if (auto v = QueryText(c, "product_id")) {
        if (auto id = util::parse_uuid(*v)) req.ProductID = *id;
    }
    if (auto v = QueryText(c, "category_id")) {
        if (auto id = util::parse_uuid(*v)) req.CategoryID = *id;
    }
    // Only a readable flag is copied; anything else leaves the request's starting value.
    if (auto v = QueryText(c, "low_stock_only")) {
        if (auto b = util::parse_bool(*v)) req.LowStockOnly = *b;
    }
    if (auto v = QueryText(c, "zero_stock_only")) {
        if (auto b = util::parse_bool(*v)) req.ZeroStockOnly = *b;
    }
    if (Refused(c, kList, inventoryValidator_->ValidateListInventoryRequest(&req), "request validation failed")) return;
    ReplyEnvelope(c, kList, inventoryService_->ListInventory(c.app_context(), req), "Failed to list inventory from service");
}

void InventoryHandler::GetInventory(web::Context& c) {
    auto id = ReadPathID(c, kGet, kInvalidID);
    if (!id) return;
    ReplyEnvelope(c, kGet, inventoryService_->GetInventoryByID(c.app_context(), *id), "Failed to get inventory from service");
}

void InventoryHandler::UpdateInventory(web::Context& c) {
    auto id = ReadPathID(c, kUpdate, kInvalidID);
    if (!id) return;
    // The body is read after the id, so a bad id is reported without decoding the body.
    auto req = BindBodyWith(c, kUpdate, &contract::DecodeUpdateInventoryRequest, "Invalid request body");
    if (!req) return;
    if (Refused(c, kUpdate, inventoryValidator_->ValidateUpdateInventoryRequest(&*req))) return;
    ReplyEnvelope(c, kUpdate, inventoryService_->UpdateInventory(c.app_context(), *id, *req),
          "Failed to update inventory from service");
}

void InventoryHandler::DeleteInventory(web::Context& c) {
    auto id = ReadPathID(c, kDelete, kInvalidID);
    if (!id) return;
    ReplyEnvelope(c, kDelete, inventoryService_->DeleteInventory(c.app_context(), *id),
          "Failed to delete inventory from service");
}

void InventoryHandler::AdjustInventory(web::Context& c) {
    auto req = BindBodyWith(c, kAdjust, &contract::DecodeAdjustInventoryRequest);
    if (!req) return;
    if (Refused(c, kAdjust, inventoryValidator_->ValidateAdjustInventoryRequest(&*req))) return;
    ReplyEnvelope(c, kAdjust, inventoryService_->AdjustInventory(c.app_context(), *req),
          "Failed to adjust inventory from service");
}

void InventoryHandler::RestockInventory(web::Context& c) {
    auto req = BindBodyWith(c, kRestock, &contract::DecodeRestockInventoryRequest);
    if (!req) return;
    ReplyEnvelope(c, kRestock, inventoryService_->RestockInventory(c.app_context(), *req),
          "Failed to restock inventory from service");
}

void InventoryHandler::GetLowStockItems(web::Context& c) {
    // The route names its segment :outlet_id, so the parameter and the error text are both given
    // here.
    auto id = ReadPathID(c, kLowStock, kInvalidOutletID, "outlet_id");
    if (!id) return;
    ReplyEnvelope(c, kLowStock, inventoryService_->GetLowStockItems(c.app_context(), *id),
          "Failed to get low stock items from service");
}

void InventoryHandler::GetZeroStockItems(web::Context& c) {
    auto id = ReadPathID(c, kZeroStock, kInvalidOutletID, "outlet_id");
    if (!id) return;
    ReplyEnvelope(c, kZeroStock, inventoryService_->GetZeroStockItems(c.app_context(), *id),
          "Failed to get zero stock items from service");
}

void InventoryHandler::GetInventoryReportSummary(web::Context& c) {
    auto outlet_id = ReadPathID(c, kSummary, kInvalidOutletID, "outlet_id");
    if (!outlet_id) return;
    // Each bound independently; one that does not parse is left out.
    std::optional<util::Timestamp> from;
    std::optional<util::Timestamp> to;
    // date_from=2024-03-01 with date_to=soon gives a from of 1 March 00:00 UTC and no to. Either
    // bound is the midnight that starts its day.
    if (auto v = QueryText(c, "date_from")) from = parse_utc_date(*v);
    if (auto v = QueryText(c, "date_to")) to = parse_utc_date(*v);

    // An empty from or to goes on to the service as it is; a bad date does not stop the report.
    ReplyResult(c, kSummary, inventoryService_->GetInventoryReportSummary(c.app_context(), *outlet_id, from, to),
                "Failed to get inventory report summary from service", kAsInternal);
}

void InventoryHandler::GetInventoryReportDetails(web::Context& c) {
    // Tested before ReadPathID so that a missing id gets its own text and not the one for an
    // unreadable id.
    if (c.param("outlet_id").empty()) {
        return Refuse(c, kDetails, util::kCodeBinding, "outlet_id is required", Error::invalid("outlet_id is required"),
                      "Missing outlet_id parameter");
    }
    models::InventoryReportFilter filter;
    auto outlet_id = ReadPathID(c, kDetails, kInvalidOutletID, "outlet_id");
    if (!outlet_id) return;
    filter.OutletID = *outlet_id;
    // The id is written straight into the filter. False ends the request, so a bad category_id is
    // refused here, while ListInventory passes over one.
    if (!ReadQueryID(c, kDetails, "category_id", "Invalid category ID", filter.CategoryID)) return;
    // The two flags take the parse result as it is, so an unreadable value is stored as empty and
    // not as false.
    if (auto v = QueryText(c, "show_low_stock")) filter.ShowLowStock = util::parse_bool(*v);
    if (auto v = QueryText(c, "show_zero_stock")) filter.ShowZeroStock = util::parse_bool(*v);
    if (auto v = QueryText(c, "search")) filter.Search = *v;
    if (auto v = QueryText(c, "limit")) {
        // Needs at least 1: 25 is taken, while 0, -5 or text leaves the filter's own limit.
        if (auto n = util::parse_int(*v); n && *n > 0) filter.Limit = *n;
    }
    if (auto v = QueryText(c, "offset")) {
        // Zero is a valid start here, unlike for limit; a negative offset is passed over.
        if (auto n = util::parse_int(*v); n && *n >= 0) filter.Offset = *n;
    }
    // Whole days in Asia/Jakarta; when either bound does not parse, both are dropped.
    if (auto range = util::ParseDateRangeToJakartaTime(c.query_or("date_from", ""), c.query_or("date_to", ""))) {
        filter.DateFrom = range->first;
        filter.DateTo = range->second;
    }

    ReplyResult(c, kDetails, inventoryService_->GetInventoryReportDetails(c.app_context(), filter),
                "Failed to get inventory report details from service", kAsInternal);
}

}  // namespace pos::handler
