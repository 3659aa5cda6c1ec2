/*
 * Declares the operations on recipe lines as an abstract interface, plus the one implementation
 * built on repositories and a transaction manager. Callers can depend on the interface alone, and
 * the implementation receives its collaborators through the constructor. Failures travel back as
 * Result or Status values, so a result has to be tested before it is dereferenced.
 */
#pragma once
// The product recipe rules. Every operation works inside the caller's
// organization (CallerOrganizationID): a line, product or ingredient of another organization
// fails exactly as a missing one.

#include <memory>
#include <optional>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/product_recipe_contract.hpp"
#include "internal/db/tx_manager.hpp"
#include "internal/repository/ingredient_repository.hpp"
#include "internal/repository/product_recipe_repository.hpp"
#include "internal/repository/product_repository.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::processor {

class ProductRecipeProcessor {
public:
    virtual ~ProductRecipeProcessor() = default;
    // Either a response for each request, in the same order, or an error and no new lines. An
    // empty list succeeds with an empty vector once its transaction completes.
    virtual Result<std::vector<contract::ProductRecipeResponse>> BulkCreate(
        const appcontext::Context& ctx, const std::vector<contract::CreateProductRecipeRequest>& reqs) = 0;
    // Needs an existing product and ingredient, and answers with the line as read back from the
    // store. It opens no transaction itself, which is what lets BulkCreate call it with a
    // transaction's context.
    virtual Result<contract::ProductRecipeResponse> Create(const appcontext::Context& ctx,
                                                           const contract::CreateProductRecipeRequest& req) = 0;
    virtual Status Delete(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Result<contract::ProductRecipeResponse> GetByID(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Result<std::vector<contract::ProductRecipeResponse>> GetByIngredientID(
        const appcontext::Context& ctx, const util::Uuid& ingredient_id) = 0;
    // variant_id is handed to the repository as it is, nullopt included; the meaning of an absent
    // variant is settled there.
    virtual Result<std::vector<contract::ProductRecipeResponse>> GetByProductAndVariantID(
        const appcontext::Context& ctx, const util::Uuid& product_id, const std::optional<util::Uuid>& variant_id) = 0;
    virtual Result<std::vector<contract::ProductRecipeResponse>> GetByProductID(const appcontext::Context& ctx,
                                                                                const util::Uuid& product_id) = 0;
    // Replaces outlet, variant, quantity and waste percentage together; the line's product and
    // ingredient cannot be changed through it.
    virtual Result<contract::ProductRecipeResponse> Update(const appcontext::Context& ctx, const util::Uuid& id,
                                                           const contract::UpdateProductRecipeRequest& req) = 0;
};

// Keeps no state between calls apart from the shared pointers below; the organization and any
// transaction arrive with the context argument.
class ProductRecipeProcessorImpl : public ProductRecipeProcessor {
public:
    // All four pointers must be non-null, because the methods dereference them without a check.
    ProductRecipeProcessorImpl(std::shared_ptr<repository::ProductRecipeRepository> productRecipeRepo,
                               std::shared_ptr<repository::ProductRepository> productRepo,
                               std::shared_ptr<repository::IngredientRepository> ingredientRepo,
                               std::shared_ptr<db::TxManager> txManager)
        : productRecipeRepo_(std::move(productRecipeRepo)),
          productRepo_(std::move(productRepo)),
          ingredientRepo_(std::move(ingredientRepo)),
          txManager_(std::move(txManager)) {}

    Result<std::vector<contract::ProductRecipeResponse>> BulkCreate(
        const appcontext::Context& ctx, const std::vector<contract::CreateProductRecipeRequest>& reqs) override;
    Result<contract::ProductRecipeResponse> Create(const appcontext::Context& ctx,
                                                   const contract::CreateProductRecipeRequest& req) override;
    Status Delete(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<contract::ProductRecipeResponse> GetByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<std::vector<contract::ProductRecipeResponse>> GetByIngredientID(
        const appcontext::Context& ctx, const util::Uuid& ingredient_id) override;
    Result<std::vector<contract::ProductRecipeResponse>> GetByProductAndVariantID(
        const appcontext::Context& ctx, const util::Uuid& product_id, const std::optional<util::Uuid>& variant_id) override;
    Result<std::vector<contract::ProductRecipeResponse>> GetByProductID(const appcontext::Context& ctx,
                                                                        const util::Uuid& product_id) override;
    Result<contract::ProductRecipeResponse> Update(const appcontext::Context& ctx, const util::Uuid& id,
                                                   const contract::UpdateProductRecipeRequest& req) override;

private:
    std::shared_ptr<repository::ProductRecipeRepository> productRecipeRepo_;
    // Used only by Create, to confirm that the product exists in the caller's organization;
    // ingredientRepo_ does the same for the ingredient.
    std::shared_ptr<repository::ProductRepository> productRepo_;
    std::shared_ptr<repository::IngredientRepository> ingredientRepo_;
    // Used only by BulkCreate; the other operations run directly on the context they are given.
    std::shared_ptr<db::TxManager> txManager_;
};

}  // namespace pos::processor
