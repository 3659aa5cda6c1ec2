/*
 * Creates, lists, reads, changes and deletes products, with one service call per request. Bodies
 * and list filters go through the validator first, while reading and deleting need only a path id
 * that parses. Refusals return early, and ReplyEnvelope writes whatever the service returns.
 */
#include "internal/handler/product_handler.hpp"

#include "internal/appcontext/appcontext.hpp"
#include "internal/handler/handler_helpers.hpp"
#include "internal/util/shapes.hpp"

namespace pos::handler {

namespace {

constexpr Route kCreate{"ProductHandler::CreateProduct"};
constexpr Route kList{"ProductHandler::ListProducts"};
constexpr Route kGet{"ProductHandler::GetProduct"};
constexpr Route kUpdate{"ProductHandler::UpdateProduct"};
constexpr Route kDelete{"ProductHandler::DeleteProduct"};

constexpr const char* kInvalidID = "Invalid product ID";

}  // namespace

void ProductHandler::CreateProduct(web::Context& c) {
    auto req = BindBody<contract::CreateProductRequest>(c, kCreate);
    // Evaluation stops at an empty req, so the validator sees only a body that was bound.
    if (!req || Refused(c, kCreate, productValidator_->ValidateCreateProductRequest(*req))) return;
    ReplyEnvelope(c, kCreate, productService_->CreateProduct(c.app_context(), *req),
                  "Failed to create product from service");
}

// Gathers the optional filters one by one. Those tested with an if are assigned only when present,
// so an absent one keeps the default of the request type.
void ProductHandler::ListProducts(web::Context& c) {
    contract::ListProductsRequest req;
    const auto paging = ReadPaging(c);
    req.page = paging.page;
    req.limit = paging.limit;
    req.search = c.query_or("search", "");
    req.business_type = c.query_or("business_type", "");
    // A category id that does not parse is ignored.
    if (auto v = c.query("category_id")) {
        // With category_id=abc the field keeps its default and the listing goes on without that
        // filter, rather than being refused as a bad path id would be.
        if (auto id = util::parse_uuid(*v)) req.category_id = *id;
    }
    if (auto v = c.query("is_active")) req.is_active = util::parse_bool(*v);
    // The two price bounds are read independently and not compared here, so a rule relating them
    // belongs in the validator called below.
    if (auto v = c.query("min_price")) req.min_price = util::parse_float(*v);
    if (auto v = c.query("max_price")) req.max_price = util::parse_float(*v);
    if (Refused(c, kList, productValidator_->ValidateListProductsRequest(req), "request validation failed")) return;
    ReplyEnvelope(c, kList, productService_->ListProducts(c.app_context(), req), "Failed to list products from service");
}

void ProductHandler::GetProduct(web::Context& c) {
    auto id = ReadPathID(c, kGet, kInvalidID);
    if (!id) return;
    ReplyEnvelope(c, kGet, productService_->GetProductByID(c.app_context(), *id), "Failed to get product from service");
}

// The path id is read before the body, so a bad id ends the request without the body being bound
// or validated.
void ProductHandler::UpdateProduct(web::Context& c) {
    auto id = ReadPathID(c, kUpdate, kInvalidID);
    if (!id) return;
    auto req = BindBody<contract::UpdateProductRequest>(c, kUpdate, "Invalid request body");
    if (!req || Refused(c, kUpdate, productValidator_->ValidateUpdateProductRequest(*req))) return;
    ReplyEnvelope(c, kUpdate, productService_->UpdateProduct(c.app_context(), *id, *req),
                  "Failed to update product from service");
}

// Unlike the payment method deletion, the service's own envelope is the reply, so no success
// message is set here.
void ProductHandler::DeleteProduct(web::Context& c) {
    auto id = ReadPathID(c, kDelete, kInvalidID);
    if (!id) return;
    ReplyEnvelope(c, kDelete, productService_->DeleteProduct(c.app_context(), *id),
                  "Failed to delete product from service");
}

}  // namespace pos::handler
