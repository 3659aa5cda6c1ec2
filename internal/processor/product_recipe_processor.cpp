/*
 * Turns recipe requests into stored recipe lines, and stored lines into response objects. New
 * lines go through Create, which checks the product and the ingredient, stores the line and reads
 * it back; BulkCreate repeats that inside one transaction. The list reads share toResponses for
 * error wrapping and conversion. The organization comes from the context, never from a request,
 * and is handed to the repositories, so the conversion helpers do no ownership check of their own.
 */
#include "internal/processor/product_recipe_processor.hpp"

#include "internal/mappers/product_mapper.hpp"

namespace pos::processor {

namespace {

contract::ProductRecipeIngredientResponse ingredientToResponse(const entities::Ingredient& i) {
    contract::ProductRecipeIngredientResponse r;
    r.id = i.id;
    r.organization_id = i.organization_id;
    r.outlet_id = i.outlet_id;
    r.name = i.name;
    r.unit_id = i.unit_id;
    r.cost = i.cost;
    r.stock = i.stock;
    r.is_semi_finished = i.is_semi_finished;
    r.is_active = i.is_active;
    r.metadata = i.metadata;
    r.created_at = i.created_at;
    r.updated_at = i.updated_at;
    // An ingredient entity without a unit leaves the response's unit at its default; unit_id is
    // copied above either way.
    if (i.unit) {
        contract::ProductRecipeUnitResponse u;
        u.id = i.unit->id;
        u.name = i.unit->name;
        // The abbreviation is optional in the entity; a unit that has none answers with an empty
        // symbol.
        u.symbol = i.unit->abbreviation.value_or("");
        u.created_at = i.unit->created_at;
        u.updated_at = i.unit->updated_at;
        r.unit = std::move(u);
    }
    return r;
}

// Copies the line's own columns, then adds product, variant and ingredient only where the entity
// carries them. The ids are filled in regardless, so a response can name a product_id and still
// have no product object.
contract::ProductRecipeResponse entityToResponse(const entities::ProductRecipe& e) {
    contract::ProductRecipeResponse r;
    r.id = e.id;
    r.organization_id = e.organization_id;
    r.outlet_id = e.outlet_id;
    r.product_id = e.product_id;
    r.variant_id = e.variant_id;
    r.ingredient_id = e.ingredient_id;
    r.quantity = e.quantity;
    r.waste_percentage = e.waste_percentage;
    r.created_at = e.created_at;
    r.updated_at = e.updated_at;
    if (e.product) r.product = mappers::ProductEntityToContract(*e.product);
    if (e.product_variant) r.product_variant = mappers::ProductVariantEntityToContract(*e.product_variant);
    if (e.ingredient) r.ingredient = ingredientToResponse(*e.ingredient);
    return r;
}

// Shared tail of the list reads. A failed lookup is wrapped with the caller's text; otherwise the
// rows are converted in the order the repository gave them, and no rows means an empty vector, not
// an error.
Result<std::vector<contract::ProductRecipeResponse>> toResponses(
    Result<std::vector<entities::ProductRecipe>> lines, const char* failure) {
    if (!lines) return fail(lines.error().wrap(failure));
    std::vector<contract::ProductRecipeResponse> out;
    out.reserve(lines->size());
    for (const auto& l : *lines) out.push_back(entityToResponse(l));
    return out;
}

}  // namespace

Result<std::vector<contract::ProductRecipeResponse>> ProductRecipeProcessorImpl::BulkCreate(
    const appcontext::Context& ctx, const std::vector<contract::CreateProductRecipeRequest>& reqs) {
    std::vector<contract::ProductRecipeResponse> out;
    out.reserve(reqs.size());
    // Every line or none: a refused line takes the ones before it back.
    auto st = txManager_->WithTransaction(ctx, [&](const appcontext::Context& tx) -> Status {
        for (const auto& req : reqs) {
            // Create gets tx, not ctx, so its checks, its insert and its read-back all belong to
            // the batch's transaction. A failed read-back therefore refuses the whole batch as
            // well.
            auto line = Create(tx, req);
            if (!line) {
                // The wrap names the product and ingredient of the refused line, since the inner
                // error alone, such as "invalid ingredient", would not tell which request of the
                // batch failed.
                return fail(line.error().wrap("failed to create recipe for product " + util::to_string(req.product_id) +
                                              " and ingredient " + util::to_string(req.ingredient_id)));
            }
            out.push_back(std::move(*line));
        }
        return ok();
    });
    // Responses gathered before a failure are dropped here with the local vector, so the caller
    // gets either one response per request, in request order, or just the error.
    if (!st) return fail(st.error());
    return out;
}

Result<contract::ProductRecipeResponse> ProductRecipeProcessorImpl::Create(const appcontext::Context& ctx,
                                                                           const contract::CreateProductRecipeRequest& req) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    // Both references are resolved before anything is written. The product comes first, so when
    // both are missing the caller hears "invalid product".
    auto product = productRepo_->GetByID(ctx, req.product_id, organization_id);
    if (!product) return fail(product.error().wrap("invalid product"));
    auto ingredient = ingredientRepo_->GetByID(ctx, req.ingredient_id, organization_id);
    if (!ingredient) return fail(ingredient.error().wrap("invalid ingredient"));

