/*
 * Each method takes a wire request, lets a transformer turn it into a model where the two shapes
 * differ, hands it to the account processor and maps the answer back with one of the to_contract
 * overloads. An error from the processor skips the mapping and reaches the caller as it was. The
 * code holds no account rules and keeps no state of its own between calls.
 */
#include "internal/service/account_service.hpp"

#include "internal/mappers/account_mapper.hpp"
#include "internal/transformer/account_transformer.hpp"

namespace pos::service {

namespace {

// The error test has to come first, since dereferencing is only valid on a result that holds a
// value.
Result<contract::AccountResponse> to_contract(const Result<models::AccountResponse>& r) {
    if (!r) return fail(r.error());
    return mappers::ModelToContractAccountResponse(*r);
}

// Keeps the order of the input, and an empty input gives an empty list rather than an error.
std::vector<contract::AccountResponse> to_contract(const std::vector<models::AccountResponse>& accounts) {
    std::vector<contract::AccountResponse> out;
    out.reserve(accounts.size());
    for (const auto& a : accounts) out.push_back(mappers::ModelToContractAccountResponse(a));
    return out;
}

// Here *r is a plain vector, so the inner call picks the vector overload above and does not
// recurse.
Result<std::vector<contract::AccountResponse>> to_contract(const Result<std::vector<models::AccountResponse>>& r) {
    if (!r) return fail(r.error());
    return to_contract(*r);
}

}  // namespace

Result<contract::AccountResponse> AccountServiceImpl::CreateAccount(const appcontext::Context& ctx,
                                                                    const contract::CreateAccountRequest& req) {
    return to_contract(accountProcessor_->CreateAccount(ctx, transformer::CreateAccountRequestToModel(req)));
}

Status AccountServiceImpl::DeleteAccount(const appcontext::Context& ctx, const util::Uuid& id) {
    return accountProcessor_->DeleteAccount(ctx, id);
}

Result<double> AccountServiceImpl::GetAccountBalance(const appcontext::Context& ctx, const util::Uuid& id) {
    return accountProcessor_->GetAccountBalance(ctx, id);
}

Result<contract::AccountResponse> AccountServiceImpl::GetAccountByID(const appcontext::Context& ctx,
                                                                     const util::Uuid& id) {
    return to_contract(accountProcessor_->GetAccountByID(ctx, id));
}

Result<std::vector<contract::AccountResponse>> AccountServiceImpl::GetAccountsByChartOfAccount(
    const appcontext::Context& ctx, const util::Uuid& chart_of_account_id) {
    return to_contract(accountProcessor_->GetAccountsByChartOfAccount(ctx, chart_of_account_id));
}

Result<std::vector<contract::AccountResponse>> AccountServiceImpl::GetAccountsByOrganization(
    const appcontext::Context& ctx, const util::Uuid& organization_id, const std::optional<util::Uuid>& outlet_id) {
    return to_contract(accountProcessor_->GetAccountsByOrganization(ctx, organization_id, outlet_id));
}

Result<contract::TotalList<contract::AccountResponse>> AccountServiceImpl::ListAccounts(
    const appcontext::Context& ctx, const contract::ListAccountsRequest& req) {
    // The accounts and the total arrive together in one model, so this method unpacks them itself
    // instead of using the Result overloads.
    auto list = accountProcessor_->ListAccounts(ctx, transformer::ListAccountsRequestToModel(req));
    if (!list) return fail(list.error());
    // The values are positional: items, limit, page, total. Limit and page are echoed from the
    // request, while the total is the processor's figure and not the length of the list.
    return contract::TotalList<contract::AccountResponse>{to_contract(list->accounts), req.limit, req.page, list->total};
}

Result<contract::AccountResponse> AccountServiceImpl::UpdateAccount(const appcontext::Context& ctx, const util::Uuid& id,
                                                                    const contract::UpdateAccountRequest& req) {
    return to_contract(accountProcessor_->UpdateAccount(ctx, id, transformer::UpdateAccountRequestToModel(req)));
}

Status AccountServiceImpl::UpdateAccountBalance(const appcontext::Context& ctx, const util::Uuid& id,
                                                const contract::UpdateAccountBalanceRequest& req) {
    // Only the amount is taken from the request, so no transformer is needed.
    return accountProcessor_->UpdateAccountBalance(ctx, id, req.amount);
}

}  // namespace pos::service
