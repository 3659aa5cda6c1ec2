/*
 * Copies account requests from contract to model types through brace lists matched by position,
 * not by name. The value order must therefore follow the order each model type expects.
 */
#include "internal/transformer/account_transformer.hpp"

namespace pos::transformer {

models::CreateAccountRequest CreateAccountRequestToModel(const contract::CreateAccountRequest& req) {
    return {req.chart_of_account_id, req.name, req.number, req.account_type, req.opening_balance, req.description};
}

models::UpdateAccountRequest UpdateAccountRequestToModel(const contract::UpdateAccountRequest& req) {
    // An update takes the same six values as a create, in the same order, then is_active last.
    return {req.chart_of_account_id, req.name,        req.number,   req.account_type,
            req.opening_balance,     req.description, req.is_active};
}

models::ListAccountsRequest ListAccountsRequestToModel(const contract::ListAccountsRequest& req) {
    return {req.organization_id, req.outlet_id, req.chart_of_account_id, req.account_type,
            req.is_active,       req.is_system, req.page,                req.limit};
}

}  // namespace pos::transformer