    entities::ProductRecipe recipe;
    // The id is chosen here rather than left to the store, because the read-back below needs it.
    recipe.id = util::new_uuid();
    recipe.organization_id = organization_id;
    recipe.outlet_id = req.outlet_id;
    recipe.product_id = req.product_id;
    recipe.variant_id = req.variant_id;
    recipe.ingredient_id = req.ingredient_id;
    recipe.quantity = req.quantity;
    recipe.waste_percentage = req.waste_percentage;
    recipe.created_at = util::now_local();
    // Copied rather than read from the clock again, so a new line has two equal timestamps.
    recipe.updated_at = recipe.created_at;
    if (auto st = productRecipeRepo_->Create(ctx, recipe); !st) {
        return fail(st.error().wrap("failed to create product recipe"));
    }
    // The local entity never gets its product, variant or ingredient objects set, so converting it
    // directly would leave them out of the response. The answer is built from the stored line
    // instead.
    auto stored = productRecipeRepo_->GetByID(ctx, recipe.id, organization_id);
    if (!stored) return fail(stored.error().wrap("failed to get created product recipe"));
    return entityToResponse(*stored);
}

// There is no read beforehand: the organization travels with the id into the repository's Delete,
// and its outcome alone decides the result.
Status ProductRecipeProcessorImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id) {
    if (auto st = productRecipeRepo_->Delete(ctx, id, appcontext::CallerOrganizationID(ctx)); !st) {
        return fail(st.error().wrap("failed to delete product recipe"));
    }
    return ok();
}

Result<contract::ProductRecipeResponse> ProductRecipeProcessorImpl::GetByID(const appcontext::Context& ctx,
                                                                            const util::Uuid& id) {
    auto line = productRecipeRepo_->GetByID(ctx, id, appcontext::CallerOrganizationID(ctx));
    if (!line) return fail(line.error().wrap("failed to get product recipe"));
    return entityToResponse(*line);
}

Result<std::vector<contract::ProductRecipeResponse>> ProductRecipeProcessorImpl::GetByIngredientID(
    const appcontext::Context& ctx, const util::Uuid& ingredient_id) {
    return toResponses(productRecipeRepo_->GetByIngredientID(ctx, ingredient_id, appcontext::CallerOrganizationID(ctx)),
                       "failed to get product recipes by ingredient ID");
}

Result<std::vector<contract::ProductRecipeResponse>> ProductRecipeProcessorImpl::GetByProductAndVariantID(
    const appcontext::Context& ctx, const util::Uuid& product_id, const std::optional<util::Uuid>& variant_id) {
    auto lines = productRecipeRepo_->GetByProductAndVariantID(ctx, product_id, variant_id,
                                                              appcontext::CallerOrganizationID(ctx));
    return toResponses(std::move(lines),
                       "failed to get product recipes by product and variant ID");
}

Result<std::vector<contract::ProductRecipeResponse>> ProductRecipeProcessorImpl::GetByProductID(
    const appcontext::Context& ctx, const util::Uuid& product_id) {
    return toResponses(productRecipeRepo_->GetByProductID(ctx, product_id, appcontext::CallerOrganizationID(ctx)),
                       "failed to get product recipes by product ID");
}

// Loads the line within the organization, overwrites its editable fields, stores it and answers
// from a fresh read. The product and ingredient of a line stay as they were created; only outlet,
// variant, quantity and waste percentage change.
Result<contract::ProductRecipeResponse> ProductRecipeProcessorImpl::Update(const appcontext::Context& ctx,
                                                                           const util::Uuid& id,
                                                                           const contract::UpdateProductRecipeRequest& req) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    auto line = productRecipeRepo_->GetByID(ctx, id, organization_id);
    if (!line) return fail(line.error().wrap("product recipe not found"));
    // These four are replaced outright, not merged: whatever the request holds goes in, with no
    // rule that an omitted field keeps its stored value. Callers have to send all four.
    line->outlet_id = req.outlet_id;
    line->variant_id = req.variant_id;
    line->quantity = req.quantity;
    line->waste_percentage = req.waste_percentage;
    line->updated_at = util::now_local();
    if (auto st = productRecipeRepo_->Update(ctx, *line); !st) {
        return fail(st.error().wrap("failed to update product recipe"));
    }
    // The variant may just have changed, while the objects loaded with the line date from before
    // the update, so the line is read again for the response.
    auto stored = productRecipeRepo_->GetByID(ctx, id, organization_id);
    if (!stored) return fail(stored.error().wrap("failed to get updated product recipe"));
    return entityToResponse(*stored);
}

}  // namespace pos::processor
