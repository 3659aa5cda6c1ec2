#pragma once
// The variant rules. No route reaches them: variants are created and read with
// their products. A variant belongs to its product's organization; one of
// another organization fails exactly as a missing one.

#include <memory>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/models/product_model.hpp"
#include "internal/repository/product_repository.hpp"
#include "internal/repository/product_variant_repository.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::processor {

class ProductVariantProcessor {
public:
    virtual ~ProductVariantProcessor() = default;
    virtual Result<models::ProductVariantResponse> CreateProductVariant(
        const appcontext::Context& ctx, const models::CreateProductVariantRequest& req) = 0;
    virtual Status DeleteProductVariant(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Result<models::ProductVariantResponse> GetProductVariantByID(const appcontext::Context& ctx,
                                                                         const util::Uuid& id) = 0;
    virtual Result<std::vector<models::ProductVariantResponse>> GetProductVariantsByProductID(
        const appcontext::Context& ctx, const util::Uuid& product_id) = 0;
    virtual Result<models::ProductVariantResponse> UpdateProductVariant(
        const appcontext::Context& ctx, const util::Uuid& id, const models::UpdateProductVariantRequest& req) = 0;
};

class ProductVariantProcessorImpl : public ProductVariantProcessor {
public:
    ProductVariantProcessorImpl(std::shared_ptr<repository::ProductVariantRepository> productVariantRepo,
                                std::shared_ptr<repository::ProductRepository> productRepo)
        : productVariantRepo_(std::move(productVariantRepo)), productRepo_(std::move(productRepo)) {}

    Result<models::ProductVariantResponse> CreateProductVariant(
        const appcontext::Context& ctx, const models::CreateProductVariantRequest& req) override;
    Status DeleteProductVariant(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<models::ProductVariantResponse> GetProductVariantByID(const appcontext::Context& ctx,
                                                                 const util::Uuid& id) override;
    Result<std::vector<models::ProductVariantResponse>> GetProductVariantsByProductID(
        const appcontext::Context& ctx, const util::Uuid& product_id) override;
    Result<models::ProductVariantResponse> UpdateProductVariant(const appcontext::Context& ctx, const util::Uuid& id,
                                                                const models::UpdateProductVariantRequest& req) override;

private:
    // The product when it is the caller's; otherwise the not-found error.
    Result<entities::Product> ownedProduct(const appcontext::Context& ctx, const util::Uuid& product_id);
    // The variant when its product is the caller's, else "product variant not found: record not found".
    Result<entities::ProductVariant> ownedVariant(const appcontext::Context& ctx, const util::Uuid& id);

    std::shared_ptr<repository::ProductVariantRepository> productVariantRepo_;
    std::shared_ptr<repository::ProductRepository> productRepo_;
};

}  // namespace pos::processor
