/*
 * Converts charts of account by recursion, row to domain reply and domain reply to wire shape,
 * following both the parent and the children of each chart. The walk ends where no parent and no
 * children are loaded, so the loaded relations must not form a cycle. The nested type is handed to
 * the chart-of-account type mapper at each level.
 */
#include "internal/mappers/chart_of_account_mapper.hpp"

#include <memory>

#include "internal/mappers/chart_of_account_type_mapper.hpp"

namespace pos::mappers {

models::ChartOfAccountResponse ChartOfAccountEntityToResponse(const entities::ChartOfAccount& c) {
    models::ChartOfAccountResponse r;
    r.id = c.id;
    r.organization_id = c.organization_id;
    r.outlet_id = c.outlet_id;
    r.chart_of_account_type_id = c.chart_of_account_type_id;
    r.parent_id = c.parent_id;
    r.name = c.name;
    r.code = c.code;
    r.description = c.description;
    r.is_active = c.is_active;
    r.is_system = c.is_system;
    r.created_at = c.created_at;
    r.updated_at = c.updated_at;
    if (c.chart_of_account_type && !util::is_nil(c.chart_of_account_type->id)) {
        r.chart_of_account_type = ChartOfAccountTypeEntityToResponse(*c.chart_of_account_type);
    }
    // The mapped parent is a new object owned by the reply through a shared pointer, so it does
    // not depend on the entity staying alive.
    if (c.parent) r.parent = std::make_shared<const models::ChartOfAccountResponse>(ChartOfAccountEntityToResponse(*c.parent));
    r.children.reserve(c.children.size());
    // The children keep their order, and each one brings its own loaded relations along; a chart
    // without children gives an empty list.
    for (const auto& child : c.children) r.children.push_back(ChartOfAccountEntityToResponse(child));
    return r;
}

contract::ChartOfAccountResponse ModelToContractChartOfAccountResponse(const models::ChartOfAccountResponse& c) {
    contract::ChartOfAccountResponse r;
    r.id = c.id;
    r.organization_id = c.organization_id;
    r.outlet_id = c.outlet_id;
    r.chart_of_account_type_id = c.chart_of_account_type_id;
    r.parent_id = c.parent_id;
    r.name = c.name;
    r.code = c.code;
    r.description = c.description;
    r.is_active = c.is_active;
    r.is_system = c.is_system;
    // Since nested charts pass through this same function, their timestamps are converted as well.
    r.created_at = contract::AccountingTime(c.created_at);
    r.updated_at = contract::AccountingTime(c.updated_at);
    if (c.chart_of_account_type) {
        r.chart_of_account_type = ModelToContractChartOfAccountTypeResponse(*c.chart_of_account_type);
    }
    if (c.parent) {
        r.parent = std::make_shared<const contract::ChartOfAccountResponse>(ModelToContractChartOfAccountResponse(*c.parent));
    }
    r.children.reserve(c.children.size());
    for (const auto& child : c.children) r.children.push_back(ModelToContractChartOfAccountResponse(child));
    return r;
}

}  // namespace pos::mappers
