#include "internal/service/product_variant_service.hpp"

#include "internal/mappers/product_mapper.hpp"

namespace pos::service {

namespace {

util::Response failed(const Error& err) {
    return util::BuildErrorResponse({util::NewResponseError("900", "product_variant_service", err.text())});
}

util::Json variant_json(const models::ProductVariantResponse& v) { return mappers::ProductVariantToContract(v).to_json(); }

}  // namespace

util::Response ProductVariantServiceImpl::CreateProductVariant(const appcontext::Context& ctx,
                                                               const models::CreateProductVariantRequest& req) {
    auto v = processor_->CreateProductVariant(ctx, req);
    if (!v) return failed(v.error());
    return util::BuildSuccessResponse(variant_json(*v));
}

util::Response ProductVariantServiceImpl::DeleteProductVariant(const appcontext::Context& ctx, const util::Uuid& id) {
    if (auto st = processor_->DeleteProductVariant(ctx, id); !st) return failed(st.error());
    util::Json data = util::Json::object();
    data["message"] = "Product variant deleted successfully";
    return util::BuildSuccessResponse(std::move(data));
}

util::Response ProductVariantServiceImpl::GetProductVariantByID(const appcontext::Context& ctx, const util::Uuid& id) {
    auto v = processor_->GetProductVariantByID(ctx, id);
    if (!v) return failed(v.error());
    return util::BuildSuccessResponse(variant_json(*v));
}

util::Response ProductVariantServiceImpl::GetProductVariantsByProductID(const appcontext::Context& ctx,
                                                                        const util::Uuid& product_id) {
    auto list = processor_->GetProductVariantsByProductID(ctx, product_id);
    if (!list) return failed(list.error());
    util::Json data = util::Json::array();
    for (const auto& v : *list) data.push_back(variant_json(v));
    return util::BuildSuccessResponse(std::move(data));
}

util::Response ProductVariantServiceImpl::UpdateProductVariant(const appcontext::Context& ctx, const util::Uuid& id,
                                                               const models::UpdateProductVariantRequest& req) {
    auto v = processor_->UpdateProductVariant(ctx, id, req);
    if (!v) return failed(v.error());
    return util::BuildSuccessResponse(variant_json(*v));
}

}  // namespace pos::service
