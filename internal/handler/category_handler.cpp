/*
 * Checks category requests and passes them to the category service. Each handler reads the id,
 * then the body or query, then runs the validator where there is one, and returns at the first
 * failure because the helper has already answered. The service's envelope is written for success
 * and failure alike, so no error is translated here.
 */
#include "internal/handler/category_handler.hpp"

#include "internal/handler/handler_helpers.hpp"

namespace pos::handler {

namespace {

constexpr Route kCreate{"CategoryHandler::CreateCategory"};
constexpr Route kList{"CategoryHandler::ListCategories"};
constexpr Route kGet{"CategoryHandler::GetCategory"};
constexpr Route kUpdate{"CategoryHandler::UpdateCategory"};
constexpr Route kDelete{"CategoryHandler::DeleteCategory"};

constexpr const char* kInvalidID = "Invalid category ID";

}  // namespace

void CategoryHandler::CreateCategory(web::Context& c) {
    auto req = BindBody<contract::CreateCategoryRequest>(c, kCreate);
    // Failed checks are answered without a log line.
    if (!req || Refused(c, kCreate, categoryValidator_->ValidateCreateCategoryRequest(*req))) return;
    ReplyEnvelope(c, kCreate, categoryService_->CreateCategory(c.app_context(), *req),
                  "Failed to create category from service");
}

void CategoryHandler::ListCategories(web::Context& c) {
    contract::ListCategoriesRequest req;
    // A page or limit that is not a whole number is ignored.
    const auto paging = ReadPaging(c);
    // Paging is copied in before validation, so the validator sees the values that will be used,
    // fallbacks included.
    req.page = paging.page;
    req.limit = paging.limit;
    req.search = c.query_or("search", "");
    req.business_type = c.query_or("business_type", "");
    // Unlike the create and update checks, this one passes a text for the log.
    if (Refused(c, kList, categoryValidator_->ValidateListCategoriesRequest(req), "request validation failed")) return;
    ReplyEnvelope(c, kList, categoryService_->ListCategories(c.app_context(), req),
                  "Failed to list categories from service");
}

void CategoryHandler::GetCategory(web::Context& c) {
    auto id = ReadPathID(c, kGet, kInvalidID);
    if (!id) return;
    ReplyEnvelope(c, kGet, categoryService_->GetCategoryByID(c.app_context(), *id), "Failed to get category from service");
}

void CategoryHandler::UpdateCategory(web::Context& c) {
    // The id comes first: a bad id is answered without the body being bound.
    auto id = ReadPathID(c, kUpdate, kInvalidID);
    if (!id) return;
    auto req = BindBody<contract::UpdateCategoryRequest>(c, kUpdate, "Invalid request body");
    // *req is read only when binding gave a value; swapping the two tests would dereference an
    // empty one.
    if (!req || Refused(c, kUpdate, categoryValidator_->ValidateUpdateCategoryRequest(*req))) return;
    ReplyEnvelope(c, kUpdate, categoryService_->UpdateCategory(c.app_context(), *id, *req),
                  "Failed to update category from service");
}

void CategoryHandler::DeleteCategory(web::Context& c) {
    auto id = ReadPathID(c, kDelete, kInvalidID);
    if (!id) return;
    ReplyEnvelope(c, kDelete, categoryService_->DeleteCategory(c.app_context(), *id),
                  "Failed to delete category from service");
}

}  // namespace pos::handler
