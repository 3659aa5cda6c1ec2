/*
 * Answers the create, list, read, update and delete requests for chart of account types. Each
 * handler turns the request into typed values, makes one service call and hands the result to a
 * shared reply helper. A step that cannot read its input has already written the refusal, so the
 * handler just returns. The five handlers share one route, so its name and refusal style are the
 * same for them all.
 */
#include "internal/handler/chart_of_account_type_handler.hpp"

#include "internal/handler/accounting_reply.hpp"
#include "internal/util/shapes.hpp"

namespace pos::handler {

namespace {

constexpr Route kRoute = accounting::MakeRoute("ChartOfAccountTypeHandler");
constexpr const char* kInvalidID = "Invalid ID format";

// A page or limit present but not a whole number reads as 0; no bounds apply.
std::int64_t page_value(const web::Context& c, std::string_view key, std::int64_t missing) {
    // QueryInt's fallback of 0 applies only to a present value that does not parse, since an
    // absent key takes the other branch. With missing = 1, page=abc gives 0, page=-3 gives -3 and
    // no page gives 1.
    return c.query(key) ? QueryInt(c, key, 0) : missing;
}

}  // namespace

void ChartOfAccountTypeHandler::CreateChartOfAccountType(web::Context& c) {
    auto req = BindBody<contract::CreateChartOfAccountTypeRequest>(c, kRoute);
    if (!req) return;
    // The failure text is log text only. The client reads the service error's own text, because
    // kFailWithoutCode sets no cause.
    ReplyResult(c, kRoute, typeService_->CreateChartOfAccountType(c.app_context(), *req),
                "Failed to create chart of account type", kFailWithoutCode);
}

void ChartOfAccountTypeHandler::ListChartOfAccountTypes(web::Context& c) {
    models::ChartOfAccountTypeFilters filters;
    // A value that is no boolean sets no filter.
    if (auto v = c.query("is_active")) filters.is_active = util::parse_bool(*v);
    const auto page = page_value(c, "page", 1);
    const auto limit = page_value(c, "limit", 10);
    ReplyResult(c, kRoute, typeService_->ListChartOfAccountTypes(c.app_context(), filters, page, limit),
                "Failed to list chart of account types", kFailWithoutCode);
}

void ChartOfAccountTypeHandler::GetChartOfAccountTypeByID(web::Context& c) {
    auto id = ReadPathID(c, kRoute, kInvalidID);
    if (!id) return;
    ReplyResult(c, kRoute, typeService_->GetChartOfAccountTypeByID(c.app_context(), *id),
                "Failed to get chart of account type", kFailWithoutCode);
}

void ChartOfAccountTypeHandler::UpdateChartOfAccountType(web::Context& c) {
    auto id = ReadPathID(c, kRoute, kInvalidID);
    if (!id) return;
    auto req = BindBody<contract::UpdateChartOfAccountTypeRequest>(c, kRoute);
    if (!req) return;
    ReplyResult(c, kRoute, typeService_->UpdateChartOfAccountType(c.app_context(), *id, *req),
                "Failed to update chart of account type", kFailWithoutCode);
}

void ChartOfAccountTypeHandler::DeleteChartOfAccountType(web::Context& c) {
    auto id = ReadPathID(c, kRoute, kInvalidID);
    if (!id) return;
    // The success message is built before the outcome is known and is dropped when the delete
    // fails.
    ReplyStatus(c, kRoute, typeService_->DeleteChartOfAccountType(c.app_context(), *id),
                MessageData("Chart of account type deleted successfully"), "Failed to delete chart of account type",
                kFailWithoutCode);
}

}  // namespace pos::handler
