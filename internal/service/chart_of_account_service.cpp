/*
 * Passes chart-of-account calls to the processor and converts what comes back from models to
 * contract types. The overloaded to_contract helpers carry the conversion for single accounts and
 * for lists, so most methods are one nested call: request to model, processor, result to contract.
 * Deletion has no payload and skips the last step. Listing is the exception, since it also adds
 * the caller's organization and outlet and rebuilds the page figures.
 */
#include "internal/service/chart_of_account_service.hpp"

#include "internal/mappers/chart_of_account_mapper.hpp"
#include "internal/transformer/chart_of_account_transformer.hpp"

namespace pos::service {

namespace {

// The error moves from a Result of one type to a Result of another, which is why it is unpacked
// and failed again. The test must come first, as *r holds a value only on success.
Result<contract::ChartOfAccountResponse> to_contract(const Result<models::ChartOfAccountResponse>& r) {
    if (!r) return fail(r.error());
    return mappers::ModelToContractChartOfAccountResponse(*r);
}

// Keeps the processor's order and gives one output element per input; an empty list stays an empty
// list, not an error.
std::vector<contract::ChartOfAccountResponse> to_contract(const std::vector<models::ChartOfAccountResponse>& charts) {
    std::vector<contract::ChartOfAccountResponse> out;
    out.reserve(charts.size());
    for (const auto& c : charts) out.push_back(mappers::ModelToContractChartOfAccountResponse(c));
    return out;
}

// Relies on the plain vector overload above, which has to be declared before this one for the
// inner call to find it.
Result<std::vector<contract::ChartOfAccountResponse>> to_contract(
    const Result<std::vector<models::ChartOfAccountResponse>>& r) {
    if (!r) return fail(r.error());
    return to_contract(*r);
}

}  // namespace

Result<contract::ChartOfAccountResponse> ChartOfAccountServiceImpl::CreateChartOfAccount(
    const appcontext::Context& ctx, const contract::CreateChartOfAccountRequest& req) {
    return to_contract(
        chartOfAccountProcessor_->CreateChartOfAccount(ctx, transformer::CreateChartOfAccountRequestToModel(req)));
}

Status ChartOfAccountServiceImpl::DeleteChartOfAccount(const appcontext::Context& ctx, const util::Uuid& id) {
    // Status carries no account, so it can be returned as it is.
    return chartOfAccountProcessor_->DeleteChartOfAccount(ctx, id);
}

Result<contract::ChartOfAccountResponse> ChartOfAccountServiceImpl::GetChartOfAccountByID(const appcontext::Context& ctx,
                                                                                         const util::Uuid& id) {
    return to_contract(chartOfAccountProcessor_->GetChartOfAccountByID(ctx, id));
}

Result<std::vector<contract::ChartOfAccountResponse>> ChartOfAccountServiceImpl::GetChartOfAccountsByOrganization(
    const appcontext::Context& ctx, const util::Uuid& organization_id, const std::optional<util::Uuid>& outlet_id) {
    // The outlet is handed on even when it holds no value; this layer does not replace it with the
    // caller's own outlet.
    return to_contract(chartOfAccountProcessor_->GetChartOfAccountsByOrganization(ctx, organization_id, outlet_id));
}

Result<std::vector<contract::ChartOfAccountResponse>> ChartOfAccountServiceImpl::GetChartOfAccountsByType(
    const appcontext::Context& ctx, const util::Uuid& organization_id, const util::Uuid& type_id,
    const std::optional<util::Uuid>& outlet_id) {
    return to_contract(chartOfAccountProcessor_->GetChartOfAccountsByType(ctx, organization_id, type_id, outlet_id));
}

Result<contract::TotalList<contract::ChartOfAccountResponse>> ChartOfAccountServiceImpl::ListChartOfAccounts(
    const appcontext::Context& ctx, const contract::ListChartOfAccountsRequest& req) {
    // Organization and outlet are taken from the context rather than from req, so they follow the
    // caller's identity and not the request's fields.
    const auto info = appcontext::FromGinContext(ctx);
    auto list = chartOfAccountProcessor_->ListChartOfAccounts(
        ctx, transformer::ListChartOfAccountsRequestToModel(req, appcontext::CallerOrganizationID(ctx), info.OutletID));
    // Checked by hand because the processor returns a list object with a total, which none of the
    // to_contract overloads accepts.
    if (!list) return fail(list.error());
    // The values are positional, with limit ahead of page. For limit 20, page 3 and 57 matches
    // they read 20, 3, 57 after the data.
    return contract::TotalList<contract::ChartOfAccountResponse>{to_contract(list->charts), req.limit, req.page,
                                                                 list->total};
}

Result<contract::ChartOfAccountResponse> ChartOfAccountServiceImpl::UpdateChartOfAccount(
    const appcontext::Context& ctx, const util::Uuid& id, const contract::UpdateChartOfAccountRequest& req) {
    return to_contract(
        chartOfAccountProcessor_->UpdateChartOfAccount(ctx, id, transformer::UpdateChartOfAccountRequestToModel(req)));
}

}  // namespace pos::service
