/*
 * Runs the operations on chart-of-account types against a single repository and maps the entities
 * to responses. No organization is taken from the context, which is merely handed on to the
 * repository, so one set of types serves all organizations. Operations on a stored type read it by
 * id first, which gives a missing type its own error text. Create and update look for a duplicate
 * code before they write.
 */
#include "internal/processor/chart_of_account_type_processor.hpp"

#include "internal/mappers/chart_of_account_type_mapper.hpp"

namespace pos::processor {

namespace {

// One conflict text for create and update.
Error code_taken(const std::string& code) {
    return Error::conflict("chart of account type with code " + code + " already exists");
}

}  // namespace

Result<models::ChartOfAccountTypeResponse> ChartOfAccountTypeProcessorImpl::CreateChartOfAccountType(
    const appcontext::Context& ctx, const models::CreateChartOfAccountTypeRequest& req) {
    // A lookup that fails for another reason counts as no conflict; the column's
    // unique constraint still refuses a taken code.
    if (typeRepo_->GetByCode(ctx, req.code)) return fail(code_taken(req.code));
    entities::ChartOfAccountType type;
    type.name = req.name;
    type.code = req.code;
    type.description = req.description;
    // A new type starts active whatever the request holds; UpdateChartOfAccountType can switch it
    // off later.
    type.is_active = true;
    if (auto st = typeRepo_->Create(ctx, type); !st) return fail(st.error().wrap("failed to create chart of account type"));
    return mappers::ChartOfAccountTypeEntityToResponse(type);
}

Status ChartOfAccountTypeProcessorImpl::DeleteChartOfAccountType(const appcontext::Context& ctx, const util::Uuid& id) {
    // The row's content is not needed; the read is there so that an unknown id fails as not found
    // and not as a failed delete.
    if (auto type = typeRepo_->GetByID(ctx, id); !type) return fail(type.error().wrap("chart of account type not found"));
    if (auto st = typeRepo_->Delete(ctx, id); !st) return fail(st.error().wrap("failed to delete chart of account type"));
    return ok();
}

Result<models::ChartOfAccountTypeResponse> ChartOfAccountTypeProcessorImpl::GetChartOfAccountTypeByID(
    const appcontext::Context& ctx, const util::Uuid& id) {
    auto type = typeRepo_->GetByID(ctx, id);
    if (!type) return fail(type.error().wrap("chart of account type not found"));
    return mappers::ChartOfAccountTypeEntityToResponse(*type);
}

Result<ChartOfAccountTypeList> ChartOfAccountTypeProcessorImpl::ListChartOfAccountTypes(
    const appcontext::Context& ctx, const models::ChartOfAccountTypeFilters& filters, std::int64_t page,
    std::int64_t limit) {
    auto rows = typeRepo_->List(ctx, filters, page, limit);
    if (!rows) return fail(rows.error().wrap("failed to list chart of account types"));
    ChartOfAccountTypeList out;
    out.types.reserve(rows->rows.size());
    for (const auto& t : rows->rows) out.types.push_back(mappers::ChartOfAccountTypeEntityToResponse(t));
    // The total is the repository's own count, not the number of types on this page.
    out.total = rows->total;
    return out;
}

Result<models::ChartOfAccountTypeResponse> ChartOfAccountTypeProcessorImpl::UpdateChartOfAccountType(
    const appcontext::Context& ctx, const util::Uuid& id, const models::UpdateChartOfAccountTypeRequest& req) {
    auto type = typeRepo_->GetByID(ctx, id);
    if (!type) return fail(type.error().wrap("chart of account type not found"));
    // The code is compared with the stored one first, because looking up an unchanged code would
    // find this very type and refuse the update. A lookup that fails is treated as no conflict, as
    // in create.
    if (req.code && *req.code != type->code && typeRepo_->GetByCode(ctx, *req.code)) return fail(code_taken(*req.code));
    // Present fields overwrite the loaded type and absent ones keep their values, so the full
    // entity can be stored.
    if (req.name) type->name = *req.name;
    if (req.code) type->code = *req.code;
    if (req.description) type->description = *req.description;
    if (req.is_active) type->is_active = *req.is_active;
    if (auto st = typeRepo_->Update(ctx, *type); !st) return fail(st.error().wrap("failed to update chart of account type"));
    return mappers::ChartOfAccountTypeEntityToResponse(*type);
}

}  // namespace pos::processor
