#include "internal/service/product_service.hpp"

#include <charconv>

#include "internal/mappers/product_mapper.hpp"
#include "internal/util/shapes.hpp"

namespace pos::service {

namespace {

util::Response failed(const Error& err) {
    return util::BuildErrorResponse({util::NewResponseError("900", "product_service", err.text())});
}

util::Response product_reply(const models::ProductResponse& p) {
    return util::BuildSuccessResponse(mappers::ProductResponseToContract(p).to_json());
}

// The shortest text that reads back as the same number.
std::string number_text(double v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

}  // namespace

util::Response ProductServiceImpl::CreateProduct(const appcontext::Context& ctx, const appcontext::ContextInfo& info,
                                                 const contract::CreateProductRequest& req) {
    auto product = productProcessor_->CreateProduct(ctx, mappers::CreateProductRequestToModel(req, info.OrganizationID));
    if (!product) return failed(product.error());
    return product_reply(*product);
}

util::Response ProductServiceImpl::DeleteProduct(const appcontext::Context& ctx, const util::Uuid& id) {
    if (auto st = productProcessor_->DeleteProduct(ctx, id); !st) return failed(st.error());
    util::Json data = util::Json::object();
    data["message"] = "Product deleted successfully";
    return util::BuildSuccessResponse(std::move(data));
}

util::Response ProductServiceImpl::GetProductByID(const appcontext::Context& ctx, const util::Uuid& id) {
    auto product = productProcessor_->GetProductByID(ctx, id);
    if (!product) return failed(product.error());
    return product_reply(*product);
}

util::Response ProductServiceImpl::ListProducts(const appcontext::Context& ctx,
                                                const contract::ListProductsRequest& req) {
    repository::Filters filters;
    filters["organization_id"] = util::to_string(req.organization_id);
    if (req.category_id) filters["category_id"] = util::to_string(*req.category_id);
    if (!req.business_type.empty()) filters["business_type"] = req.business_type;
    if (req.is_active) filters["is_active"] = *req.is_active ? "true" : "false";
    if (!req.search.empty()) filters["search"] = req.search;
    if (req.min_price) filters["price_min"] = number_text(*req.min_price);
    if (req.max_price) filters["price_max"] = number_text(*req.max_price);

    auto list = productProcessor_->ListProducts(ctx, filters, req.page, req.limit);
    if (!list) return failed(list.error());
    contract::ListProductsResponse reply;
    reply.products.reserve(list->products.size());
    for (auto& p : list->products) reply.products.push_back(mappers::ProductResponseToContract(std::move(p)));
    reply.total_count = list->total;
    reply.page = req.page;
    reply.limit = req.limit;
    reply.total_pages = util::total_pages(list->total, req.limit);
    return util::BuildSuccessResponse(reply.to_json());
}

util::Response ProductServiceImpl::UpdateProduct(const appcontext::Context& ctx, const util::Uuid& id,
                                                 const contract::UpdateProductRequest& req) {
    auto product = productProcessor_->UpdateProduct(ctx, id, mappers::UpdateProductRequestToModel(req));
    if (!product) return failed(product.error());
    return product_reply(*product);
}

}  // namespace pos::service
