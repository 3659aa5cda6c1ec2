/*
 * Carries out the category operations by checking a request against the category repository,
 * writing through it and mapping the entity to a response. The organization comes from the request
 * context, so a request cannot choose another one. Work on a single stored category starts in
 * callersCategory, and the steps after it use the organization id of the row it returned. Each
 * operation stops at its first failure, so a refused check comes back before anything is written.
 */
#include "internal/processor/category_processor.hpp"

#include "internal/mappers/category_mapper.hpp"

namespace pos::processor {

namespace {

// Shared by create and update so that both refuse a duplicate with the same conflict text.
Error name_taken(const std::string& name) {
    return Error::conflict("category with name '" + name + "' already exists for this organization");
}

}  // namespace

Result<entities::Category> CategoryProcessorImpl::callersCategory(const appcontext::Context& ctx,
                                                                  const util::Uuid& id) {
    // Another organization's category reads exactly as a missing one.
    auto category = categoryRepo_->GetByID(ctx, id, appcontext::CallerOrganizationID(ctx));
    if (!category) return fail(category.error().wrap("category not found"));
    return category;
}

Result<models::CategoryResponse> CategoryProcessorImpl::CreateCategory(const appcontext::Context& ctx,
                                                                       const models::CreateCategoryRequest& req) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    // No id is passed because the new category has no row yet; UpdateCategory passes its own id
    // here.
    auto exists = categoryRepo_->ExistsByName(ctx, organization_id, req.name, std::nullopt);
    // The result has two layers: an empty one means the lookup itself failed, while a true value
    // inside means the name is in use.
    if (!exists) return fail(exists.error().wrap("failed to check category name uniqueness"));
    if (*exists) return fail(name_taken(req.name));

    entities::Category c;
    c.organization_id = organization_id;
    c.name = req.name;
    c.description = req.description;
    c.business_type = "restaurant";
    // Metadata starts as an object because the values below are stored by key. Without an image
    // the image_url key is absent rather than null, so a sort order of 3 alone gives
    // {"sort_order": 3}.
    c.metadata = entities::Metadata::object();
    if (req.image_url) c.metadata["image_url"] = *req.image_url;
    c.metadata["sort_order"] = req.sort_order;
    if (auto st = categoryRepo_->Create(ctx, c); !st) return fail(st.error().wrap("failed to create category"));
    return mappers::CategoryEntityToResponse(c);
}

Status CategoryProcessorImpl::DeleteCategory(const appcontext::Context& ctx, const util::Uuid& id) {
    auto c = callersCategory(ctx, id);
    if (!c) return fail(c.error());
    // The products are read before the delete so that the refusal can state their number: three
    // product ids give "it has 3 products associated with it".
    auto with_products = categoryRepo_->GetWithProducts(ctx, id, c->organization_id);
    if (!with_products) return fail(with_products.error().wrap("failed to check category products"));
    if (!with_products->product_ids.empty()) {
        return fail(Error::conflict("cannot delete category: it has " +
                                    std::to_string(with_products->product_ids.size()) +
                                    " products associated with it"));
    }
    if (auto st = categoryRepo_->Delete(ctx, id, c->organization_id); !st) return fail(st.error().wrap("failed to delete category"));
    return ok();
}

Result<models::CategoryResponse> CategoryProcessorImpl::GetCategoryByID(const appcontext::Context& ctx,
                                                                        const util::Uuid& id) {
    auto c = callersCategory(ctx, id);
    if (!c) return fail(c.error());
    return mappers::CategoryEntityToResponse(*c);
}

Result<CategoryPage> CategoryProcessorImpl::ListCategories(const appcontext::Context& ctx,
                                                           const repository::Filters& filters, std::int64_t page,
                                                           std::int64_t limit) {
    // The filters arrive const, so a copy is scoped. Assigning the key last overwrites any
    // organization_id already among them.
    auto scoped = filters;
    scoped["organization_id"] = util::to_string(appcontext::CallerOrganizationID(ctx));
    auto rows = categoryRepo_->List(ctx, scoped, repository::PageRequest{page, limit});
    if (!rows) return fail(rows.error().wrap("failed to list categories"));
    CategoryPage out;
    out.total = rows->total;
    out.categories.reserve(rows->rows.size());
    for (const auto& c : rows->rows) out.categories.push_back(mappers::CategoryEntityToResponse(c));
    return out;
}

Result<models::CategoryResponse> CategoryProcessorImpl::UpdateCategory(const appcontext::Context& ctx,
                                                                       const util::Uuid& id,
                                                                       const models::UpdateCategoryRequest& req) {
    auto c = callersCategory(ctx, id);
    if (!c) return fail(c.error());
    // Sending the present name again skips the lookup. A changed name is checked with the
    // category's own id passed along.
    if (req.name && *req.name != c->name) {
        auto exists = categoryRepo_->ExistsByName(ctx, c->organization_id, *req.name, c->id);
        if (!exists) return fail(exists.error().wrap("failed to check category name uniqueness"));
        if (*exists) return fail(name_taken(*req.name));
    }
    if (req.name) c->name = *req.name;
    if (req.description) c->description = *req.description;
    // Stored metadata that is not an object is replaced by an empty one before the keyed writes.
    // When it is an object, keys not named in the request survive.
    if (!c->metadata.is_object()) c->metadata = entities::Metadata::object();
    if (req.image_url) c->metadata["image_url"] = *req.image_url;
    if (req.sort_order) c->metadata["sort_order"] = *req.sort_order;
    if (auto st = categoryRepo_->Update(ctx, *c); !st) return fail(st.error().wrap("failed to update category"));
    return mappers::CategoryEntityToResponse(*c);
}

}  // namespace pos::processor
