/*
 * Declares the product recipe operations and an implementation that forwards to a shared
 * processor. Recipes can be reached by their own id, by ingredient or by product, and the last two
 * return vectors because several recipes may match. Requests and replies use contract types
 * throughout, and failures come back as errors inside Result or Status.
 */
#pragma once
// The product recipe service: refuses the all-zero id where an id is required
// and otherwise hands each operation to the rules.

#include <memory>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/product_recipe_contract.hpp"
#include "internal/processor/product_recipe_processor.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::service {

// The interface leaves the checks to the implementation, so a substitute for it has to repeat the
// id and empty-batch refusals if its callers count on them.
class ProductRecipeService {
public:
    virtual ~ProductRecipeService() = default;
    // Needs at least one recipe in the request; an empty list is refused as invalid.
    virtual Result<std::vector<contract::ProductRecipeResponse>> BulkCreate(
        const appcontext::Context& ctx,
        const contract::BulkCreateProductRecipeRequest& req) = 0;
    virtual Result<contract::ProductRecipeResponse> Create(const appcontext::Context& ctx,
                                                           const contract::CreateProductRecipeRequest& req) = 0;
    virtual Status Delete(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Result<contract::ProductRecipeResponse> GetByID(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // Takes a bare id, since the ingredient is the only criterion.
    virtual Result<std::vector<contract::ProductRecipeResponse>> GetByIngredientID(
        const appcontext::Context& ctx, const util::Uuid& ingredient_id) = 0;
    // Takes a request object because the variant is optional: without it the search is by product,
    // with it by product and variant.
    virtual Result<std::vector<contract::ProductRecipeResponse>> GetByProductID(
        const appcontext::Context& ctx, const contract::GetProductRecipeByProductIDRequest& req) = 0;
    // The id names the recipe to change and is checked on its own; the request body is passed
    // along unexamined.
    virtual Result<contract::ProductRecipeResponse> Update(const appcontext::Context& ctx, const util::Uuid& id,
                                                           const contract::UpdateProductRecipeRequest& req) = 0;
};

class ProductRecipeServiceImpl : public ProductRecipeService {
public:
    // Explicit, to rule out an implicit conversion from a processor pointer.
    explicit ProductRecipeServiceImpl(std::shared_ptr<processor::ProductRecipeProcessor> processor)
        : productRecipeProcessor_(std::move(processor)) {}

    Result<std::vector<contract::ProductRecipeResponse>> BulkCreate(
        const appcontext::Context& ctx,
        const contract::BulkCreateProductRecipeRequest& req) override;
    Result<contract::ProductRecipeResponse> Create(const appcontext::Context& ctx,
                                                   const contract::CreateProductRecipeRequest& req) override;
    Status Delete(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<contract::ProductRecipeResponse> GetByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<std::vector<contract::ProductRecipeResponse>> GetByIngredientID(
        const appcontext::Context& ctx, const util::Uuid& ingredient_id) override;
    Result<std::vector<contract::ProductRecipeResponse>> GetByProductID(
        const appcontext::Context& ctx, const contract::GetProductRecipeByProductIDRequest& req) override;
    Result<contract::ProductRecipeResponse> Update(const appcontext::Context& ctx, const util::Uuid& id,
                                                   const contract::UpdateProductRecipeRequest& req) override;

private:
    // Used by each operation once its checks pass, without a null test, so a valid processor must
    // be supplied at construction.
    std::shared_ptr<processor::ProductRecipeProcessor> productRecipeProcessor_;
};

}  // namespace pos::service
