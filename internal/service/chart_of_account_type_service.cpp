/*
 * Connects chart-of-account type requests to their processor and maps the models it returns to
 * contract types. Create, get and update share one helper that either maps the value or passes the
 * error along. Deletion returns the processor's status directly, and listing maps its items in a
 * loop before adding the paging figures.
 */
#include "internal/service/chart_of_account_type_service.hpp"

#include "internal/mappers/chart_of_account_type_mapper.hpp"
#include "internal/transformer/chart_of_account_type_transformer.hpp"

namespace pos::service {

namespace {

// Tests for failure before dereferencing, so the mapper runs only on a real value. The error is
// wrapped anew because the two Result types differ.
Result<contract::ChartOfAccountTypeResponse> to_contract(const Result<models::ChartOfAccountTypeResponse>& r) {
    if (!r) return fail(r.error());
    return mappers::ModelToContractChartOfAccountTypeResponse(*r);
}

}  // namespace

Result<contract::ChartOfAccountTypeResponse> ChartOfAccountTypeServiceImpl::CreateChartOfAccountType(
    const appcontext::Context& ctx, const contract::CreateChartOfAccountTypeRequest& req) {
    return to_contract(
        typeProcessor_->CreateChartOfAccountType(ctx, transformer::CreateChartOfAccountTypeRequestToModel(req)));
}

Status ChartOfAccountTypeServiceImpl::DeleteChartOfAccountType(const appcontext::Context& ctx, const util::Uuid& id) {
    return typeProcessor_->DeleteChartOfAccountType(ctx, id);
}

Result<contract::ChartOfAccountTypeResponse> ChartOfAccountTypeServiceImpl::GetChartOfAccountTypeByID(
    const appcontext::Context& ctx, const util::Uuid& id) {
    return to_contract(typeProcessor_->GetChartOfAccountTypeByID(ctx, id));
}

Result<contract::TotalList<contract::ChartOfAccountTypeResponse>> ChartOfAccountTypeServiceImpl::ListChartOfAccountTypes(
    const appcontext::Context& ctx, const models::ChartOfAccountTypeFilters& filters, std::int64_t page,
    std::int64_t limit) {
    // Filters, page and limit go down exactly as received; no default or bound is applied at this
    // level.
    auto list = typeProcessor_->ListChartOfAccountTypes(ctx, filters, page, limit);
    if (!list) return fail(list.error());
    // Built after the failure check, so a failed listing never yields a partly filled list.
    contract::TotalList<contract::ChartOfAccountTypeResponse> out;
    out.data.reserve(list->types.size());
    for (const auto& t : list->types) out.data.push_back(mappers::ModelToContractChartOfAccountTypeResponse(t));
    // Limit and page repeat the arguments, while total is the processor's count and can exceed the
    // items held. With limit 10 and 23 matches, page 3 could carry 3 items and still report 23.
    out.limit = limit;
    out.page = page;
    out.total = list->total;
    return out;
}

Result<contract::ChartOfAccountTypeResponse> ChartOfAccountTypeServiceImpl::UpdateChartOfAccountType(
    const appcontext::Context& ctx, const util::Uuid& id, const contract::UpdateChartOfAccountTypeRequest& req) {
    return to_contract(
        typeProcessor_->UpdateChartOfAccountType(ctx, id, transformer::UpdateChartOfAccountTypeRequestToModel(req)));
}

}  // namespace pos::service
