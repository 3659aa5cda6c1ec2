#include "internal/service/category_service.hpp"

#include "internal/mappers/category_mapper.hpp"
#include "internal/util/shapes.hpp"

namespace pos::service {

namespace {

util::Response failed(const Error& err) {
    return util::BuildErrorResponse({util::NewResponseError("900", "category_service", err.text())});
}

util::Response category_reply(const models::CategoryResponse& c) {
    return util::BuildSuccessResponse(mappers::CategoryResponseToContract(c).to_json());
}

}  // namespace

util::Response CategoryServiceImpl::CreateCategory(const appcontext::Context& ctx, const appcontext::ContextInfo& info,
                                                   const contract::CreateCategoryRequest& req) {
    models::CreateCategoryRequest m;
    m.organization_id = info.OrganizationID;
    m.name = req.name;
    m.description = req.description;
    auto c = categoryProcessor_->CreateCategory(ctx, m);
    if (!c) return failed(c.error());
    return category_reply(*c);
}

util::Response CategoryServiceImpl::DeleteCategory(const appcontext::Context& ctx, const util::Uuid& id) {
    if (auto st = categoryProcessor_->DeleteCategory(ctx, id); !st) return failed(st.error());
    util::Json data = util::Json::object();
    data["message"] = "Category deleted successfully";
    return util::BuildSuccessResponse(std::move(data));
}

util::Response CategoryServiceImpl::GetCategoryByID(const appcontext::Context& ctx, const util::Uuid& id) {
    auto c = categoryProcessor_->GetCategoryByID(ctx, id);
    if (!c) return failed(c.error());
    return category_reply(*c);
}

util::Response CategoryServiceImpl::ListCategories(const appcontext::Context& ctx,
                                                   const contract::ListCategoriesRequest& req) {
    repository::Filters filters = {{"organization_id", util::to_string(req.organization_id)}};
    if (!req.business_type.empty()) filters["business_type"] = req.business_type;
    if (!req.search.empty()) filters["search"] = req.search;
    auto page = categoryProcessor_->ListCategories(ctx, filters, req.page, req.limit);
    if (!page) return failed(page.error());
    contract::ListCategoriesResponse reply;
    reply.categories = mappers::CategoryResponsesToContract(page->categories);
    reply.total_count = page->total;
    reply.page = req.page;
    reply.limit = req.limit;
    reply.total_pages = util::total_pages(page->total, req.limit);
    return util::BuildSuccessResponse(reply.to_json());
}

util::Response CategoryServiceImpl::UpdateCategory(const appcontext::Context& ctx, const util::Uuid& id,
                                                   const contract::UpdateCategoryRequest& req) {
    models::UpdateCategoryRequest m;
    m.name = req.name;
    m.description = req.description;
    auto c = categoryProcessor_->UpdateCategory(ctx, id, m);
    if (!c) return failed(c.error());
    return category_reply(*c);
}

}  // namespace pos::service
