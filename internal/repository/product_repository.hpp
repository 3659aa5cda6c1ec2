#pragma once
// The products store, used by the product rules, recipes, inventory and sales.
// Every operation runs in the transaction the context carries, if any. A lookup
// of one row that finds none fails with Error::not_found() ("record not found");
// database errors come back as they are, without added text. No read filters by
// organization unless it says so: callers check that a product is the caller's.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/functional/hash.hpp>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/database.hpp"
#include "internal/entities/product_entity.hpp"
#include "internal/repository/filters.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::repository {

// The product columns in record order, for statements that read whole products.
inline constexpr const char* kProductColumns =
    "id, organization_id, category_id, sku, name, description, price, cost, business_type, image_url, "
    "printer_type, unit_id, has_ingredients, metadata, is_active, created_at, updated_at";
// Reads one row selected with kProductColumns (prefix: a column-name prefix when
// the columns were selected under aliases). No relation is filled.
Result<entities::Product> ScanProductRow(const db::Row& r, std::string_view prefix = "");

// Filters of Count and List (values as text):
//   "search"     name, description or SKU ILIKE "%" + text + "%" ("%" and "_" act as wildcards)
//   "price_min"  price >= value;  "price_max"  price <= value
//   "organization_id", "category_id", "business_type", "is_active"  column = value
// Any other key fails.
class ProductRepository {
public:
    virtual ~ProductRepository() = default;

