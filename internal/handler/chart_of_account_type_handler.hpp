#pragma once
// HTTP handlers of the chart-of-account type routes. Beyond the path id and
// JSON decoding nothing is checked here: the rules and the table decide.

#include <memory>

#include "internal/service/chart_of_account_type_service.hpp"
#include "internal/web/context.hpp"

namespace pos::handler {

class ChartOfAccountTypeHandler {
public:
    explicit ChartOfAccountTypeHandler(std::shared_ptr<service::ChartOfAccountTypeService> typeService)
        : typeService_(std::move(typeService)) {}

    void CreateChartOfAccountType(web::Context& c);    // POST /chart-of-account-types
    void ListChartOfAccountTypes(web::Context& c);     // GET /chart-of-account-types
    void GetChartOfAccountTypeByID(web::Context& c);   // GET /chart-of-account-types/:id
    void UpdateChartOfAccountType(web::Context& c);    // PUT /chart-of-account-types/:id
    void DeleteChartOfAccountType(web::Context& c);    // DELETE /chart-of-account-types/:id

private:
    std::shared_ptr<service::ChartOfAccountTypeService> typeService_;
};

}  // namespace pos::handler
