#include "internal/handler/category_handler.hpp"

#include <string>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/binding.hpp"
#include "internal/handler/request_reply.hpp"
#include "internal/util/response.hpp"
#include "internal/util/shapes.hpp"

namespace pos::handler {

namespace {

constexpr const char* kCreate = "CategoryHandler::CreateCategory";
constexpr const char* kList = "CategoryHandler::ListCategories";
constexpr const char* kGet = "CategoryHandler::GetCategory";
constexpr const char* kUpdate = "CategoryHandler::UpdateCategory";
constexpr const char* kDelete = "CategoryHandler::DeleteCategory";

std::string step(const char* method, const char* what) { return std::string(method) + " -> " + what; }

// The path id, or a logged 400 "Invalid category ID" and no value.
std::optional<util::Uuid> category_id(web::Context& c, const char* method) {
    auto id = util::parse_uuid(c.param("id"));
    if (!id) {
        LogHandlerError(c, Error::invalid("invalid UUID: " + c.param("id")), step(method, "Invalid category ID"));
        ReplyRequestError(c, "310", "Invalid category ID", method);
    }
    return id;
}

void reply(web::Context& c, const util::Response& resp, const char* method, const char* failure_log) {
    LogEnvelopeError(c, resp, step(method, failure_log));
    util::HandleResponse(c, resp, method);
}

}  // namespace

void CategoryHandler::CreateCategory(web::Context& c) {
    const auto info = appcontext::FromGinContext(c);
    auto body = contract::DecodeBody(c);
    auto req = body ? contract::CreateCategoryRequest::FromJson(*body)
                    : Result<contract::CreateCategoryRequest>(fail(body.error()));
    if (!req) {
        LogHandlerError(c, req.error(), step(kCreate, "request binding failed"));
        return ReplyRequestError(c, "303", req.error().text(), kCreate);
    }
    // Failed checks are answered without a log line.
    if (auto bad = categoryValidator_->ValidateCreateCategoryRequest(*req)) {
        return ReplyRequestError(c, bad->code, bad->message, kCreate);
    }
    reply(c, categoryService_->CreateCategory(c.app_context(), info, *req), kCreate,
          "Failed to create category from service");
}

void CategoryHandler::ListCategories(web::Context& c) {
    const auto info = appcontext::FromGinContext(c);
    contract::ListCategoriesRequest req;
    // A page or limit that is not a whole number is ignored.
    req.page = QueryInt(c, "page", 1);
    req.limit = QueryInt(c, "limit", 10);
    req.search = c.query_or("search", "");
    req.business_type = c.query_or("business_type", "");
    req.organization_id = info.OrganizationID;
    if (auto bad = categoryValidator_->ValidateListCategoriesRequest(req)) {
        LogHandlerError(c, Error::invalid(bad->message), step(kList, "request validation failed"));
        return ReplyRequestError(c, bad->code, bad->message, kList);
    }
    reply(c, categoryService_->ListCategories(c.app_context(), req), kList, "Failed to list categories from service");
}

void CategoryHandler::GetCategory(web::Context& c) {
    auto id = category_id(c, kGet);
    if (!id) return;
    reply(c, categoryService_->GetCategoryByID(c.app_context(), *id), kGet, "Failed to get category from service");
}

void CategoryHandler::UpdateCategory(web::Context& c) {
    auto id = category_id(c, kUpdate);
    if (!id) return;
    auto body = contract::DecodeBody(c);
    auto req = body ? contract::UpdateCategoryRequest::FromJson(*body)
                    : Result<contract::UpdateCategoryRequest>(fail(body.error()));
    if (!req) {
        LogHandlerError(c, req.error(), step(kUpdate, "request binding failed"));
        return ReplyRequestError(c, "303", "Invalid request body", kUpdate);
    }
    if (auto bad = categoryValidator_->ValidateUpdateCategoryRequest(*req)) {
        return ReplyRequestError(c, bad->code, bad->message, kUpdate);
    }
    reply(c, categoryService_->UpdateCategory(c.app_context(), *id, *req), kUpdate,
          "Failed to update category from service");
}

void CategoryHandler::DeleteCategory(web::Context& c) {
    auto id = category_id(c, kDelete);
    if (!id) return;
    reply(c, categoryService_->DeleteCategory(c.app_context(), *id), kDelete, "Failed to delete category from service");
}

}  // namespace pos::handler
