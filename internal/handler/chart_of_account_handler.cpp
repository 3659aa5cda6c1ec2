#include "internal/handler/chart_of_account_handler.hpp"

#include "internal/contract/total_list.hpp"
#include "internal/handler/accounting_reply.hpp"

namespace pos::handler {

namespace {

constexpr const char* kName = "ChartOfAccountHandler";
constexpr const char* kInvalidID = "Invalid ID format";
constexpr const char* kInvalidOrganizationID = "Invalid organization ID format";
constexpr const char* kInvalidTypeID = "Invalid type ID format";

void reply_list(web::Context& c, const Result<std::vector<contract::ChartOfAccountResponse>>& r) {
    if (!r) return accounting::ReplyFailure(c, kName, r.error().text());
    accounting::ReplyData(c, kName, contract::ToJsonArray(*r));
}

}  // namespace

void ChartOfAccountHandler::CreateChartOfAccount(web::Context& c) {
    auto req = accounting::BindBody<contract::CreateChartOfAccountRequest>(c, kName);
    if (!req) return;
    accounting::ReplyResult(c, kName, chartOfAccountService_->CreateChartOfAccount(c.app_context(), *req));
}

void ChartOfAccountHandler::ListChartOfAccounts(web::Context& c) {
    contract::ListChartOfAccountsRequest req;
    accounting::QueryBinder q(c);
    q.Uuid("chart_of_account_type_id", req.chart_of_account_type_id)
        .Uuid("parent_id", req.parent_id)
        .Bool("is_active", req.is_active)
        .Bool("is_system", req.is_system)
        .Int("page", req.page)
        .Int("limit", req.limit);
    if (q.error()) return accounting::ReplyFailure(c, kName, *q.error());
    accounting::ReplyResult(c, kName, chartOfAccountService_->ListChartOfAccounts(c.app_context(), req));
}

void ChartOfAccountHandler::GetChartOfAccountByID(web::Context& c) {
    auto id = accounting::ReadPathID(c, kName, "id", kInvalidID);
    if (!id) return;
    accounting::ReplyResult(c, kName, chartOfAccountService_->GetChartOfAccountByID(c.app_context(), *id));
}

void ChartOfAccountHandler::UpdateChartOfAccount(web::Context& c) {
    auto id = accounting::ReadPathID(c, kName, "id", kInvalidID);
    if (!id) return;
    auto req = accounting::BindBody<contract::UpdateChartOfAccountRequest>(c, kName);
    if (!req) return;
    accounting::ReplyResult(c, kName, chartOfAccountService_->UpdateChartOfAccount(c.app_context(), *id, *req));
}

void ChartOfAccountHandler::DeleteChartOfAccount(web::Context& c) {
    auto id = accounting::ReadPathID(c, kName, "id", kInvalidID);
    if (!id) return;
    accounting::ReplyStatus(c, kName, chartOfAccountService_->DeleteChartOfAccount(c.app_context(), *id),
                            accounting::MessageData("Chart of account deleted successfully"));
}

void ChartOfAccountHandler::GetChartOfAccountsByOrganization(web::Context& c) {
    auto organization_id = accounting::ReadPathID(c, kName, "organization_id", kInvalidOrganizationID);
    if (!organization_id) return;
    reply_list(c, chartOfAccountService_->GetChartOfAccountsByOrganization(c.app_context(), *organization_id,
                                                                           accounting::QueryOutlet(c)));
}

void ChartOfAccountHandler::GetChartOfAccountsByType(web::Context& c) {
    auto organization_id = accounting::ReadPathID(c, kName, "organization_id", kInvalidOrganizationID);
    if (!organization_id) return;
    auto type_id = accounting::ReadPathID(c, kName, "type_id", kInvalidTypeID);
    if (!type_id) return;
    reply_list(c, chartOfAccountService_->GetChartOfAccountsByType(c.app_context(), *organization_id, *type_id,
                                                                   accounting::QueryOutlet(c)));
}

}  // namespace pos::handler
