/*
 * Turns the account requests into calls on the account service and writes the outcome back. A
 * handler first reads its path id, body or query; when that fails the helper has already answered,
 * so the handler must simply return. Only then is the service called, and its result, good or bad,
 * goes to one reply helper. The balance update alone also passes its body through the validator.
 * Nothing is kept between requests beyond the two shared pointers.
 */
#include "internal/handler/account_handler.hpp"

#include "internal/handler/accounting_reply.hpp"

namespace pos::handler {

namespace {

// One route serves all handlers here, so it carries the class name and not the method; the failure
// text given to each reply is what tells the operations apart.
constexpr Route kRoute = accounting::MakeRoute("AccountHandler");
constexpr const char* kInvalidID = "Invalid ID format";
constexpr const char* kInvalidOrganizationID = "Invalid organization ID format";
constexpr const char* kInvalidChartOfAccountID = "Invalid chart of account ID format";

}  // namespace

void AccountHandler::CreateAccount(web::Context& c) {
    auto req = BindBody<contract::CreateAccountRequest>(c, kRoute);
    if (!req) return;
    ReplyResult(c, kRoute, accountService_->CreateAccount(c.app_context(), *req), "Failed to create account",
                kFailWithoutCode);
}

void AccountHandler::ListAccounts(web::Context& c) {
    contract::ListAccountsRequest req;
    accounting::QueryBinder q(c);
    // Binding writes straight into req, and a key that is missing leaves its field as the request
    // type set it. With "?page=&limit=5" page becomes 0 and limit 5, while with no query at all
    // both keep their initial values.
    q.Uuid("organization_id", req.organization_id)
        .Uuid("outlet_id", req.outlet_id)
        .Uuid("chart_of_account_id", req.chart_of_account_id)
        .Text("account_type", req.account_type)
        .Bool("is_active", req.is_active)
        .Bool("is_system", req.is_system)
        .Int("page", req.page)
        .Int("limit", req.limit);
    // Must stand before the service call: after a failed value the later ones are skipped, so req
    // is only partly filled.
    if (q.Refused(c, kRoute)) return;
    ReplyResult(c, kRoute, accountService_->ListAccounts(c.app_context(), req), "Failed to list accounts",
                kFailWithoutCode);
}

void AccountHandler::GetAccountByID(web::Context& c) {
    auto id = ReadPathID(c, kRoute, kInvalidID);
    if (!id) return;
    ReplyResult(c, kRoute, accountService_->GetAccountByID(c.app_context(), *id), "Failed to get account",
                kFailWithoutCode);
}

void AccountHandler::UpdateAccount(web::Context& c) {
    // The id is read before the body, so a request with both wrong is answered for the id alone.
    auto id = ReadPathID(c, kRoute, kInvalidID);
    if (!id) return;
    auto req = BindBody<contract::UpdateAccountRequest>(c, kRoute);
    if (!req) return;
    ReplyResult(c, kRoute, accountService_->UpdateAccount(c.app_context(), *id, *req), "Failed to update account",
                kFailWithoutCode);
}

void AccountHandler::DeleteAccount(web::Context& c) {
    auto id = ReadPathID(c, kRoute, kInvalidID);
    if (!id) return;
    ReplyStatus(c, kRoute, accountService_->DeleteAccount(c.app_context(), *id),
                MessageData("Account deleted successfully"), "Failed to delete account", kFailWithoutCode);
}

void AccountHandler::GetAccountsByOrganization(web::Context& c) {
    auto organization_id = ReadPathID(c, kRoute, kInvalidOrganizationID, "organization_id");
    if (!organization_id) return;
    // The outlet filter is lenient here: "outlet_id=abc" counts as no outlet, whereas ListAccounts
    // refuses the same value.
    accounting::ReplyList(
        c, kRoute,
        accountService_->GetAccountsByOrganization(c.app_context(), *organization_id, accounting::QueryOutlet(c)),
        "Failed to get accounts by organization");
}

void AccountHandler::GetAccountsByChartOfAccount(web::Context& c) {
    auto chart_id = ReadPathID(c, kRoute, kInvalidChartOfAccountID, "chart_of_account_id");
    if (!chart_id) return;
    accounting::ReplyList(c, kRoute, accountService_->GetAccountsByChartOfAccount(c.app_context(), *chart_id),
                          "Failed to get accounts by chart of account");
}

void AccountHandler::UpdateAccountBalance(web::Context& c) {
    auto id = ReadPathID(c, kRoute, kInvalidID);
    if (!id) return;
    auto req = BindBody<contract::UpdateAccountBalanceRequest>(c, kRoute);
    // The order of the two tests matters: *req may be read only once binding has given a value.
    // Either failure has been answered by then.
    if (!req || Refused(c, kRoute, accountValidator_->ValidateUpdateAccountBalanceRequest(*req))) return;
    ReplyStatus(c, kRoute, accountService_->UpdateAccountBalance(c.app_context(), *id, *req),
                MessageData("Account balance updated successfully"), "Failed to update account balance",
                kFailWithoutCode);
}

void AccountHandler::GetAccountBalance(web::Context& c) {
    auto id = ReadPathID(c, kRoute, kInvalidID);
    if (!id) return;
    auto balance = accountService_->GetAccountBalance(c.app_context(), *id);
    // The service gives a bare balance, so it is wrapped in the response type to let ReplyResult
    // write it as an object. An error is carried over unchanged.
    Result<contract::AccountBalanceResponse> reply =
        balance ? Result<contract::AccountBalanceResponse>(contract::AccountBalanceResponse{*balance})
                : Result<contract::AccountBalanceResponse>(fail(balance.error()));
    ReplyResult(c, kRoute, reply, "Failed to get account balance", kFailWithoutCode);
}

}  // namespace pos::handler
