/*
 * Splits the category operations into an abstract interface and an implementation that holds one
 * shared processor. Callers get a finished util::Response from each operation, deletion included,
 * so there is no Result or Status for them to unpack.
 */
#pragma once
// The category service: turns the route shapes into the domain requests (name
// and description) and the list filters, calls the category rules and answers
// every operation as an envelope (failures with code "900", entity
// "category_service").

#include <memory>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/category_contract.hpp"
#include "internal/processor/category_processor.hpp"
#include "internal/util/response.hpp"
#include "internal/util/uuid.hpp"

namespace pos::service {

// Code written against this interface needs no knowledge of the processor, and another
// implementation can stand in for CategoryServiceImpl.
class CategoryService {
public:
    // Virtual so that deleting an implementation through a CategoryService pointer also releases
    // its processor reference.
    virtual ~CategoryService() = default;
    virtual util::Response CreateCategory(const appcontext::Context& ctx, const contract::CreateCategoryRequest& req) = 0;
    virtual util::Response DeleteCategory(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual util::Response GetCategoryByID(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual util::Response ListCategories(const appcontext::Context& ctx, const contract::ListCategoriesRequest& req) = 0;
    virtual util::Response UpdateCategory(const appcontext::Context& ctx, const util::Uuid& id,
                                          const contract::UpdateCategoryRequest& req) = 0;
};

// Holds no per-request data: context, id and request arrive as arguments on each call, and the
// pointer below is its single member.
class CategoryServiceImpl : public CategoryService {
public:
    // Takes the pointer by value and moves it in. It must not be null, because every method
    // dereferences it without a test.
    explicit CategoryServiceImpl(std::shared_ptr<processor::CategoryProcessor> categoryProcessor)
        : categoryProcessor_(std::move(categoryProcessor)) {}

    util::Response CreateCategory(const appcontext::Context& ctx, const contract::CreateCategoryRequest& req) override;
    util::Response DeleteCategory(const appcontext::Context& ctx, const util::Uuid& id) override;
    util::Response GetCategoryByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    util::Response ListCategories(const appcontext::Context& ctx, const contract::ListCategoriesRequest& req) override;
    util::Response UpdateCategory(const appcontext::Context& ctx, const util::Uuid& id,
                                  const contract::UpdateCategoryRequest& req) override;

private:
    // Shared ownership keeps the processor alive at least as long as this service.
    std::shared_ptr<processor::CategoryProcessor> categoryProcessor_;
};

}  // namespace pos::service
