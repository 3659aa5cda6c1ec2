#pragma once
// The category rules: names unique within an organization, no deletion while
// products name the category, and every operation inside the caller's
// organization (CallerOrganizationID). Failures are wrapped with the texts
// clients read.

#include <cstdint>
#include <memory>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/models/category_model.hpp"
#include "internal/repository/category_repository.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::processor {

struct CategoryPage {
    std::vector<models::CategoryResponse> categories;
    std::int64_t total = 0;
};

class CategoryProcessor {
public:
    virtual ~CategoryProcessor() = default;
    virtual Result<models::CategoryResponse> CreateCategory(const appcontext::Context& ctx,
                                                            const models::CreateCategoryRequest& req) = 0;
    virtual Status DeleteCategory(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Result<models::CategoryResponse> GetCategoryByID(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // filters: "business_type" / "search" when given; the list is always of the
    // caller's organization. page and limit are checked by the caller.
    virtual Result<CategoryPage> ListCategories(const appcontext::Context& ctx, const repository::Filters& filters,
                                                std::int64_t page, std::int64_t limit) = 0;
    virtual Result<models::CategoryResponse> UpdateCategory(const appcontext::Context& ctx, const util::Uuid& id,
                                                            const models::UpdateCategoryRequest& req) = 0;
};

class CategoryProcessorImpl : public CategoryProcessor {
public:
    explicit CategoryProcessorImpl(std::shared_ptr<repository::CategoryRepository> categoryRepo)
        : categoryRepo_(std::move(categoryRepo)) {}

    Result<models::CategoryResponse> CreateCategory(const appcontext::Context& ctx,
                                                    const models::CreateCategoryRequest& req) override;
    Status DeleteCategory(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<models::CategoryResponse> GetCategoryByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<CategoryPage> ListCategories(const appcontext::Context& ctx, const repository::Filters& filters,
                                        std::int64_t page, std::int64_t limit) override;
    Result<models::CategoryResponse> UpdateCategory(const appcontext::Context& ctx, const util::Uuid& id,
                                                    const models::UpdateCategoryRequest& req) override;

private:
    // The category with this id in the caller's organization.
    Result<entities::Category> callersCategory(const appcontext::Context& ctx, const util::Uuid& id);

    std::shared_ptr<repository::CategoryRepository> categoryRepo_;
};

}  // namespace pos::processor
