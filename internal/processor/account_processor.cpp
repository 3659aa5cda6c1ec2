/*
 * Carries out the account operations on top of two repositories, one for accounts and one for
 * charts of account. Each operation takes the caller's organization from the context and hands it
 * to the repository or compares it with the one asked for, so the scope does not come from the
 * request alone. Writes check first and store last: a failed check returns before the repository's
 * create, update or delete is called. Repository errors are wrapped with the step that failed, and
 * stored rows pass through the account mapper on their way out.
 */
#include "internal/processor/account_processor.hpp"

#include "internal/mappers/account_mapper.hpp"
#include "internal/processor/caller_scope.hpp"

namespace pos::processor {

namespace {

// Shared by create and update, so a taken number is reported as the same conflict from both.
Error number_taken(const std::string& number) {
    return Error::conflict("account with number " + number + " already exists");
}

// Keeps the order of the rows, and an empty input gives an empty list.
std::vector<models::AccountResponse> to_responses(const std::vector<entities::Account>& rows) {
    std::vector<models::AccountResponse> out;
    out.reserve(rows.size());
    for (const auto& a : rows) out.push_back(mappers::AccountEntityToResponse(a));
    return out;
}

}  // namespace

Result<models::AccountResponse> AccountProcessorImpl::CreateAccount(const appcontext::Context& ctx,
                                                                    const models::CreateAccountRequest& req) {
    const auto info = appcontext::FromGinContext(ctx);
    // The same outlet value serves the duplicate check and the new row, so the number is tested in
    // the very scope it will be stored in.
    const auto outlet = CallerOutlet(info);
    // A lookup that fails for another reason counts as no duplicate; the
    // scope's unique index still refuses a taken number.
    if (accountRepo_->GetByNumber(ctx, appcontext::CallerOrganizationID(ctx), req.number, outlet)) return fail(number_taken(req.number));
    // Looked up with the caller's organization, so an account cannot be attached to another
    // organization's chart. Only success matters here; the row that was read is not used further.
    if (auto chart = chartOfAccountRepo_->GetByID(ctx, req.chart_of_account_id, appcontext::CallerOrganizationID(ctx)); !chart) {
        return fail(chart.error().wrap("chart of account not found"));
    }
    entities::Account account;
    account.organization_id = appcontext::CallerOrganizationID(ctx);
    account.outlet_id = outlet;
    account.chart_of_account_id = req.chart_of_account_id;
    account.name = req.name;
    account.number = req.number;
    account.account_type = req.account_type;
    account.opening_balance = req.opening_balance;
    // Both balances start equal: an opening balance of 250 gives a current balance of 250. Later
    // updates treat the two separately.
    account.current_balance = req.opening_balance;
    account.description = req.description;
    account.is_active = true;
    account.is_system = false;
    if (auto st = accountRepo_->Create(ctx, account); !st) return fail(st.error().wrap("failed to create account"));
    return mappers::AccountEntityToResponse(account);
}

Status AccountProcessorImpl::DeleteAccount(const appcontext::Context& ctx, const util::Uuid& id) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    // The row is read before the delete because the system flag is needed to decide, and because a
    // missing account should be reported as such.
    auto account = accountRepo_->GetByID(ctx, id, organization_id);
    if (!account) return fail(account.error().wrap("account not found"));
    // System accounts are refused here, before the repository's delete is reached.
    if (account->is_system) return fail(Error::invalid("cannot delete system account"));
    if (auto st = accountRepo_->Delete(ctx, id, organization_id); !st) {
        return fail(st.error().wrap("failed to delete account"));
    }
    return ok();
}

Result<double> AccountProcessorImpl::GetAccountBalance(const appcontext::Context& ctx, const util::Uuid& id) {
    auto balance = accountRepo_->GetBalance(ctx, id, appcontext::CallerOrganizationID(ctx));
    if (!balance) return fail(balance.error().wrap("failed to get account balance"));
    return *balance;
}

Result<models::AccountResponse> AccountProcessorImpl::GetAccountByID(const appcontext::Context& ctx,
                                                                     const util::Uuid& id) {
    auto account = accountRepo_->GetByID(ctx, id, appcontext::CallerOrganizationID(ctx));
    if (!account) return fail(account.error().wrap("account not found"));
    return mappers::AccountEntityToResponse(*account);
}

Result<std::vector<models::AccountResponse>> AccountProcessorImpl::GetAccountsByChartOfAccount(
    const appcontext::Context& ctx, const util::Uuid& chart_of_account_id) {
    auto rows =
        accountRepo_->GetByChartOfAccount(ctx, chart_of_account_id, appcontext::CallerOrganizationID(ctx));
    if (!rows) return fail(rows.error().wrap("failed to get accounts by chart of account"));
    return to_responses(*rows);
}

