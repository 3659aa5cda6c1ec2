#pragma once
// HTTP handlers of the chart-of-account routes. Beyond path ids, JSON decoding
// and the list query nothing is checked here: the rules decide.

#include <memory>

#include "internal/service/chart_of_account_service.hpp"
#include "internal/web/context.hpp"

namespace pos::handler {

class ChartOfAccountHandler {
public:
    explicit ChartOfAccountHandler(std::shared_ptr<service::ChartOfAccountService> chartOfAccountService)
        : chartOfAccountService_(std::move(chartOfAccountService)) {}

    void CreateChartOfAccount(web::Context& c);               // POST /chart-of-accounts
    void ListChartOfAccounts(web::Context& c);                // GET /chart-of-accounts
    void GetChartOfAccountByID(web::Context& c);              // GET /chart-of-accounts/:id
    void UpdateChartOfAccount(web::Context& c);               // PUT /chart-of-accounts/:id
    void DeleteChartOfAccount(web::Context& c);               // DELETE /chart-of-accounts/:id
    void GetChartOfAccountsByOrganization(web::Context& c);   // GET /chart-of-accounts/organization/:organization_id
    void GetChartOfAccountsByType(web::Context& c);   // GET /chart-of-accounts/organization/:organization_id/type/:type_id

private:
    std::shared_ptr<service::ChartOfAccountService> chartOfAccountService_;
};

}  // namespace pos::handler
