#pragma once
// The product recipes store, read by the recipe routes, sales and the
// ingredient-use records. Every read works within one organization and loads
// each line's product, variant and ingredient (by their ids alone, one query per
// relation for all lines; the ingredient without its unit). Lists come newest
// first. Every operation runs in the transaction the context carries, if any; a
// lookup of one line that finds none fails with Error::not_found() ("record not
// found"); database errors come back as they are.

#include <memory>
#include <optional>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/database.hpp"
#include "internal/entities/product_recipe_entity.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::repository {

class ProductRecipeRepository {
public:
    virtual ~ProductRecipeRepository() = default;

    // Inserts the record (a nil id gets a fresh one); afterwards it holds the
    // stored columns (quantity rounded to three decimals).
    virtual Status Create(const appcontext::Context& ctx, entities::ProductRecipe& recipe) = 0;
    // Deletes the line of the organization; none is "record not found".
    virtual Status Delete(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) = 0;
    // Deletes every line of the product in the organization.
    virtual Status DeleteByProductID(const appcontext::Context& ctx, const util::Uuid& product_id,
                                     const util::Uuid& organization_id) = 0;
    virtual Result<entities::ProductRecipe> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                    const util::Uuid& organization_id) = 0;
    virtual Result<std::vector<entities::ProductRecipe>> GetByIngredientID(const appcontext::Context& ctx,
                                                                           const util::Uuid& ingredient_id,
                                                                           const util::Uuid& organization_id) = 0;
    // Every line of the product, whatever its variant.
    virtual Result<std::vector<entities::ProductRecipe>> GetByProductID(const appcontext::Context& ctx,
                                                                        const util::Uuid& product_id,
                                                                        const util::Uuid& organization_id) = 0;
    // Writes the fields of the record that are not empty (outlet and variant
    // when set, quantity and waste percentage when not 0) on the line with the
    // record's id and organization; updated_at becomes now.
    virtual Status Update(const appcontext::Context& ctx, entities::ProductRecipe& recipe) = 0;
    // The lines of exactly this variant, or with no variant, those that name none.
    virtual Result<std::vector<entities::ProductRecipe>> GetByProductAndVariantID(
        const appcontext::Context& ctx, const util::Uuid& product_id, const std::optional<util::Uuid>& variant_id,
        const util::Uuid& organization_id) = 0;
    // The same lines without their relations, sent ahead inside a unit of work
    // (db::Database::queue).
    virtual db::Pending<std::vector<entities::ProductRecipe>> QueueLinesOfProductAndVariant(
        const appcontext::Context& ctx, const util::Uuid& product_id, const std::optional<util::Uuid>& variant_id,
        const util::Uuid& organization_id) = 0;
    // Fills product, variant and ingredient of every line, as the reads above do.
    virtual Status LoadRelations(const appcontext::Context& ctx, std::vector<entities::ProductRecipe>& lines) = 0;
    // Deletes the lines of exactly this variant, or with no variant, those that name none.
    virtual Status DeleteByProductAndVariantID(const appcontext::Context& ctx, const util::Uuid& product_id,
                                               const std::optional<util::Uuid>& variant_id,
                                               const util::Uuid& organization_id) = 0;
};

class ProductRecipeRepositoryImpl : public ProductRecipeRepository {
public:
    explicit ProductRecipeRepositoryImpl(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

    Status Create(const appcontext::Context& ctx, entities::ProductRecipe& recipe) override;
    Status Delete(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) override;
    Status DeleteByProductID(const appcontext::Context& ctx, const util::Uuid& product_id,
                             const util::Uuid& organization_id) override;
    Result<entities::ProductRecipe> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                            const util::Uuid& organization_id) override;
    Result<std::vector<entities::ProductRecipe>> GetByIngredientID(const appcontext::Context& ctx,
                                                                   const util::Uuid& ingredient_id,
                                                                   const util::Uuid& organization_id) override;
    Result<std::vector<entities::ProductRecipe>> GetByProductID(const appcontext::Context& ctx,
                                                                const util::Uuid& product_id,
                                                                const util::Uuid& organization_id) override;
    Status Update(const appcontext::Context& ctx, entities::ProductRecipe& recipe) override;
    Result<std::vector<entities::ProductRecipe>> GetByProductAndVariantID(const appcontext::Context& ctx,
                                                                          const util::Uuid& product_id,
                                                                          const std::optional<util::Uuid>& variant_id,
                                                                          const util::Uuid& organization_id) override;
    db::Pending<std::vector<entities::ProductRecipe>> QueueLinesOfProductAndVariant(
        const appcontext::Context& ctx, const util::Uuid& product_id, const std::optional<util::Uuid>& variant_id,
        const util::Uuid& organization_id) override;
    Status LoadRelations(const appcontext::Context& ctx, std::vector<entities::ProductRecipe>& lines) override;
    Status DeleteByProductAndVariantID(const appcontext::Context& ctx, const util::Uuid& product_id,
                                       const std::optional<util::Uuid>& variant_id,
                                       const util::Uuid& organization_id) override;

private:
    std::shared_ptr<db::Database> db_;
};

}  // namespace pos::repository
