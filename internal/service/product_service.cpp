/*
 * Carries out the product operations through the processor and answers each with a util::Response
 * built by util::ServiceEnvelope. Create and update map the request to a model first, and a single
 * product is rendered by one shared converter. Listing does the most work here: it turns the
 * optional criteria into a map of text filters, then converts the rows and adds the paging data.
 */
#include "internal/service/product_service.hpp"

#include <charconv>

#include "internal/mappers/product_mapper.hpp"
#include "internal/util/shapes.hpp"

namespace pos::service {

namespace {

constexpr const char* kEntity = "product_service";

util::Json product_data(const models::ProductResponse& p) { return mappers::ProductResponseToContract(p).to_json(); }

// The shortest text that reads back as the same number.
std::string number_text(double v) {
    // Ample room: the shortest form of a double takes at most 24 characters, so the conversion
    // cannot run out of space.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating null, so the end pointer sets the length. 12.5 gives "12.5",
    // but 100000 gives "1e+05", so whoever parses these filters must accept exponents.
    return std::string(buf, res.ptr);
}

}  // namespace

util::Response ProductServiceImpl::CreateProduct(const appcontext::Context& ctx,
                                                 const contract::CreateProductRequest& req) {
    const auto model = mappers::CreateProductRequestToModel(req);
    return util::ServiceEnvelope(productProcessor_->CreateProduct(ctx, model), kEntity, product_data);
}

util::Response ProductServiceImpl::DeleteProduct(const appcontext::Context& ctx, const util::Uuid& id) {
    return util::ServiceEnvelope(productProcessor_->DeleteProduct(ctx, id), kEntity,
                                 util::MessageData("Product deleted successfully"));
}

util::Response ProductServiceImpl::GetProductByID(const appcontext::Context& ctx, const util::Uuid& id) {
    return util::ServiceEnvelope(productProcessor_->GetProductByID(ctx, id), kEntity, product_data);
}

util::Response ProductServiceImpl::ListProducts(const appcontext::Context& ctx,
                                                const contract::ListProductsRequest& req) {
    // Only criteria that were given get an entry; a missing key means no restriction was asked
    // for.
    repository::Filters filters;
    if (req.category_id) filters["category_id"] = util::to_string(*req.category_id);
    if (!req.business_type.empty()) filters["business_type"] = req.business_type;
    // Tests presence first, then the value: an explicit false still adds "false", while an unset
    // flag adds nothing.
    if (req.is_active) filters["is_active"] = *req.is_active ? "true" : "false";
    if (!req.search.empty()) filters["search"] = req.search;
    // The keys are price_min and price_max, although the request fields are min_price and
    // max_price.
    if (req.min_price) filters["price_min"] = number_text(*req.min_price);
    if (req.max_price) filters["price_max"] = number_text(*req.max_price);

    return util::ServiceEnvelope(productProcessor_->ListProducts(ctx, filters, req.page, req.limit), kEntity,
                                 [&](processor::ProductList&& list) {
                                     std::vector<contract::ProductResponse> items;
                                     items.reserve(list.products.size());
                                     for (auto& p : list.products) {
                                         // Moves each product out, which is fine because the list
                                         // is handed over as an rvalue and the rows are not read
                                         // again. list.total is untouched and still valid below.
                                         items.push_back(mappers::ProductResponseToContract(std::move(p)));
                                     }
                                     return contract::ListProductsResponse{
                                         contract::MakePagedList(std::move(items), req.page, req.limit, list.total)}
                                         .to_json();
                                 });
}

util::Response ProductServiceImpl::UpdateProduct(const appcontext::Context& ctx, const util::Uuid& id,
                                                 const contract::UpdateProductRequest& req) {
    return util::ServiceEnvelope(productProcessor_->UpdateProduct(ctx, id, mappers::UpdateProductRequestToModel(req)),
                                 kEntity, product_data);
}

}  // namespace pos::service
