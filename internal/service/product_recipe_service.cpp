/*
 * Checks the basic shape of product recipe requests and passes the accepted ones to the processor,
 * whose results return unchanged. Refusals are made here as invalid errors, before the processor
 * is called. Contract types go straight through, with no mapping to models. The lookup by product
 * also chooses between two processor calls, depending on whether a variant is given.
 */
#include "internal/service/product_recipe_service.hpp"

namespace pos::service {

Result<std::vector<contract::ProductRecipeResponse>> ProductRecipeServiceImpl::BulkCreate(
    const appcontext::Context& ctx,
    const contract::BulkCreateProductRecipeRequest& req) {
    // An empty batch is an error, not a success with zero rows. Just the emptiness is tested; the
    // entries themselves go on as given.
    if (req.recipes.empty()) return fail(Error::invalid("at least one recipe is required"));
    return productRecipeProcessor_->BulkCreate(ctx, req.recipes);
}

Result<contract::ProductRecipeResponse> ProductRecipeServiceImpl::Create(const appcontext::Context& ctx,
                                                                         const contract::CreateProductRecipeRequest& req) {
    // No check at this level: the request reaches the processor as it came.
    return productRecipeProcessor_->Create(ctx, req);
}

Status ProductRecipeServiceImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id) {
    if (util::is_nil(id)) return fail(Error::invalid("invalid recipe ID"));
    return productRecipeProcessor_->Delete(ctx, id);
}

Result<contract::ProductRecipeResponse> ProductRecipeServiceImpl::GetByID(const appcontext::Context& ctx,
                                                                          const util::Uuid& id) {
    if (util::is_nil(id)) return fail(Error::invalid("invalid recipe ID"));
    return productRecipeProcessor_->GetByID(ctx, id);
}

Result<std::vector<contract::ProductRecipeResponse>> ProductRecipeServiceImpl::GetByIngredientID(
    const appcontext::Context& ctx, const util::Uuid& ingredient_id) {
    if (util::is_nil(ingredient_id)) return fail(Error::invalid("invalid ingredient ID"));
    return productRecipeProcessor_->GetByIngredientID(ctx, ingredient_id);
}

Result<std::vector<contract::ProductRecipeResponse>> ProductRecipeServiceImpl::GetByProductID(
    const appcontext::Context& ctx, const contract::GetProductRecipeByProductIDRequest& req) {
    // Tested before the branch, so it covers both lookups below.
    if (util::is_nil(req.product_id)) return fail(Error::invalid("invalid product ID"));
    // The test is for presence. With product P and variant V the call looks up the pair; with P
    // alone it falls through to the lookup by product. The optional is passed on whole, not
    // unwrapped.
    if (req.variant_id) return productRecipeProcessor_->GetByProductAndVariantID(ctx, req.product_id, req.variant_id);
    return productRecipeProcessor_->GetByProductID(ctx, req.product_id);
}

Result<contract::ProductRecipeResponse> ProductRecipeServiceImpl::Update(const appcontext::Context& ctx,
                                                                         const util::Uuid& id,
                                                                         const contract::UpdateProductRecipeRequest& req) {
    if (util::is_nil(id)) return fail(Error::invalid("invalid recipe ID"));
    return productRecipeProcessor_->Update(ctx, id, req);
}

}  // namespace pos::service
