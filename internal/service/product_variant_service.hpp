/*
 * Declares the variant operations as an abstract class and an implementation that forwards to a
 * shared variant processor. Requests come in as model types, not contract types, so a caller
 * holding a contract request has to convert it first. The replies are complete envelopes, for
 * failures as well, so a caller has no separate error result to check.
 */
#pragma once
// The variant service: answers each variant operation as an envelope (failures
// with code "900", entity "product_variant_service"). No route reaches it.

#include <memory>

#include "internal/appcontext/appcontext.hpp"
#include "internal/models/product_model.hpp"
#include "internal/processor/product_variant_processor.hpp"
#include "internal/util/response.hpp"
#include "internal/util/uuid.hpp"

namespace pos::service {

class ProductVariantService {
public:
    // Needed so that an implementation can be deleted through a pointer to this class.
    virtual ~ProductVariantService() = default;
    virtual util::Response CreateProductVariant(const appcontext::Context& ctx,
                                                const models::CreateProductVariantRequest& req) = 0;
    virtual util::Response DeleteProductVariant(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual util::Response GetProductVariantByID(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // Takes the product's id, unlike the other calls with an id, which take the variant's own.
    virtual util::Response GetProductVariantsByProductID(const appcontext::Context& ctx,
                                                         const util::Uuid& product_id) = 0;
    virtual util::Response UpdateProductVariant(const appcontext::Context& ctx, const util::Uuid& id,
                                                const models::UpdateProductVariantRequest& req) = 0;
};

class ProductVariantServiceImpl : public ProductVariantService {
public:
    // The processor must not be null: it is stored without a check, and each operation
    // dereferences it.
    explicit ProductVariantServiceImpl(std::shared_ptr<processor::ProductVariantProcessor> processor)
        : productVariantProcessor_(std::move(processor)) {}

    util::Response CreateProductVariant(const appcontext::Context& ctx,
                                        const models::CreateProductVariantRequest& req) override;
    util::Response DeleteProductVariant(const appcontext::Context& ctx, const util::Uuid& id) override;
    util::Response GetProductVariantByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    util::Response GetProductVariantsByProductID(const appcontext::Context& ctx, const util::Uuid& product_id) override;
    util::Response UpdateProductVariant(const appcontext::Context& ctx, const util::Uuid& id,
                                        const models::UpdateProductVariantRequest& req) override;

private:
    // Set once at construction and shared with whoever else holds the processor.
    std::shared_ptr<processor::ProductVariantProcessor> productVariantProcessor_;
};

}  // namespace pos::service
