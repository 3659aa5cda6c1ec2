#pragma once
// Conversions of a chart of account: the row with whatever relations were
// loaded to its domain reply, and the domain reply to its wire shape. The type
// is set only when one was loaded with a non-zero id; parent and children are
// mapped by the same function (they carry no relations of their own).

#include "internal/contract/chart_of_account_contract.hpp"
#include "internal/entities/chart_of_account_entity.hpp"
#include "internal/models/chart_of_account_model.hpp"

namespace pos::mappers {

models::ChartOfAccountResponse ChartOfAccountEntityToResponse(const entities::ChartOfAccount& chart);
contract::ChartOfAccountResponse ModelToContractChartOfAccountResponse(const models::ChartOfAccountResponse& chart);

}  // namespace pos::mappers
