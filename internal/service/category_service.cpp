/*
 * Forwards each category operation to the processor and turns the outcome into a response
 * envelope. Every method follows the same path: convert the request if it has a body, call the
 * processor, then hand the result, the entity name and a success formatter to
 * util::ServiceEnvelope. The methods do not test for failure themselves, since the whole result
 * goes into that helper.
 */
#include "internal/service/category_service.hpp"

#include "internal/transformer/category_transformer.hpp"

namespace pos::service {

namespace {

constexpr const char* kEntity = "category_service";

// Passed by name as the success formatter wherever a single category is answered, which keeps the
// create, get and update bodies in one shape.
util::Json category_data(const models::CategoryResponse& c) {
    return transformer::CategoryResponseToContract(c).to_json();
}

}  // namespace

util::Response CategoryServiceImpl::CreateCategory(const appcontext::Context& ctx,
                                                   const contract::CreateCategoryRequest& req) {
    return util::ServiceEnvelope(
        categoryProcessor_->CreateCategory(ctx, transformer::CreateCategoryRequestToModel(req)), kEntity, category_data);
}

util::Response CategoryServiceImpl::DeleteCategory(const appcontext::Context& ctx, const util::Uuid& id) {
    return util::ServiceEnvelope(categoryProcessor_->DeleteCategory(ctx, id), kEntity,
                                 util::MessageData("Category deleted successfully"));
}

util::Response CategoryServiceImpl::GetCategoryByID(const appcontext::Context& ctx, const util::Uuid& id) {
    return util::ServiceEnvelope(categoryProcessor_->GetCategoryByID(ctx, id), kEntity, category_data);
}

util::Response CategoryServiceImpl::ListCategories(const appcontext::Context& ctx,
                                                   const contract::ListCategoriesRequest& req) {
    // Starts empty and gains a key only for a non-empty field. With search "tea" and no
    // business_type, the processor receives just search = "tea", not an empty business_type to
    // match against.
    repository::Filters filters;
    if (!req.business_type.empty()) filters["business_type"] = req.business_type;
    if (!req.search.empty()) filters["search"] = req.search;
    // The formatter captures req by reference, so it has to run before this method returns.
    return util::ServiceEnvelope(
        categoryProcessor_->ListCategories(ctx, filters, req.page, req.limit), kEntity,
        [&](const processor::CategoryPage& page) {
            // Page and limit are echoed from the request, while the total comes from the
            // processor.
            return contract::ListCategoriesResponse{
                contract::MakePagedList(transformer::CategoryResponsesToContract(page.categories), req.page,
                                        req.limit, page.total)}
                .to_json();
        });
}

util::Response CategoryServiceImpl::UpdateCategory(const appcontext::Context& ctx, const util::Uuid& id,
                                                   const contract::UpdateCategoryRequest& req) {
    return util::ServiceEnvelope(
        categoryProcessor_->UpdateCategory(ctx, id, transformer::UpdateCategoryRequestToModel(req)), kEntity,
        category_data);
}

}  // namespace pos::service
