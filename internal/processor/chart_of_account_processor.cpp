/*
 * Applies the chart-of-account rules between the request models and two repositories, one for
 * entries and one for their types. Writes follow one path: look up the entry or its references,
 * refuse on the first failed rule, fill the entity, store it and map that same entity to the
 * response. Create, update, delete and the read by id take the organization from the request
 * context, while the by-organization and by-type reads compare the id they are given with it.
 * Repository errors are wrapped with the text of the step that failed.
 */
#include "internal/processor/chart_of_account_processor.hpp"

#include "internal/mappers/chart_of_account_mapper.hpp"
#include "internal/processor/caller_scope.hpp"

namespace pos::processor {

namespace {

// Create and update both answer a duplicate code with this conflict.
Error code_taken(const std::string& code) {
    return Error::conflict("chart of account with code " + code + " already exists");
}

// Maps the rows in the order the repository returned them; no rows give an empty vector, not an
// error.
std::vector<models::ChartOfAccountResponse> to_responses(const std::vector<entities::ChartOfAccount>& rows) {
    std::vector<models::ChartOfAccountResponse> out;
    out.reserve(rows.size());
    for (const auto& c : rows) out.push_back(mappers::ChartOfAccountEntityToResponse(c));
    return out;
}

}  // namespace

Result<models::ChartOfAccountResponse> ChartOfAccountProcessorImpl::CreateChartOfAccount(
    const appcontext::Context& ctx, const models::CreateChartOfAccountRequest& req) {
    const auto info = appcontext::FromGinContext(ctx);
    // The same outlet value serves the duplicate check and the stored entry, so the code is
    // checked in the very scope it is saved in. Code 1000 in one outlet therefore does not block
    // code 1000 in another.
    const auto outlet = CallerOutlet(info);
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    // A lookup that fails for another reason counts as no duplicate; the
    // scope's unique index still refuses a taken code.
    if (chartOfAccountRepo_->GetByCode(ctx, organization_id, req.code, outlet)) return fail(code_taken(req.code));
    // A parent is optional, but one that is named must be found in the caller's organization,
    // otherwise creation stops here.
    if (req.parent_id) {
        if (auto parent = chartOfAccountRepo_->GetByID(ctx, *req.parent_id, organization_id); !parent) {
            return fail(parent.error().wrap("parent chart of account not found"));
        }
    }
    // Types are looked up by id alone, since they belong to no organization. Unlike the parent,
    // the type is required for a new entry.
    if (auto type = chartOfAccountTypeRepo_->GetByID(ctx, req.chart_of_account_type_id); !type) {
        return fail(type.error().wrap("chart of account type not found"));
    }
    entities::ChartOfAccount chart;
    chart.organization_id = organization_id;
    chart.outlet_id = outlet;
    chart.chart_of_account_type_id = req.chart_of_account_type_id;
    chart.parent_id = req.parent_id;
    chart.name = req.name;
    chart.code = req.code;
    chart.description = req.description;
    // Both flags are fixed here and not read from the request, so an entry created this way is not
    // covered by the system check in DeleteChartOfAccount.
    chart.is_active = true;
    chart.is_system = false;
    if (auto st = chartOfAccountRepo_->Create(ctx, chart); !st) {
        return fail(st.error().wrap("failed to create chart of account"));
    }
    return mappers::ChartOfAccountEntityToResponse(chart);
}

Status ChartOfAccountProcessorImpl::DeleteChartOfAccount(const appcontext::Context& ctx, const util::Uuid& id) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    auto chart = chartOfAccountRepo_->GetByID(ctx, id, organization_id);
    if (!chart) return fail(chart.error().wrap("chart of account not found"));
    // The entry is read first because the flag lives on the stored row; a system entry is refused
    // as invalid before the delete is tried.
    if (chart->is_system) return fail(Error::invalid("cannot delete system chart of account"));
    // Children and accounts that name the entry keep its id.
    if (auto st = chartOfAccountRepo_->Delete(ctx, id, organization_id); !st) {
        return fail(st.error().wrap("failed to delete chart of account"));
    }
    return ok();
}

Result<models::ChartOfAccountResponse> ChartOfAccountProcessorImpl::GetChartOfAccountByID(const appcontext::Context& ctx,
                                                                                         const util::Uuid& id) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    auto chart = chartOfAccountRepo_->GetByID(ctx, id, organization_id);
    if (!chart) return fail(chart.error().wrap("chart of account not found"));
    return mappers::ChartOfAccountEntityToResponse(*chart);
}