    virtual Result<std::int64_t> Count(const appcontext::Context& ctx, const Filters& filters) = 0;
    // Inserts the record (a nil id gets a fresh one); columns left empty take
    // their defaults (business type "restaurant", printer "kitchen", metadata {},
    // active). Afterwards the record holds the stored row.
    virtual Status Create(const appcontext::Context& ctx, entities::Product& product) = 0;
    // Hard delete of the organization's product; any other id fails with "no rows affected".
    virtual Status Delete(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) = 0;
    // Exact comparisons; exclude_id leaves one product out.
    virtual Result<bool> ExistsByName(const appcontext::Context& ctx, const util::Uuid& organization_id,
                                      const std::string& name, const std::optional<util::Uuid>& exclude_id) = 0;
    virtual Result<bool> ExistsBySKU(const appcontext::Context& ctx, const util::Uuid& organization_id,
                                     const std::string& sku, const std::optional<util::Uuid>& exclude_id) = 0;
    virtual Result<std::vector<entities::Product>> GetActiveByCategoryID(const appcontext::Context& ctx,
                                                                         const util::Uuid& category_id) = 0;
    virtual Result<std::vector<entities::Product>> GetByBusinessType(const appcontext::Context& ctx,
                                                                     const std::string& business_type) = 0;
    virtual Result<std::vector<entities::Product>> GetByCategory(const appcontext::Context& ctx,
                                                                 const util::Uuid& category_id) = 0;
    // The organization's product row with this id; another organization's product is not found.
    virtual Result<entities::Product> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                              const util::Uuid& organization_id) = 0;
    // GetByID sent ahead inside a unit of work (db::Database::queue).
    virtual db::Pending<entities::Product> QueueGetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                        const util::Uuid& organization_id) = 0;
    // As GetByID in the organization, locking the row until the context's
    // transaction ends; called inside a unit of work.
    virtual Result<entities::Product> GetByIDForUpdate(const appcontext::Context& ctx, const util::Uuid& id,
                                                       const util::Uuid& organization_id) = 0;
    virtual Result<entities::Product> GetByName(const appcontext::Context& ctx, const util::Uuid& organization_id,
                                                const std::string& name) = 0;
    virtual Result<std::vector<entities::Product>> GetByOrganization(const appcontext::Context& ctx,
                                                                     const util::Uuid& organization_id) = 0;
    virtual Result<entities::Product> GetBySKU(const appcontext::Context& ctx, const util::Uuid& organization_id,
                                               const std::string& sku) = 0;
    // Active products of the organization whose cost is at most max_cost.
    virtual Result<std::vector<entities::Product>> GetLowCostProducts(const appcontext::Context& ctx,
                                                                      const util::Uuid& organization_id,
                                                                      double max_cost) = 0;
    // As GetByID, with the category and the variants.
    virtual Result<entities::Product> GetWithCategory(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // The same, of the organization's product only.
    virtual Result<entities::Product> GetWithCategory(const appcontext::Context& ctx, const util::Uuid& id,
                                                      const util::Uuid& organization_id) = 0;
    // As GetByID, with the category, the variants, the stock rows and the order lines.
    virtual Result<entities::Product> GetWithRelations(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // The count of every match, then one page of them, each with its category and
    // variants (one query per relation for the whole page).
    virtual Result<PagedRows<entities::Product>> List(const appcontext::Context& ctx, const Filters& filters,
                                                      std::int64_t limit, std::int64_t offset) = 0;
    // Saves every column by the record's id (updated_at becomes now).
    virtual Status Update(const appcontext::Context& ctx, entities::Product& product) = 0;
    virtual Status UpdateActiveStatus(const appcontext::Context& ctx, const util::Uuid& id, bool is_active) = 0;
};

class ProductRepositoryImpl : public ProductRepository {
public:
    explicit ProductRepositoryImpl(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

    Result<std::int64_t> Count(const appcontext::Context& ctx, const Filters& filters) override;
    Status Create(const appcontext::Context& ctx, entities::Product& product) override;
    Status Delete(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) override;
    Result<bool> ExistsByName(const appcontext::Context& ctx, const util::Uuid& organization_id,
                              const std::string& name, const std::optional<util::Uuid>& exclude_id) override;
    Result<bool> ExistsBySKU(const appcontext::Context& ctx, const util::Uuid& organization_id, const std::string& sku,
                             const std::optional<util::Uuid>& exclude_id) override;
    Result<std::vector<entities::Product>> GetActiveByCategoryID(const appcontext::Context& ctx,
                                                                 const util::Uuid& category_id) override;
    Result<std::vector<entities::Product>> GetByBusinessType(const appcontext::Context& ctx,
                                                             const std::string& business_type) override;
    Result<std::vector<entities::Product>> GetByCategory(const appcontext::Context& ctx,
                                                         const util::Uuid& category_id) override;
    Result<entities::Product> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                      const util::Uuid& organization_id) override;
    db::Pending<entities::Product> QueueGetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                const util::Uuid& organization_id) override;
    Result<entities::Product> GetByIDForUpdate(const appcontext::Context& ctx, const util::Uuid& id,
                                               const util::Uuid& organization_id) override;
    Result<entities::Product> GetByName(const appcontext::Context& ctx, const util::Uuid& organization_id,
                                        const std::string& name) override;
    Result<std::vector<entities::Product>> GetByOrganization(const appcontext::Context& ctx,
                                                             const util::Uuid& organization_id) override;
    Result<entities::Product> GetBySKU(const appcontext::Context& ctx, const util::Uuid& organization_id,
                                       const std::string& sku) override;
    Result<std::vector<entities::Product>> GetLowCostProducts(const appcontext::Context& ctx,
                                                              const util::Uuid& organization_id,
                                                              double max_cost) override;
    Result<entities::Product> GetWithCategory(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<entities::Product> GetWithCategory(const appcontext::Context& ctx, const util::Uuid& id,
                                              const util::Uuid& organization_id) override;
    Result<entities::Product> GetWithRelations(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<PagedRows<entities::Product>> List(const appcontext::Context& ctx, const Filters& filters,
                                              std::int64_t limit, std::int64_t offset) override;
    Status Update(const appcontext::Context& ctx, entities::Product& product) override;
    Status UpdateActiveStatus(const appcontext::Context& ctx, const util::Uuid& id, bool is_active) override;

private:
    std::shared_ptr<db::Database> db_;
};

// A PostgreSQL array literal of the ids ("{id1,id2}"), bound as one
// parameter of "= ANY($n::uuid[])" to read a relation for many rows at once.
std::string UuidArrayParam(const std::vector<util::Uuid>& ids);
// Hashing of ids for the maps that attach such a relation to its rows.
struct UuidHash {
    std::size_t operator()(const util::Uuid& u) const { return boost::hash<util::Uuid>()(u); }
};

}  // namespace pos::repository
