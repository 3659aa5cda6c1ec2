/*
 * Creates, changes, lists and deletes ingredients for the organization found in the request
 * context, which is handed to every repository call here. Writes check the unit first, then store
 * the entity and answer through read_back, so create, update and get all return the same shape
 * from the same query. Listing maps the rows it gets directly and adds the paging data.
 */
#include "internal/processor/ingredient_processor.hpp"

#include "internal/mappers/ingredient_mapper.hpp"

namespace pos::processor {

namespace {

// Create and update reply from here and not from the entity they built, because that entity holds
// just the unit's id, while the stored row is read with its unit. An error from this read is
// returned even though the write before it has succeeded.
Result<models::IngredientResponse> read_back(repository::IngredientRepository& repo, const appcontext::Context& ctx,
                                             const util::Uuid& id, const util::Uuid& organization_id) {
    auto stored = repo.GetByID(ctx, id, organization_id);
    if (!stored) return fail(stored.error());
    return mappers::MapIngredientEntityToResponse(*stored);
}

}  // namespace

Result<models::IngredientResponse> IngredientProcessorImpl::CreateIngredient(
    const appcontext::Context& ctx, const models::CreateIngredientRequest& req) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    // Looking the unit up within the caller's organization keeps an ingredient from pointing at a
    // missing unit or at one of another organization.
    if (auto unit = unitRepo_->GetByID(ctx, req.unit_id, organization_id); !unit) return fail(unit.error());

    entities::Ingredient ing;
    // The id is chosen before the insert, so the row can be read back by it afterwards.
    ing.id = util::new_uuid();
    ing.organization_id = organization_id;
    ing.outlet_id = req.outlet_id;
    ing.name = req.name;
    ing.unit_id = req.unit_id;
    ing.cost = req.cost;
    ing.stock = req.stock;
    ing.is_semi_finished = req.is_semi_finished;
    ing.is_active = req.is_active;
    ing.metadata = req.metadata ? *req.metadata : entities::Metadata(nullptr);
    if (auto st = ingredientRepo_->Create(ctx, ing); !st) return fail(st.error());
    return read_back(*ingredientRepo_, ctx, ing.id, organization_id);
}

Status IngredientProcessorImpl::DeleteIngredient(const appcontext::Context& ctx, const util::Uuid& id) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    return ingredientRepo_->Delete(ctx, id, organization_id);
}

Result<models::IngredientResponse> IngredientProcessorImpl::GetIngredientByID(const appcontext::Context& ctx,
                                                                              const util::Uuid& id) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    return read_back(*ingredientRepo_, ctx, id, organization_id);
}

Result<models::PaginatedResponse<models::IngredientResponse>> IngredientProcessorImpl::ListIngredients(
    const appcontext::Context& ctx, const std::optional<util::Uuid>& outlet_id,
    std::int64_t page, std::int64_t limit, const std::string& search) {
    // The clamped values serve both the query and the pagination block, so the reply shows the
    // page really read and not the one asked for.
    const auto paging = models::ClampPageRequest(page, limit);
    auto rows = ingredientRepo_->GetAll(ctx, appcontext::CallerOrganizationID(ctx), outlet_id, paging.page, paging.limit,
                                        search, std::nullopt);
    if (!rows) return fail(rows.error());
    models::PaginatedResponse<models::IngredientResponse> out;
    out.data = mappers::MapIngredientEntitiesToModels(rows->rows);
    out.pagination = models::MakePagination(paging.page, paging.limit, rows->total);
    return out;
}

Result<models::IngredientResponse> IngredientProcessorImpl::UpdateIngredient(
    const appcontext::Context& ctx, const util::Uuid& id, const models::UpdateIngredientRequest& req) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    auto ing = ingredientRepo_->GetByID(ctx, id, organization_id);
    if (!ing) return fail(ing.error());
    // The unit is looked up only when it changes, so an ingredient whose present unit has since
    // been deleted can still get a new price or stock. The comparison needs the stored unit_id and
    // must stay ahead of the assignments below.
    if (req.unit_id != ing->unit_id) {
        if (auto unit = unitRepo_->GetByID(ctx, req.unit_id, organization_id); !unit) return fail(unit.error());
    }
    // Every field is replaced, also by an empty, zero or false value; no
    // metadata stores the JSON null.
    ing->outlet_id = req.outlet_id;
    ing->name = req.name;
    ing->unit_id = req.unit_id;
    ing->cost = req.cost;
    ing->stock = req.stock;
    ing->is_semi_finished = req.is_semi_finished;
    ing->is_active = req.is_active;
    ing->metadata = req.metadata ? *req.metadata : entities::Metadata(nullptr);
    // The entity loaded above is written back whole, so fields not assigned here, such as id and
    // organization_id, keep their stored values.
    if (auto st = ingredientRepo_->Update(ctx, *ing); !st) return fail(st.error());
    return read_back(*ingredientRepo_, ctx, id, organization_id);
}

}  // namespace pos::processor
