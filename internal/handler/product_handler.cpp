#include "internal/handler/product_handler.hpp"

#include <optional>
#include <string>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/binding.hpp"
#include "internal/handler/request_reply.hpp"
#include "internal/util/shapes.hpp"
#include "internal/util/uuid.hpp"

namespace pos::handler {

namespace {

constexpr const char* kCreate = "ProductHandler::CreateProduct";
constexpr const char* kList = "ProductHandler::ListProducts";
constexpr const char* kGet = "ProductHandler::GetProduct";
constexpr const char* kUpdate = "ProductHandler::UpdateProduct";
constexpr const char* kDelete = "ProductHandler::DeleteProduct";

// The path id, or nothing after answering 310 "Invalid product ID".
std::optional<util::Uuid> productId(web::Context& c, const char* method) {
    auto id = util::parse_uuid(c.param("id"));
    if (!id) {
        LogHandlerError(c, Error::invalid("invalid UUID: " + c.param("id")), std::string(method) + " -> Invalid product ID");
        ReplyRequestError(c, "310", "Invalid product ID", method);
    }
    return id;
}

}  // namespace

void ProductHandler::CreateProduct(web::Context& c) {
    auto info = appcontext::FromGinContext(c);
    auto body = contract::DecodeBody(c);
    auto req = body ? contract::CreateProductRequest::FromJson(*body) : Result<contract::CreateProductRequest>(fail(body.error()));
    if (!req) {
        LogHandlerError(c, req.error(), "ProductHandler::CreateProduct -> request binding failed");
        return ReplyRequestError(c, "303", req.error().text(), kCreate);
    }
    if (auto bad = productValidator_->ValidateCreateProductRequest(*req)) {
        return ReplyRequestError(c, bad->code, bad->message, kCreate);
    }
    auto resp = productService_->CreateProduct(c.app_context(), info, *req);
    LogEnvelopeError(c, resp, "ProductHandler::CreateProduct -> Failed to create product from service");
    util::HandleResponse(c, std::move(resp), kCreate);
}

void ProductHandler::ListProducts(web::Context& c) {
    auto info = appcontext::FromGinContext(c);
    contract::ListProductsRequest req;
    req.organization_id = info.OrganizationID;
    req.page = QueryInt(c, "page", 1);
    req.limit = QueryInt(c, "limit", 10);
    req.search = c.query_or("search", "");
    req.business_type = c.query_or("business_type", "");
    if (auto v = c.query("category_id")) {
        if (auto id = util::parse_uuid(*v)) req.category_id = *id;
    }
    if (auto v = c.query("is_active")) req.is_active = util::parse_bool(*v);
    if (auto v = c.query("min_price")) req.min_price = util::parse_float(*v);
    if (auto v = c.query("max_price")) req.max_price = util::parse_float(*v);

    if (auto bad = productValidator_->ValidateListProductsRequest(req)) {
        LogHandlerError(c, Error::invalid(bad->message), "ProductHandler::ListProducts -> request validation failed");
        return ReplyRequestError(c, bad->code, bad->message, kList);
    }
    auto resp = productService_->ListProducts(c.app_context(), req);
    LogEnvelopeError(c, resp, "ProductHandler::ListProducts -> Failed to list products from service");
    util::HandleResponse(c, std::move(resp), kList);
}

void ProductHandler::GetProduct(web::Context& c) {
    auto id = productId(c, kGet);
    if (!id) return;
    auto resp = productService_->GetProductByID(c.app_context(), *id);
    LogEnvelopeError(c, resp, "ProductHandler::GetProduct -> Failed to get product from service");
    util::HandleResponse(c, std::move(resp), kGet);
}

void ProductHandler::UpdateProduct(web::Context& c) {
    auto id = productId(c, kUpdate);
    if (!id) return;
    auto body = contract::DecodeBody(c);
    auto req = body ? contract::UpdateProductRequest::FromJson(*body) : Result<contract::UpdateProductRequest>(fail(body.error()));
    if (!req) {
        LogHandlerError(c, req.error(), "ProductHandler::UpdateProduct -> request binding failed");
        return ReplyRequestError(c, "303", "Invalid request body", kUpdate);
    }
    if (auto bad = productValidator_->ValidateUpdateProductRequest(*req)) {
        return ReplyRequestError(c, bad->code, bad->message, kUpdate);
    }
    auto resp = productService_->UpdateProduct(c.app_context(), *id, *req);
    LogEnvelopeError(c, resp, "ProductHandler::UpdateProduct -> Failed to update product from service");
    util::HandleResponse(c, std::move(resp), kUpdate);
}

void ProductHandler::DeleteProduct(web::Context& c) {
    auto id = productId(c, kDelete);
    if (!id) return;
    auto resp = productService_->DeleteProduct(c.app_context(), *id);
    LogEnvelopeError(c, resp, "ProductHandler::DeleteProduct -> Failed to delete product from service");
    util::HandleResponse(c, std::move(resp), kDelete);
}

}  // namespace pos::handler
