/*
 * Serves the chart of accounts: create, list, read, update, delete, and two reads by organization.
 * Input is read step by step, and a failed step has written its own answer, so the handler just
 * returns. Single items and the filtered list go out through ReplyResult, the organization reads
 * through ReplyList as a plain array, and a delete as a message. There is no validator here, so a
 * body that decodes goes straight to the service.
 */
#include "internal/handler/chart_of_account_handler.hpp"

#include "internal/handler/accounting_reply.hpp"

namespace pos::handler {

namespace {

// Shared by all handlers below, so a log line names the class, and the failure text names the
// operation.
constexpr Route kRoute = accounting::MakeRoute("ChartOfAccountHandler");
constexpr const char* kInvalidID = "Invalid ID format";
constexpr const char* kInvalidOrganizationID = "Invalid organization ID format";
constexpr const char* kInvalidTypeID = "Invalid type ID format";

}  // namespace

void ChartOfAccountHandler::CreateChartOfAccount(web::Context& c) {
    auto req = BindBody<contract::CreateChartOfAccountRequest>(c, kRoute);
    if (!req) return;
    ReplyResult(c, kRoute, chartOfAccountService_->CreateChartOfAccount(c.app_context(), *req),
                "Failed to create chart of account", kFailWithoutCode);
}

void ChartOfAccountHandler::ListChartOfAccounts(web::Context& c) {
    contract::ListChartOfAccountsRequest req;
    accounting::QueryBinder q(c);
    // The first value that does not parse ends the binding: with "?parent_id=x&page=y" only
    // parent_id is reported. An absent filter stays unset, and an empty is_active reads as false,
    // not as unset.
    q.Uuid("chart_of_account_type_id", req.chart_of_account_type_id)
        .Uuid("parent_id", req.parent_id)
        .Bool("is_active", req.is_active)
        .Bool("is_system", req.is_system)
        .Int("page", req.page)
        .Int("limit", req.limit);
    // Stops before the service sees a request whose remaining filters were skipped.
    if (q.Refused(c, kRoute)) return;
    ReplyResult(c, kRoute, chartOfAccountService_->ListChartOfAccounts(c.app_context(), req),
                "Failed to list chart of accounts", kFailWithoutCode);
}

void ChartOfAccountHandler::GetChartOfAccountByID(web::Context& c) {
    auto id = ReadPathID(c, kRoute, kInvalidID);
    if (!id) return;
    ReplyResult(c, kRoute, chartOfAccountService_->GetChartOfAccountByID(c.app_context(), *id),
                "Failed to get chart of account", kFailWithoutCode);
}

void ChartOfAccountHandler::UpdateChartOfAccount(web::Context& c) {
    auto id = ReadPathID(c, kRoute, kInvalidID);
    if (!id) return;
    auto req = BindBody<contract::UpdateChartOfAccountRequest>(c, kRoute);
    if (!req) return;
    ReplyResult(c, kRoute, chartOfAccountService_->UpdateChartOfAccount(c.app_context(), *id, *req),
                "Failed to update chart of account", kFailWithoutCode);
}

void ChartOfAccountHandler::DeleteChartOfAccount(web::Context& c) {
    auto id = ReadPathID(c, kRoute, kInvalidID);
    if (!id) return;
    // The service returns only a status, so the success message is supplied here and is used only
    // if the delete worked.
    ReplyStatus(c, kRoute, chartOfAccountService_->DeleteChartOfAccount(c.app_context(), *id),
                MessageData("Chart of account deleted successfully"), "Failed to delete chart of account",
                kFailWithoutCode);
}

void ChartOfAccountHandler::GetChartOfAccountsByOrganization(web::Context& c) {
    // The last argument names the path parameter; the calls that read ":id" leave it out.
    auto organization_id = ReadPathID(c, kRoute, kInvalidOrganizationID, "organization_id");
    if (!organization_id) return;
    // An outlet_id that is not a UUID does not fail this read; it is passed on as no outlet.
    accounting::ReplyList(c, kRoute,
                          chartOfAccountService_->GetChartOfAccountsByOrganization(c.app_context(), *organization_id,
                                                                                   accounting::QueryOutlet(c)),
                          "Failed to get chart of accounts by organization");
}

void ChartOfAccountHandler::GetChartOfAccountsByType(web::Context& c) {
    auto organization_id = ReadPathID(c, kRoute, kInvalidOrganizationID, "organization_id");
    if (!organization_id) return;
    // Read only after the organization id has passed, so with both malformed the client hears
    // about the organization first. The separate texts tell which of the two was wrong.
    auto type_id = ReadPathID(c, kRoute, kInvalidTypeID, "type_id");
    if (!type_id) return;
    accounting::ReplyList(c, kRoute,
                          chartOfAccountService_->GetChartOfAccountsByType(c.app_context(), *organization_id, *type_id,
                                                                           accounting::QueryOutlet(c)),
                          "Failed to get chart of accounts by type");
}

}  // namespace pos::handler
