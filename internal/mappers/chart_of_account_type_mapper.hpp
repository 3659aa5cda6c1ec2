#pragma once
// Conversions of a chart-of-account type: the row to its domain reply, and the
// domain reply to its wire shape.

#include "internal/contract/chart_of_account_type_contract.hpp"
#include "internal/entities/chart_of_account_type_entity.hpp"
#include "internal/models/chart_of_account_type_model.hpp"

namespace pos::mappers {

models::ChartOfAccountTypeResponse ChartOfAccountTypeEntityToResponse(const entities::ChartOfAccountType& type);
contract::ChartOfAccountTypeResponse ModelToContractChartOfAccountTypeResponse(
    const models::ChartOfAccountTypeResponse& type);

}  // namespace pos::mappers
