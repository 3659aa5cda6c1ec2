#include "internal/handler/chart_of_account_type_handler.hpp"

#include "internal/handler/accounting_reply.hpp"
#include "internal/util/shapes.hpp"

namespace pos::handler {

namespace {

constexpr const char* kName = "ChartOfAccountTypeHandler";
constexpr const char* kInvalidID = "Invalid ID format";

// A page or limit present but not a whole number reads as 0; no bounds apply.
std::int64_t page_value(const web::Context& c, std::string_view key, std::int64_t missing) {
    auto v = c.query(key);
    if (!v) return missing;
    return util::parse_int(*v).value_or(0);
}

}  // namespace

void ChartOfAccountTypeHandler::CreateChartOfAccountType(web::Context& c) {
    auto req = accounting::BindBody<contract::CreateChartOfAccountTypeRequest>(c, kName);
    if (!req) return;
    accounting::ReplyResult(c, kName, typeService_->CreateChartOfAccountType(c.app_context(), *req));
}

void ChartOfAccountTypeHandler::ListChartOfAccountTypes(web::Context& c) {
    models::ChartOfAccountTypeFilters filters;
    // A value that is no boolean sets no filter.
    if (auto v = c.query("is_active")) filters.is_active = util::parse_bool(*v);
    const auto page = page_value(c, "page", 1);
    const auto limit = page_value(c, "limit", 10);
    accounting::ReplyResult(c, kName, typeService_->ListChartOfAccountTypes(c.app_context(), filters, page, limit));
}

void ChartOfAccountTypeHandler::GetChartOfAccountTypeByID(web::Context& c) {
    auto id = accounting::ReadPathID(c, kName, "id", kInvalidID);
    if (!id) return;
    accounting::ReplyResult(c, kName, typeService_->GetChartOfAccountTypeByID(c.app_context(), *id));
}

void ChartOfAccountTypeHandler::UpdateChartOfAccountType(web::Context& c) {
    auto id = accounting::ReadPathID(c, kName, "id", kInvalidID);
    if (!id) return;
    auto req = accounting::BindBody<contract::UpdateChartOfAccountTypeRequest>(c, kName);
    if (!req) return;
    accounting::ReplyResult(c, kName, typeService_->UpdateChartOfAccountType(c.app_context(), *id, *req));
}

void ChartOfAccountTypeHandler::DeleteChartOfAccountType(web::Context& c) {
    auto id = accounting::ReadPathID(c, kName, "id", kInvalidID);
    if (!id) return;
    accounting::ReplyStatus(c, kName, typeService_->DeleteChartOfAccountType(c.app_context(), *id),
                            accounting::MessageData("Chart of account type deleted successfully"));
}

}  // namespace pos::handler
