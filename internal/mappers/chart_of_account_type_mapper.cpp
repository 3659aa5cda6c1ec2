/*
 * Copies a chart-of-account type field by field, from row to domain reply and from domain reply to
 * wire shape; only the second step changes a type, turning the timestamps into
 * contract::AccountingTime. The chart-of-account mapper calls both for the type nested in a chart.
 */
#include "internal/mappers/chart_of_account_type_mapper.hpp"

namespace pos::mappers {

models::ChartOfAccountTypeResponse ChartOfAccountTypeEntityToResponse(const entities::ChartOfAccountType& t) {
    models::ChartOfAccountTypeResponse r;
    r.id = t.id;
    r.name = t.name;
    r.code = t.code;
    r.description = t.description;
    r.is_active = t.is_active;
    r.created_at = t.created_at;
    r.updated_at = t.updated_at;
    return r;
}

contract::ChartOfAccountTypeResponse ModelToContractChartOfAccountTypeResponse(
    const models::ChartOfAccountTypeResponse& t) {
    contract::ChartOfAccountTypeResponse r;
    r.id = t.id;
    r.name = t.name;
    r.code = t.code;
    r.description = t.description;
    r.is_active = t.is_active;
    r.created_at = contract::AccountingTime(t.created_at);
    r.updated_at = contract::AccountingTime(t.updated_at);
    return r;
}

}  // namespace pos::mappers