Result<std::vector<models::ChartOfAccountResponse>> ChartOfAccountProcessorImpl::GetChartOfAccountsByOrganization(
    const appcontext::Context& ctx, const util::Uuid& organization_id, const std::optional<util::Uuid>& outlet_id) {
    // Another organization's entries are not the caller's to read.
    if (organization_id != appcontext::CallerOrganizationID(ctx)) {
        // The answer is a successful empty list, given before the repository is asked, so the
        // caller sees no error.
        return std::vector<models::ChartOfAccountResponse>{};
    }
    auto rows = chartOfAccountRepo_->GetByOrganization(ctx, organization_id, outlet_id);
    if (!rows) return fail(rows.error().wrap("failed to get chart of accounts by organization"));
    return to_responses(*rows);
}

Result<std::vector<models::ChartOfAccountResponse>> ChartOfAccountProcessorImpl::GetChartOfAccountsByType(
    const appcontext::Context& ctx, const util::Uuid& organization_id, const util::Uuid& type_id,
    const std::optional<util::Uuid>& outlet_id) {
    // Same rule as in GetChartOfAccountsByOrganization: a foreign organization id yields an empty
    // success without a query.
    if (organization_id != appcontext::CallerOrganizationID(ctx)) {
        return std::vector<models::ChartOfAccountResponse>{};
    }
    auto rows = chartOfAccountRepo_->GetByType(ctx, organization_id, type_id, outlet_id);
    if (!rows) return fail(rows.error().wrap("failed to get chart of accounts by type"));
    return to_responses(*rows);
}

Result<ChartOfAccountList> ChartOfAccountProcessorImpl::ListChartOfAccounts(
    const appcontext::Context& ctx, const models::ListChartOfAccountsRequest& req) {
    repository::ChartOfAccountFilter filter;
    filter.organization_id = req.organization_id;
    // A nil outlet id in the request leaves the filter's outlet unset instead of searching for a
    // nil outlet.
    if (!util::is_nil(req.outlet_id)) filter.outlet_id = req.outlet_id;
    filter.chart_of_account_type_id = req.chart_of_account_type_id;
    filter.parent_id = req.parent_id;
    auto rows = chartOfAccountRepo_->List(ctx, filter);
    if (!rows) return fail(rows.error().wrap("failed to list chart of accounts"));
    return ChartOfAccountList{to_responses(rows->rows), rows->total};
}

Result<models::ChartOfAccountResponse> ChartOfAccountProcessorImpl::UpdateChartOfAccount(
    const appcontext::Context& ctx, const util::Uuid& id, const models::UpdateChartOfAccountRequest& req) {
    // The whole entry is loaded so that fields missing from the request go back to the store with
    // their present values.
    auto chart = chartOfAccountRepo_->GetByID(ctx, id, appcontext::CallerOrganizationID(ctx));
    if (!chart) return fail(chart.error().wrap("chart of account not found"));
    // The lookup uses the entry's stored outlet, not the caller's, because the code must be unique
    // where the entry lives. The comparison comes first: resending 1100 for entry 1100 would
    // otherwise find the entry itself and be refused. As in create, a failed lookup counts as no
    // duplicate.
    if (req.code && *req.code != chart->code &&
        chartOfAccountRepo_->GetByCode(ctx, chart->organization_id, *req.code, chart->outlet_id)) {
        return fail(code_taken(*req.code));
    }
    // Leaving out parent_id keeps the present parent without checking it again.
    if (req.parent_id) {
        if (auto parent = chartOfAccountRepo_->GetByID(ctx, *req.parent_id, appcontext::CallerOrganizationID(ctx)); !parent) {
            return fail(parent.error().wrap("parent chart of account not found"));
        }
    }
    if (req.chart_of_account_type_id) {
        if (auto type = chartOfAccountTypeRepo_->GetByID(ctx, *req.chart_of_account_type_id); !type) {
            return fail(type.error().wrap("chart of account type not found"));
        }
    }
    // Changes are applied only after the code, parent and type checks have passed. Organization,
    // outlet and the system flag are not touched by an update.
    if (req.chart_of_account_type_id) chart->chart_of_account_type_id = *req.chart_of_account_type_id;
    if (req.parent_id) chart->parent_id = *req.parent_id;
    if (req.name) chart->name = *req.name;
    if (req.code) chart->code = *req.code;
    if (req.description) chart->description = *req.description;
    if (req.is_active) chart->is_active = *req.is_active;
    if (auto st = chartOfAccountRepo_->Update(ctx, *chart); !st) {
        return fail(st.error().wrap("failed to update chart of account"));
    }
    // The answer keeps the type, parent and children read before the change.
    return mappers::ChartOfAccountEntityToResponse(*chart);
}

}  // namespace pos::processor
