#pragma once
// The stock-row store: one row per outlet and product. Everything that reads or
// changes product stock goes through it (the inventory routes, product creation
// and updates, the inventory report and sales).
//
// Every operation runs in the transaction the context carries, if any; the
// operations that need their own transaction open a savepoint inside it. A read
// of one row that finds none fails with Error::not_found() ("record not found").
//
// No change is lost under concurrency: the pair (outlet, product) is unique in
// the database, the adjusting and setting operations change the quantity in one
// statement (with the clamp at 0) and create a missing row with an insert that
// tolerates a concurrent one, and, inside a unit of work, GetByProductAndOutlet
// locks the row it reads until the unit ends, so that a read, change and
// BulkUpdate in one transaction cannot overwrite a change made meanwhile.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/database.hpp"
#include "internal/entities/inventory_entity.hpp"
#include "internal/entities/product_entity.hpp"
#include "internal/models/inventory_model.hpp"
#include "internal/repository/filters.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::repository {

// The stock-row columns in record order, for statements that read whole rows.
inline constexpr const char* kInventoryColumns = "id, outlet_id, product_id, quantity, reorder_level, updated_at";
// Reads one row selected with kInventoryColumns (prefix as for ScanProductRow).
entities::Inventory ScanInventoryRow(const db::Row& r, std::string_view prefix = "");

// Filters of Count and List (values as text):
//   "search"      products.name or products.sku ILIKE "%" + text + "%"
//   "category_id" products.category_id = value
//   "low_stock"   "true": quantity <= reorder_level ("false" adds nothing)
//   "zero_stock"  "true": quantity = 0 ("false" adds nothing)
//   "id", "outlet_id", "product_id", "quantity", "reorder_level"  column = value
// Any other key fails.
class InventoryRepository {
public:
    virtual ~InventoryRepository() = default;

    // Adds delta to the product's row at the outlet (0 in place of a negative
    // result), creating the row (quantity 0, reorder level 0, then the change)
    // when there is none. The row without relations.
    virtual Result<entities::Inventory> AdjustQuantity(const appcontext::Context& ctx, const util::Uuid& product_id,
                                                       const util::Uuid& outlet_id, std::int64_t delta) = 0;
    // The change of AdjustQuantity on an existing row alone, sent ahead inside a
    // unit of work (db::Database::queue): the changed row, or none when the
    // product has no row at the outlet (AdjustQuantity then creates it).
    virtual db::Pending<std::optional<entities::Inventory>> QueueAdjustExisting(const appcontext::Context& ctx,
                                                                                 const util::Uuid& product_id,
                                                                                 const util::Uuid& outlet_id,
                                                                                 std::int64_t delta) = 0;
    // AdjustQuantity for every entry (product id -> delta) at one outlet, all or nothing.
    virtual Status BulkAdjustQuantity(const appcontext::Context& ctx,
                                      const std::map<util::Uuid, std::int64_t>& deltas,
                                      const util::Uuid& outlet_id) = 0;
    // Inserts the rows in multi-row inserts of at most 100 rows, all or nothing;
    // nil ids get fresh ones. An empty list writes nothing.
    virtual Status BulkCreate(const appcontext::Context& ctx, std::vector<entities::Inventory>& rows) = 0;
    // In one transaction, in list order: a row with a nil id is inserted, any
    // other is saved in every column. The first failure undoes every row and reads
    // "failed to update inventory for product <id>: <cause>". Empty: nothing.
    virtual Status BulkUpdate(const appcontext::Context& ctx, std::vector<entities::Inventory>& rows) = 0;
    virtual Result<std::int64_t> Count(const appcontext::Context& ctx, const Filters& filters) = 0;
    // Inserts the row as given (a nil id gets a fresh one).
    virtual Status Create(const appcontext::Context& ctx, entities::Inventory& row) = 0;
    // Hard delete of a row at one of the organization's outlets; any other id fails
    // with "no rows affected".
    virtual Status Delete(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) = 0;
    // The stock row with this id at one of the organization's outlets; any other is not found.
    virtual Result<entities::Inventory> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                const util::Uuid& organization_id) = 0;
    // Every row of the outlet, each with its product and the product's category.
    virtual Result<std::vector<entities::Inventory>> GetByOutlet(const appcontext::Context& ctx,
                                                                 const util::Uuid& outlet_id) = 0;
    // Every row of the product, each with its outlet.
    virtual Result<std::vector<entities::Inventory>> GetByProduct(const appcontext::Context& ctx,
                                                                  const util::Uuid& product_id) = 0;
    // The same, of the rows at the organization's outlets only.
    virtual Result<std::vector<entities::Inventory>> GetByProduct(const appcontext::Context& ctx,
                                                                  const util::Uuid& product_id,
                                                                  const util::Uuid& organization_id) = 0;
    // The product's row at the outlet, no relations; none is "record not found".
    // Inside a unit of work the row stays locked until the unit ends.
    virtual Result<entities::Inventory> GetByProductAndOutlet(const appcontext::Context& ctx,
                                                              const util::Uuid& product_id,
                                                              const util::Uuid& outlet_id) = 0;
    // The inventory report (internal/repository/inventory_report_repository.cpp):
    // the summary plus the product and ingredient lists of the filter's outlet.
    virtual Result<models::InventoryReportDetail> GetInventoryReportDetails(
        const appcontext::Context& ctx, const models::InventoryReportFilter& filter) = 0;
    // Counts, stock value and quantities sold (movements within the bounds) of an outlet.
    virtual Result<models::InventoryReportSummary> GetInventoryReportSummary(
        const appcontext::Context& ctx, const util::Uuid& outlet_id, const std::optional<util::Timestamp>& date_from,
        const std::optional<util::Timestamp>& date_to) = 0;
    // Rows of the outlet at or below their reorder level, with product and category.
    virtual Result<std::vector<entities::Inventory>> GetLowStock(const appcontext::Context& ctx,
                                                                 const util::Uuid& outlet_id) = 0;
    // The row with its product, the product's category and its outlet.
    virtual Result<entities::Inventory> GetWithRelations(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // The same, of a row at one of the organization's outlets only.
    virtual Result<entities::Inventory> GetWithRelations(const appcontext::Context& ctx, const util::Uuid& id,
                                                         const util::Uuid& organization_id) = 0;
    // Rows of the outlet with quantity 0, with product and category.
    virtual Result<std::vector<entities::Inventory>> GetZeroStock(const appcontext::Context& ctx,
                                                                  const util::Uuid& outlet_id) = 0;
    // The count of every match, then one page of them, each with its product, the
    // product's category and its outlet (one query per relation for the page).
    virtual Result<PagedRows<entities::Inventory>> List(const appcontext::Context& ctx, const Filters& filters,
                                                        std::int64_t limit, std::int64_t offset) = 0;
    // Sets the product's quantity at the outlet (0 in place of a negative value),
    // creating the row (reorder level 0) when there is none. The row without relations.
    virtual Result<entities::Inventory> SetQuantity(const appcontext::Context& ctx, const util::Uuid& product_id,
                                                    const util::Uuid& outlet_id, std::int64_t quantity) = 0;
    // Saves every column of the row; a row that no longer exists is inserted.
    virtual Status Update(const appcontext::Context& ctx, entities::Inventory& row) = 0;
    // Sets reorder_level (and updated_at) of the row alone, when it is at one of the
    // organization's outlets; no such row is no error.
    virtual Status UpdateReorderLevel(const appcontext::Context& ctx, const util::Uuid& id,
                                      const util::Uuid& organization_id, std::int64_t reorder_level) = 0;
};

