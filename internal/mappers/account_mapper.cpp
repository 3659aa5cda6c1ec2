/*
 * Carries an account through two conversions: the database row into the domain reply, then the
 * domain reply into the wire shape, where the two timestamps become contract::AccountingTime
 * values. A nested chart of account takes the same two steps through the chart-of-account mapper,
 * so a change there also shows in account replies that carry a chart. A new account field has to
 * be copied in both functions to reach the wire.
 */
#include "internal/mappers/account_mapper.hpp"

#include "internal/mappers/chart_of_account_mapper.hpp"

namespace pos::mappers {

models::AccountResponse AccountEntityToResponse(const entities::Account& a) {
    models::AccountResponse r;
    r.id = a.id;
    r.organization_id = a.organization_id;
    r.outlet_id = a.outlet_id;
    r.chart_of_account_id = a.chart_of_account_id;
    r.name = a.name;
    r.number = a.number;
    r.account_type = a.account_type;
    r.opening_balance = a.opening_balance;
    r.current_balance = a.current_balance;
    r.description = a.description;
    r.is_active = a.is_active;
    r.is_system = a.is_system;
    r.created_at = a.created_at;
    r.updated_at = a.updated_at;
    // A chart with a nil id counts as not loaded: the nested chart stays unset, while
    // chart_of_account_id is still copied above.
    if (a.chart_of_account && !util::is_nil(a.chart_of_account->id)) {
        r.chart_of_account = ChartOfAccountEntityToResponse(*a.chart_of_account);
    }
    return r;
}

contract::AccountResponse ModelToContractAccountResponse(const models::AccountResponse& a) {
    contract::AccountResponse r;
    r.id = a.id;
    r.organization_id = a.organization_id;
    r.outlet_id = a.outlet_id;
    r.chart_of_account_id = a.chart_of_account_id;
    r.name = a.name;
    r.number = a.number;
    r.account_type = a.account_type;
    r.opening_balance = a.opening_balance;
    r.current_balance = a.current_balance;
    r.description = a.description;
    r.is_active = a.is_active;
    r.is_system = a.is_system;
    r.created_at = contract::AccountingTime(a.created_at);
    r.updated_at = contract::AccountingTime(a.updated_at);
    // Presence alone is tested here, because AccountEntityToResponse has already left out charts
    // with a nil id.
    if (a.chart_of_account) r.chart_of_account = ModelToContractChartOfAccountResponse(*a.chart_of_account);
    return r;
}

}  // namespace pos::mappers
