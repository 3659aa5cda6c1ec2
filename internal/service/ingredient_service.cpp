/*
 * Hands ingredient requests to the processor and converts what comes back. Create and update first
 * turn the request into its model form, and each single-row answer runs through to_contract. The
 * listing checks and converts its page by itself, while delete has no row to convert and returns
 * the processor's status as it is. No state is kept here between calls.
 */
#include "internal/service/ingredient_service.hpp"

#include "internal/transformer/ingredient_transformer.hpp"

namespace pos::service {

namespace {

// The error check comes before the dereference because a failed Result holds no row to read. The
// error reaches the caller unchanged, without added text.
Result<contract::IngredientDetailResponse> to_contract(const Result<models::IngredientResponse>& ingredient) {
    if (!ingredient) return fail(ingredient.error());
    return transformer::IngredientResponseToContract(*ingredient);
}

}  // namespace

Result<contract::IngredientDetailResponse> IngredientServiceImpl::CreateIngredient(
    const appcontext::Context& ctx, const contract::CreateIngredientRequest& req) {
    return to_contract(ingredientProcessor_->CreateIngredient(ctx, transformer::CreateIngredientRequestToModel(req)));
}

Status IngredientServiceImpl::DeleteIngredient(const appcontext::Context& ctx, const util::Uuid& id) {
    return ingredientProcessor_->DeleteIngredient(ctx, id);
}

Result<contract::IngredientDetailResponse> IngredientServiceImpl::GetIngredientByID(const appcontext::Context& ctx,
                                                                                    const util::Uuid& id) {
    return to_contract(ingredientProcessor_->GetIngredientByID(ctx, id));
}

Result<contract::ListIngredientsResponse> IngredientServiceImpl::ListIngredients(
    const appcontext::Context& ctx, const std::optional<util::Uuid>& outlet_id, std::int64_t page, std::int64_t limit,
    const std::string& search) {
    // A page is a different type from a single row, so to_contract does not fit and the same check
    // is written out here.
    auto rows = ingredientProcessor_->ListIngredients(ctx, outlet_id, page, limit, search);
    if (!rows) return fail(rows.error());
    return transformer::IngredientPageToContract(*rows);
}

Result<contract::IngredientDetailResponse> IngredientServiceImpl::UpdateIngredient(
    const appcontext::Context& ctx, const util::Uuid& id, const contract::UpdateIngredientRequest& req) {
    return to_contract(
        ingredientProcessor_->UpdateIngredient(ctx, id, transformer::UpdateIngredientRequestToModel(req)));
}

}  // namespace pos::service
