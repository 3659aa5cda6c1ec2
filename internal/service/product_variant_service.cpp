/*
 * Turns variant operations into reply envelopes. Each method calls the processor's method of the
 * same name and hands the result to util::ServiceEnvelope, together with the entity name and what
 * to put in the reply on success. Nothing is checked or logged here, so the rules on variants have
 * to be kept by the processor.
 */
#include "internal/service/product_variant_service.hpp"

#include "internal/mappers/product_mapper.hpp"

namespace pos::service {

namespace {

constexpr const char* kEntity = "product_variant_service";

// Goes through the contract type rather than writing the model out directly, so a new model field
// reaches callers only once the contract carries it. Single and list replies share this function
// and so keep the same shape.
util::Json variant_json(const models::ProductVariantResponse& v) { return mappers::ProductVariantToContract(v).to_json(); }

}  // namespace

util::Response ProductVariantServiceImpl::CreateProductVariant(const appcontext::Context& ctx,
                                                               const models::CreateProductVariantRequest& req) {
    return util::ServiceEnvelope(productVariantProcessor_->CreateProductVariant(ctx, req), kEntity, variant_json);
}

// There is no variant to show after a delete, so a fixed message takes the place of the converter.
util::Response ProductVariantServiceImpl::DeleteProductVariant(const appcontext::Context& ctx, const util::Uuid& id) {
    return util::ServiceEnvelope(productVariantProcessor_->DeleteProductVariant(ctx, id), kEntity,
                                 util::MessageData("Product variant deleted successfully"));
}

util::Response ProductVariantServiceImpl::GetProductVariantByID(const appcontext::Context& ctx, const util::Uuid& id) {
    return util::ServiceEnvelope(productVariantProcessor_->GetProductVariantByID(ctx, id), kEntity, variant_json);
}

util::Response ProductVariantServiceImpl::GetProductVariantsByProductID(const appcontext::Context& ctx,
                                                                        const util::Uuid& product_id) {
    return util::ServiceEnvelope(productVariantProcessor_->GetProductVariantsByProductID(ctx, product_id), kEntity,
                                 [](const std::vector<models::ProductVariantResponse>& list) {
                                     // Created as an array before the loop, so a product without
                                     // variants still answers with an array, an empty one.
                                     util::Json data = util::Json::array();
                                     for (const auto& v : list) data.push_back(variant_json(v));
                                     return data;
                                 });
}

util::Response ProductVariantServiceImpl::UpdateProductVariant(const appcontext::Context& ctx, const util::Uuid& id,
                                                               const models::UpdateProductVariantRequest& req) {
    return util::ServiceEnvelope(productVariantProcessor_->UpdateProductVariant(ctx, id, req), kEntity, variant_json);
}

}  // namespace pos::service
