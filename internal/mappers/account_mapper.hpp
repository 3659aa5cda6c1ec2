#pragma once
// Conversions of an account: the row with its loaded chart of account (and the
// chart's type) to its domain reply, and the domain reply to its wire shape.

#include "internal/contract/account_contract.hpp"
#include "internal/entities/account_entity.hpp"
#include "internal/models/account_model.hpp"

namespace pos::mappers {

models::AccountResponse AccountEntityToResponse(const entities::Account& account);
contract::AccountResponse ModelToContractAccountResponse(const models::AccountResponse& account);

}  // namespace pos::mappers