class InventoryRepositoryImpl : public InventoryRepository {
public:
    explicit InventoryRepositoryImpl(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

    Result<entities::Inventory> AdjustQuantity(const appcontext::Context& ctx, const util::Uuid& product_id,
                                               const util::Uuid& outlet_id, std::int64_t delta) override;
    db::Pending<std::optional<entities::Inventory>> QueueAdjustExisting(const appcontext::Context& ctx,
                                                                         const util::Uuid& product_id,
                                                                         const util::Uuid& outlet_id,
                                                                         std::int64_t delta) override;
    Status BulkAdjustQuantity(const appcontext::Context& ctx, const std::map<util::Uuid, std::int64_t>& deltas,
                              const util::Uuid& outlet_id) override;
    Status BulkCreate(const appcontext::Context& ctx, std::vector<entities::Inventory>& rows) override;
    Status BulkUpdate(const appcontext::Context& ctx, std::vector<entities::Inventory>& rows) override;
    Result<std::int64_t> Count(const appcontext::Context& ctx, const Filters& filters) override;
    Status Create(const appcontext::Context& ctx, entities::Inventory& row) override;
    Status Delete(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) override;
    Result<entities::Inventory> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                        const util::Uuid& organization_id) override;
    Result<std::vector<entities::Inventory>> GetByOutlet(const appcontext::Context& ctx,
                                                         const util::Uuid& outlet_id) override;
    Result<std::vector<entities::Inventory>> GetByProduct(const appcontext::Context& ctx,
                                                          const util::Uuid& product_id) override;
    Result<std::vector<entities::Inventory>> GetByProduct(const appcontext::Context& ctx, const util::Uuid& product_id,
                                                          const util::Uuid& organization_id) override;
    Result<entities::Inventory> GetByProductAndOutlet(const appcontext::Context& ctx, const util::Uuid& product_id,
                                                      const util::Uuid& outlet_id) override;
    Result<models::InventoryReportDetail> GetInventoryReportDetails(
        const appcontext::Context& ctx, const models::InventoryReportFilter& filter) override;
    Result<models::InventoryReportSummary> GetInventoryReportSummary(
        const appcontext::Context& ctx, const util::Uuid& outlet_id, const std::optional<util::Timestamp>& date_from,
        const std::optional<util::Timestamp>& date_to) override;
    // SUM(quantity * products.cost) over the outlet's rows; 0 when there are none.
    Result<double> GetTotalValueByOutlet(const appcontext::Context& ctx, const util::Uuid& outlet_id);
    Result<std::vector<entities::Inventory>> GetLowStock(const appcontext::Context& ctx,
                                                         const util::Uuid& outlet_id) override;
    Result<entities::Inventory> GetWithRelations(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<entities::Inventory> GetWithRelations(const appcontext::Context& ctx, const util::Uuid& id,
                                                 const util::Uuid& organization_id) override;
    Result<std::vector<entities::Inventory>> GetZeroStock(const appcontext::Context& ctx,
                                                          const util::Uuid& outlet_id) override;
    Result<PagedRows<entities::Inventory>> List(const appcontext::Context& ctx, const Filters& filters,
                                                std::int64_t limit, std::int64_t offset) override;
    Result<entities::Inventory> SetQuantity(const appcontext::Context& ctx, const util::Uuid& product_id,
                                            const util::Uuid& outlet_id, std::int64_t quantity) override;
    Status Update(const appcontext::Context& ctx, entities::Inventory& row) override;
    Status UpdateReorderLevel(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id,
                              std::int64_t reorder_level) override;

private:
    std::shared_ptr<db::Database> db_;
};

}  // namespace pos::repository
