#pragma once
// The chart-of-account type requests from their wire shapes to the rules'
// requests, field for field (absent stays absent).

#include "internal/contract/chart_of_account_type_contract.hpp"
#include "internal/models/chart_of_account_type_model.hpp"

namespace pos::transformer {

models::CreateChartOfAccountTypeRequest CreateChartOfAccountTypeRequestToModel(
    const contract::CreateChartOfAccountTypeRequest& req);
models::UpdateChartOfAccountTypeRequest UpdateChartOfAccountTypeRequestToModel(
    const contract::UpdateChartOfAccountTypeRequest& req);

}  // namespace pos::transformer
