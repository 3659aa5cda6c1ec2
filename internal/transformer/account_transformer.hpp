#pragma once
// The account requests from their wire shapes to the rules' requests, field
// for field (absent stays absent).

#include "internal/contract/account_contract.hpp"
#include "internal/models/account_model.hpp"

namespace pos::transformer {

models::CreateAccountRequest CreateAccountRequestToModel(const contract::CreateAccountRequest& req);
models::UpdateAccountRequest UpdateAccountRequestToModel(const contract::UpdateAccountRequest& req);
models::ListAccountsRequest ListAccountsRequestToModel(const contract::ListAccountsRequest& req);

}  // namespace pos::transformer
