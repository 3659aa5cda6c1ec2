#pragma once
// The categories store, also read by the product rules (a product's category
// must exist in the caller's organization). Every operation runs in the
// transaction the context carries, if any. A lookup of one row that finds none
// fails with Error::not_found() ("record not found"); database errors come back
// as they are.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/database.hpp"
#include "internal/entities/category_entity.hpp"
#include "internal/repository/filters.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::repository {

// The category columns in record order, for statements that read whole categories.
inline constexpr const char* kCategoryColumns =
    "id, organization_id, name, description, business_type, metadata, created_at, updated_at";
// Reads one row selected with kCategoryColumns (prefix as for ScanUnitRow).
Result<entities::Category> ScanCategoryRow(const db::Row& r, std::string_view prefix = "");

// Filters of Count and List: equality on "organization_id" and "business_type"
// (column = value), and "search", matched against name or description (ILIKE,
// "%" and "_" act as wildcards). Any other key fails.
class CategoryRepository {
public:
    virtual ~CategoryRepository() = default;

    virtual Result<std::int64_t> Count(const appcontext::Context& ctx, const Filters& filters) = 0;
    // Inserts the record (a nil id gets a fresh one); afterwards it holds the stored row.
    virtual Status Create(const appcontext::Context& ctx, entities::Category& category) = 0;
    // Hard delete of the organization's row with this id; deleting nothing is no error.
    virtual Status Delete(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) = 0;
    // Whether the organization has a category of this exact name, leaving out exclude_id.
    virtual Result<bool> ExistsByName(const appcontext::Context& ctx, const util::Uuid& organization_id,
                                      const std::string& name, const std::optional<util::Uuid>& exclude_id) = 0;
    virtual Result<std::vector<entities::Category>> GetByBusinessType(const appcontext::Context& ctx,
                                                                      const std::string& business_type) = 0;
    // The organization's row with this id; another organization's row is not found.
    virtual Result<entities::Category> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                               const util::Uuid& organization_id) = 0;
    virtual Result<entities::Category> GetByName(const appcontext::Context& ctx, const util::Uuid& organization_id,
                                                 const std::string& name) = 0;
    virtual Result<std::vector<entities::Category>> GetByOrganization(const appcontext::Context& ctx,
                                                                      const util::Uuid& organization_id) = 0;
    // As GetByID, with product_ids filled from the products naming the category.
    virtual Result<entities::Category> GetWithProducts(const appcontext::Context& ctx, const util::Uuid& id,
                                                       const util::Uuid& organization_id) = 0;
    // The Count conditions, then one page of the matches with the total.
    virtual Result<PagedRows<entities::Category>> List(const appcontext::Context& ctx, const Filters& filters,
                                                       const PageRequest& page) = 0;
    // Saves every column of the record by its id and organization (updated_at
    // becomes now); no such row fails with Error::not_found().
    virtual Status Update(const appcontext::Context& ctx, entities::Category& category) = 0;
};

class CategoryRepositoryImpl : public CategoryRepository {
public:
    explicit CategoryRepositoryImpl(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

    Result<std::int64_t> Count(const appcontext::Context& ctx, const Filters& filters) override;
    Status Create(const appcontext::Context& ctx, entities::Category& category) override;
    Status Delete(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) override;
    Result<bool> ExistsByName(const appcontext::Context& ctx, const util::Uuid& organization_id,
                              const std::string& name, const std::optional<util::Uuid>& exclude_id) override;
    Result<std::vector<entities::Category>> GetByBusinessType(const appcontext::Context& ctx,
                                                              const std::string& business_type) override;
    Result<entities::Category> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                       const util::Uuid& organization_id) override;
    Result<entities::Category> GetByName(const appcontext::Context& ctx, const util::Uuid& organization_id,
                                         const std::string& name) override;
    Result<std::vector<entities::Category>> GetByOrganization(const appcontext::Context& ctx,
                                                              const util::Uuid& organization_id) override;
    Result<entities::Category> GetWithProducts(const appcontext::Context& ctx, const util::Uuid& id,
                                               const util::Uuid& organization_id) override;
    Result<PagedRows<entities::Category>> List(const appcontext::Context& ctx, const Filters& filters,
                                               const PageRequest& page) override;
    Status Update(const appcontext::Context& ctx, entities::Category& category) override;

private:
    std::shared_ptr<db::Database> db_;
};

}  // namespace pos::repository
