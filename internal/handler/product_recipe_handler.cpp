#include "internal/handler/product_recipe_handler.hpp"

#include <optional>
#include <string>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/binding.hpp"
#include "internal/handler/request_reply.hpp"
#include "internal/util/uuid.hpp"

namespace pos::handler {

namespace {

constexpr const char* kCreate = "ProductRecipeHandler::Create";
constexpr const char* kBulk = "ProductRecipeHandler::BulkCreate";
constexpr const char* kGet = "ProductRecipeHandler::GetByID";
constexpr const char* kUpdate = "ProductRecipeHandler::Update";
constexpr const char* kDelete = "ProductRecipeHandler::Delete";
constexpr const char* kByProduct = "ProductRecipeHandler::GetByProductID";
constexpr const char* kByIngredient = "ProductRecipeHandler::GetByIngredientID";

// The path parameter as a UUID, or nothing after logging "<method> -> <cause>"
// and answering 310 with the cause.
std::optional<util::Uuid> pathId(web::Context& c, const char* param, const char* method, const char* cause) {
    auto id = util::parse_uuid(c.param(param));
    if (!id) {
        LogHandlerError(c, Error::invalid("invalid UUID: " + c.param(param)), std::string(method) + " -> " + cause);
        ReplyRequestError(c, "310", cause, method);
    }
    return id;
}

// The body read into Shape, or nothing after answering 303 with the decoder's text.
template <class Shape>
std::optional<Shape> bindBody(web::Context& c, const char* method) {
    auto body = contract::DecodeBody(c);
    auto req = body ? Shape::FromJson(*body) : Result<Shape>(fail(body.error()));
    if (!req) {
        LogHandlerError(c, req.error(), std::string(method) + " -> request binding failed");
        ReplyRequestError(c, "303", req.error().text(), method);
        return std::nullopt;
    }
    return std::move(*req);
}

util::Json listJson(const std::vector<contract::ProductRecipeResponse>& lines) {
    util::Json list = util::Json::array();
    for (const auto& l : lines) list.push_back(l.to_json());
    return list;
}

// A service failure: logged with msg, answered "900" with the service's text.
void replyFailure(web::Context& c, const Error& err, const char* method, const char* msg) {
    LogHandlerError(c, err, std::string(method) + " -> " + msg);
    ReplyRequestError(c, "900", err.text(), method);
}

}  // namespace

void ProductRecipeHandler::Create(web::Context& c) {
    auto info = appcontext::FromGinContext(c);
    auto req = bindBody<contract::CreateProductRecipeRequest>(c, kCreate);
    if (!req) return;
    auto line = productRecipeService_->Create(c.app_context(), info.OrganizationID, *req);
    if (!line) return replyFailure(c, line.error(), kCreate, "Failed to create product recipe");
    util::HandleResponse(c, util::BuildSuccessResponse(line->to_json()), kCreate);
}

void ProductRecipeHandler::BulkCreate(web::Context& c) {
    auto info = appcontext::FromGinContext(c);
    auto req = bindBody<contract::BulkCreateProductRecipeRequest>(c, kBulk);
    if (!req) return;
    auto lines = productRecipeService_->BulkCreate(c.app_context(), info.OrganizationID, *req);
    if (!lines) return replyFailure(c, lines.error(), kBulk, "Failed to bulk create product recipes");
    util::WriteResponse(c, util::BuildSuccessResponse(listJson(*lines)), 201, kBulk);
}

void ProductRecipeHandler::GetByID(web::Context& c) {
    auto info = appcontext::FromGinContext(c);
    auto id = pathId(c, "id", kGet, "Invalid recipe ID");
    if (!id) return;
    auto line = productRecipeService_->GetByID(c.app_context(), *id, info.OrganizationID);
    if (!line) {
        LogHandlerError(c, line.error(), "ProductRecipeHandler::GetByID -> Failed to get product recipe");
        return ReplyRequestError(c, "404", "Product recipe not found", kGet);
    }
    util::HandleResponse(c, util::BuildSuccessResponse(line->to_json()), kGet);
}

void ProductRecipeHandler::Update(web::Context& c) {
    auto info = appcontext::FromGinContext(c);
    auto id = pathId(c, "id", kUpdate, "Invalid recipe ID");
    if (!id) return;
    auto req = bindBody<contract::UpdateProductRecipeRequest>(c, kUpdate);
    if (!req) return;
    auto line = productRecipeService_->Update(c.app_context(), *id, info.OrganizationID, *req);
    if (!line) return replyFailure(c, line.error(), kUpdate, "Failed to update product recipe");
    util::HandleResponse(c, util::BuildSuccessResponse(line->to_json()), kUpdate);
}

void ProductRecipeHandler::Delete(web::Context& c) {
    auto info = appcontext::FromGinContext(c);
    auto id = pathId(c, "id", kDelete, "Invalid recipe ID");
    if (!id) return;
    if (auto st = productRecipeService_->Delete(c.app_context(), *id, info.OrganizationID); !st) {
        return replyFailure(c, st.error(), kDelete, "Failed to delete product recipe");
    }
    util::Json data = util::Json::object();
    data["message"] = "Product recipe deleted successfully";
    util::HandleResponse(c, util::BuildSuccessResponse(std::move(data)), kDelete);
}

void ProductRecipeHandler::GetByProductID(web::Context& c) {
    auto info = appcontext::FromGinContext(c);
    auto product_id = pathId(c, "product_id", kByProduct, "Invalid product ID");
    if (!product_id) return;
    contract::GetProductRecipeByProductIDRequest req;
    req.product_id = *product_id;
    if (auto v = c.query("variant_id"); v && !v->empty()) {
        auto variant = util::parse_uuid(*v);
        if (!variant) {
            LogHandlerError(c, Error::invalid("invalid UUID: " + *v), "ProductRecipeHandler::GetByProductID -> Invalid variant ID");
            return ReplyRequestError(c, "310", "Invalid variant ID", kByProduct);
        }
        req.variant_id = *variant;
    }
    auto lines = productRecipeService_->GetByProductID(c.app_context(), req, info.OrganizationID);
    if (!lines) return replyFailure(c, lines.error(), kByProduct, "Failed to get product recipes");
    util::HandleResponse(c, util::BuildSuccessResponse(listJson(*lines)), kByProduct);
}

void ProductRecipeHandler::GetByIngredientID(web::Context& c) {
    auto info = appcontext::FromGinContext(c);
    auto ingredient_id = pathId(c, "ingredient_id", kByIngredient, "Invalid ingredient ID");
    if (!ingredient_id) return;
    auto lines = productRecipeService_->GetByIngredientID(c.app_context(), *ingredient_id, info.OrganizationID);
    if (!lines) return replyFailure(c, lines.error(), kByIngredient, "Failed to get product recipes");
    util::HandleResponse(c, util::BuildSuccessResponse(listJson(*lines)), kByIngredient);
}

}  // namespace pos::handler
