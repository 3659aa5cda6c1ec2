#include "internal/handler/account_handler.hpp"

#include "internal/contract/total_list.hpp"
#include "internal/handler/accounting_reply.hpp"

namespace pos::handler {

namespace {

constexpr const char* kName = "AccountHandler";
constexpr const char* kInvalidID = "Invalid ID format";
constexpr const char* kInvalidOrganizationID = "Invalid organization ID format";
constexpr const char* kInvalidChartOfAccountID = "Invalid chart of account ID format";

void reply_list(web::Context& c, const Result<std::vector<contract::AccountResponse>>& r) {
    if (!r) return accounting::ReplyFailure(c, kName, r.error().text());
    accounting::ReplyData(c, kName, contract::ToJsonArray(*r));
}

}  // namespace

void AccountHandler::CreateAccount(web::Context& c) {
    auto req = accounting::BindBody<contract::CreateAccountRequest>(c, kName);
    if (!req) return;
    accounting::ReplyResult(c, kName, accountService_->CreateAccount(c.app_context(), *req));
}

void AccountHandler::ListAccounts(web::Context& c) {
    contract::ListAccountsRequest req;
    accounting::QueryBinder q(c);
    q.Uuid("organization_id", req.organization_id)
        .Uuid("outlet_id", req.outlet_id)
        .Uuid("chart_of_account_id", req.chart_of_account_id)
        .Text("account_type", req.account_type)
        .Bool("is_active", req.is_active)
        .Bool("is_system", req.is_system)
        .Int("page", req.page)
        .Int("limit", req.limit);
    if (q.error()) return accounting::ReplyFailure(c, kName, *q.error());
    accounting::ReplyResult(c, kName, accountService_->ListAccounts(c.app_context(), req));
}

void AccountHandler::GetAccountByID(web::Context& c) {
    auto id = accounting::ReadPathID(c, kName, "id", kInvalidID);
    if (!id) return;
    accounting::ReplyResult(c, kName, accountService_->GetAccountByID(c.app_context(), *id));
}

void AccountHandler::UpdateAccount(web::Context& c) {
    auto id = accounting::ReadPathID(c, kName, "id", kInvalidID);
    if (!id) return;
    auto req = accounting::BindBody<contract::UpdateAccountRequest>(c, kName);
    if (!req) return;
    accounting::ReplyResult(c, kName, accountService_->UpdateAccount(c.app_context(), *id, *req));
}

void AccountHandler::DeleteAccount(web::Context& c) {
    auto id = accounting::ReadPathID(c, kName, "id", kInvalidID);
    if (!id) return;
    accounting::ReplyStatus(c, kName, accountService_->DeleteAccount(c.app_context(), *id),
                            accounting::MessageData("Account deleted successfully"));
}

void AccountHandler::GetAccountsByOrganization(web::Context& c) {
    auto organization_id = accounting::ReadPathID(c, kName, "organization_id", kInvalidOrganizationID);
    if (!organization_id) return;
    reply_list(c, accountService_->GetAccountsByOrganization(c.app_context(), *organization_id,
                                                             accounting::QueryOutlet(c)));
}

void AccountHandler::GetAccountsByChartOfAccount(web::Context& c) {
    auto chart_id = accounting::ReadPathID(c, kName, "chart_of_account_id", kInvalidChartOfAccountID);
    if (!chart_id) return;
    reply_list(c, accountService_->GetAccountsByChartOfAccount(c.app_context(), *chart_id));
}

void AccountHandler::UpdateAccountBalance(web::Context& c) {
    auto id = accounting::ReadPathID(c, kName, "id", kInvalidID);
    if (!id) return;
    auto req = accounting::BindBody<contract::UpdateAccountBalanceRequest>(c, kName);
    if (!req) return;
    if (auto bad = accountValidator_->ValidateUpdateAccountBalanceRequest(*req)) {
        return accounting::ReplyFailure(c, kName, bad->message);
    }
    accounting::ReplyStatus(c, kName, accountService_->UpdateAccountBalance(c.app_context(), *id, *req),
                            accounting::MessageData("Account balance updated successfully"));
}

void AccountHandler::GetAccountBalance(web::Context& c) {
    auto id = accounting::ReadPathID(c, kName, "id", kInvalidID);
    if (!id) return;
    auto balance = accountService_->GetAccountBalance(c.app_context(), *id);
    if (!balance) return accounting::ReplyFailure(c, kName, balance.error().text());
    accounting::ReplyData(c, kName, contract::AccountBalanceResponse{*balance}.to_json());
}

}  // namespace pos::handler
