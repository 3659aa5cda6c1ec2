/*
 * Creates, reads, changes and deletes product variants for the caller's organization. Operations
 * that start from a product go through ownedProduct, and those that start from a variant go
 * through ownedVariant, before anything else is touched. Names are checked against the product's
 * other variants before a write, and results are converted by the product mapper. Updates are
 * partial: what the request omits keeps its stored value.
 */
#include "internal/processor/product_variant_processor.hpp"

#include "internal/mappers/product_mapper.hpp"

namespace pos::processor {

// Returns the repository's error unwrapped, so each caller can add its own text: "invalid product"
// on creation, "failed to get product variants" on listing.
Result<entities::Product> ProductVariantProcessorImpl::ownedProduct(const appcontext::Context& ctx,
                                                                    const util::Uuid& product_id) {
    return productRepo_->GetByID(ctx, product_id, appcontext::CallerOrganizationID(ctx));
}

// The error is already wrapped here, so callers pass it on unchanged; wrapping it again would
// double the message.
Result<entities::ProductVariant> ProductVariantProcessorImpl::ownedVariant(const appcontext::Context& ctx,
                                                                           const util::Uuid& id) {
    auto variant = productVariantRepo_->GetByID(ctx, id, appcontext::CallerOrganizationID(ctx));
    if (!variant) return fail(variant.error().wrap("product variant not found"));
    return variant;
}

Result<models::ProductVariantResponse> ProductVariantProcessorImpl::CreateProductVariant(
    const appcontext::Context& ctx, const models::CreateProductVariantRequest& req) {
    auto product = ownedProduct(ctx, req.product_id);
    if (!product) return fail(product.error().wrap("invalid product"));
    // ExistsByName is given only a product id, no organization, so the ownership check above has
    // to come first.
    auto taken = productVariantRepo_->ExistsByName(ctx, req.product_id, req.name, std::nullopt);
    if (!taken) return fail(taken.error().wrap("failed to check variant name uniqueness"));
    // The lookup has two ways to refuse: a failed query is reported as such, while a successful
    // one that finds the name becomes a conflict.
    if (*taken) return fail(Error::conflict("variant with name '" + req.name + "' already exists for this product"));
    entities::ProductVariant variant;
    variant.product_id = req.product_id;
    variant.name = req.name;
    variant.price_modifier = req.price_modifier;
    variant.cost = req.cost;
    // A request without metadata is stored as an empty object, not as null, so later merges find
    // an object to add keys to.
    variant.metadata = req.metadata.is_null() ? util::JsonMap::object() : req.metadata;
    if (auto st = productVariantRepo_->Create(ctx, variant); !st) {
        return fail(st.error().wrap("failed to create product variant"));
    }
    return mappers::ProductVariantEntityToModel(variant);
}

Status ProductVariantProcessorImpl::DeleteProductVariant(const appcontext::Context& ctx, const util::Uuid& id) {
    // Loaded only to prove that the variant exists for this organization; its contents are not
    // used.
    auto variant = ownedVariant(ctx, id);
    if (!variant) return fail(variant.error());
    if (auto st = productVariantRepo_->Delete(ctx, id, appcontext::CallerOrganizationID(ctx)); !st) {
        return fail(st.error().wrap("failed to delete product variant"));
    }
    return ok();
}

Result<models::ProductVariantResponse> ProductVariantProcessorImpl::GetProductVariantByID(const appcontext::Context& ctx,
                                                                                         const util::Uuid& id) {
    auto variant = ownedVariant(ctx, id);
    if (!variant) return fail(variant.error());
    return mappers::ProductVariantEntityToModel(*variant);
}

Result<std::vector<models::ProductVariantResponse>> ProductVariantProcessorImpl::GetProductVariantsByProductID(
    const appcontext::Context& ctx, const util::Uuid& product_id) {
    // GetByProductID takes no organization, so this check is what keeps another organization's
    // variants out of the list. It also makes a missing product an error, while a product without
    // variants gives an empty vector.
    auto product = ownedProduct(ctx, product_id);
    if (!product) return fail(product.error().wrap("failed to get product variants"));
    auto variants = productVariantRepo_->GetByProductID(ctx, product_id);
    if (!variants) return fail(variants.error().wrap("failed to get product variants"));
    std::vector<models::ProductVariantResponse> out;
    out.reserve(variants->size());
    for (const auto& v : *variants) out.push_back(mappers::ProductVariantEntityToModel(v));
    return out;
}

Result<models::ProductVariantResponse> ProductVariantProcessorImpl::UpdateProductVariant(
    const appcontext::Context& ctx, const util::Uuid& id, const models::UpdateProductVariantRequest& req) {
    auto variant = ownedVariant(ctx, id);
    if (!variant) return fail(variant.error());
    // The check is skipped when the name stays the same, so resending the current name causes no
    // conflict. The variant's own id goes along with the lookup, where creation passes nullopt.
    if (req.name && *req.name != variant->name) {
        auto taken = productVariantRepo_->ExistsByName(ctx, variant->product_id, *req.name, id);
        if (!taken) return fail(taken.error().wrap("failed to check variant name uniqueness"));
        if (*taken) return fail(Error::conflict("variant with name '" + *req.name + "' already exists for this product"));
    }
    if (req.name) variant->name = *req.name;
    if (req.price_modifier) variant->price_modifier = *req.price_modifier;
    if (req.cost) variant->cost = *req.cost;
    // Metadata is merged key by key, not replaced. Stored {"a":1,"b":2} with a request of {"b":3}
    // becomes {"a":1,"b":3}; keys the request leaves out survive, and a key sent as null is stored
    // as null. Anything other than an object is ignored.
    if (req.metadata && req.metadata->is_object()) {
        // Stored metadata that is not an object, null for example, is reset first so that the keys
        // have somewhere to go.
        if (!variant->metadata.is_object()) variant->metadata = util::JsonMap::object();
        for (auto it = req.metadata->begin(); it != req.metadata->end(); ++it) variant->metadata[it.key()] = it.value();
    }
    if (auto st = productVariantRepo_->Update(ctx, *variant); !st) {
        return fail(st.error().wrap("failed to update product variant"));
    }
    return mappers::ProductVariantEntityToModel(*variant);
}

}  // namespace pos::processor
