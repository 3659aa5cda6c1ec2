#pragma once
// The chart-of-account requests from their wire shapes to the rules' requests,
// field for field (absent stays absent).

#include "internal/contract/chart_of_account_contract.hpp"
#include "internal/models/chart_of_account_model.hpp"
#include "internal/util/uuid.hpp"

namespace pos::transformer {

models::CreateChartOfAccountRequest CreateChartOfAccountRequestToModel(const contract::CreateChartOfAccountRequest& req);
models::UpdateChartOfAccountRequest UpdateChartOfAccountRequestToModel(const contract::UpdateChartOfAccountRequest& req);
// The caller's organization and outlet (the all-zero UUID: none) with the query's filters.
models::ListChartOfAccountsRequest ListChartOfAccountsRequestToModel(const contract::ListChartOfAccountsRequest& req,
                                                                     const util::Uuid& organization_id,
                                                                     const util::Uuid& outlet_id);

}  // namespace pos::transformer
