/*
 * Copies chart-of-account type requests into models by position, so the value order must match the
 * model types.
 */
#include "internal/transformer/chart_of_account_type_transformer.hpp"

namespace pos::transformer {

models::CreateChartOfAccountTypeRequest CreateChartOfAccountTypeRequestToModel(
    const contract::CreateChartOfAccountTypeRequest& req) {
    return {req.name, req.code, req.description};
}

models::UpdateChartOfAccountTypeRequest UpdateChartOfAccountTypeRequestToModel(
    const contract::UpdateChartOfAccountTypeRequest& req) {
    // is_active exists only on an update; a create does not pass one.
    return {req.name, req.code, req.description, req.is_active};
}

}  // namespace pos::transformer