Result<std::vector<models::AccountResponse>> AccountProcessorImpl::GetAccountsByOrganization(
    const appcontext::Context& ctx, const util::Uuid& organization_id, const std::optional<util::Uuid>& outlet_id) {
    // Another organization's accounts are not the caller's to read.
    if (organization_id != appcontext::CallerOrganizationID(ctx)) {
        // Answers with an empty success rather than an error, and without touching the repository.
        return std::vector<models::AccountResponse>{};
    }
    auto rows = accountRepo_->GetByOrganization(ctx, organization_id, outlet_id);
    if (!rows) return fail(rows.error().wrap("failed to get accounts by organization"));
    return to_responses(*rows);
}

Result<AccountList> AccountProcessorImpl::ListAccounts(const appcontext::Context& ctx,
                                                       const models::ListAccountsRequest& req) {
    const auto info = appcontext::FromGinContext(ctx);
    repository::AccountFilter filter;
    filter.organization_id = appcontext::CallerOrganizationID(ctx);
    // The outlet comes from the caller, not from the request, so the request can narrow the list
    // only by chart of account and account type.
    filter.outlet_id = CallerOutlet(info);
    // A nil id counts as no filter, the same as an absent one; passed on, it would ask for
    // accounts of a chart with the nil id.
    if (req.chart_of_account_id && !util::is_nil(*req.chart_of_account_id)) {
        filter.chart_of_account_id = req.chart_of_account_id;
    }
    // An empty type is likewise treated as not given.
    if (req.account_type && !req.account_type->empty()) filter.account_type = req.account_type;
    auto rows = accountRepo_->List(ctx, filter);
    if (!rows) return fail(rows.error().wrap("failed to list accounts"));
    // The total is the repository's own figure, passed on beside the rows instead of being counted
    // from them.
    return AccountList{to_responses(rows->rows), rows->total};
}

Result<models::AccountResponse> AccountProcessorImpl::UpdateAccount(const appcontext::Context& ctx,
                                                                    const util::Uuid& id,
                                                                    const models::UpdateAccountRequest& req) {
    auto account = accountRepo_->GetByID(ctx, id, appcontext::CallerOrganizationID(ctx));
    if (!account) return fail(account.error().wrap("account not found"));
    // An unchanged number skips the lookup, which would otherwise find this very account and
    // report a conflict with itself. The search uses the stored account's organization and outlet,
    // since an update does not move the account to another outlet.
    if (req.number && *req.number != account->number &&
        accountRepo_->GetByNumber(ctx, account->organization_id, *req.number, account->outlet_id)) {
        return fail(number_taken(*req.number));
    }
    // The new chart is checked before the first field is assigned, so a refused request leaves the
    // account as it was read.
    if (req.chart_of_account_id) {
        if (auto chart = chartOfAccountRepo_->GetByID(ctx, *req.chart_of_account_id, appcontext::CallerOrganizationID(ctx)); !chart) {
            return fail(chart.error().wrap("chart of account not found"));
        }
    }
    // From here each field present in the request overwrites the one read, and absent fields keep
    // their stored value. The whole account is then written back in a single update.
    if (req.chart_of_account_id) account->chart_of_account_id = *req.chart_of_account_id;
    if (req.name) account->name = *req.name;
    if (req.number) account->number = *req.number;
    if (req.account_type) account->account_type = *req.account_type;
    if (req.opening_balance) account->opening_balance = *req.opening_balance;   // the current balance stays
    if (req.description) account->description = *req.description;
    if (req.is_active) account->is_active = *req.is_active;
    if (auto st = accountRepo_->Update(ctx, *account); !st) return fail(st.error().wrap("failed to update account"));
    // The answer keeps the chart of account read before the change.
    return mappers::AccountEntityToResponse(*account);
}

Status AccountProcessorImpl::UpdateAccountBalance(const appcontext::Context& ctx, const util::Uuid& id, double amount) {
    // One statement finds and sets the caller's account; none found reads as a missing account.
    auto st = accountRepo_->UpdateBalance(ctx, id, appcontext::CallerOrganizationID(ctx), amount);
    if (st) return ok();
    // A missing account and a failed write get different wording, so the two can be told apart
    // from the message.
    if (st.error().is_not_found()) return fail(st.error().wrap("account not found"));
    return fail(st.error().wrap("failed to update account balance"));
}

}  // namespace pos::processor
