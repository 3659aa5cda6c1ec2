/*
 * Copies chart-of-account requests into models by position. Create and update read one request
 * each, while the list conversion also takes two ids from its caller.
 */
#include "internal/transformer/chart_of_account_transformer.hpp"

namespace pos::transformer {

models::CreateChartOfAccountRequest CreateChartOfAccountRequestToModel(const contract::CreateChartOfAccountRequest& req) {
    return {req.chart_of_account_type_id, req.parent_id, req.name, req.code, req.description};
}

models::UpdateChartOfAccountRequest UpdateChartOfAccountRequestToModel(const contract::UpdateChartOfAccountRequest& req) {
    return {req.chart_of_account_type_id, req.parent_id, req.name, req.code, req.description, req.is_active};
}

// Both ids come in as parameters, not from req. They have the same type, so swapping them in a
// call would still compile and filter by the wrong ids.
models::ListChartOfAccountsRequest ListChartOfAccountsRequestToModel(const contract::ListChartOfAccountsRequest& req,
                                                                     const util::Uuid& organization_id,
                                                                     const util::Uuid& outlet_id) {
    return {organization_id, outlet_id,     req.chart_of_account_type_id, req.parent_id, req.is_active,
            req.is_system,   req.page, req.limit};
}

}  // namespace pos::transformer
