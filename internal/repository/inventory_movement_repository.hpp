#pragma once
// The movement ledger store. Rows are only inserted: restock writes one row per
// item, sales write the rows of a payment in batches, and purchasing writes
// through InventoryMovementService. Inserting a row changes no stock.
//
// Every operation but CreateWithTransaction runs in the transaction the context
// carries, if any, else on a pooled connection. A read of one row that finds
// none fails with Error::not_found() ("record not found"); database errors come
// back unchanged. The reads are not limited to an organization: callers that
// answer clients filter by organization themselves.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/database.hpp"
#include "internal/entities/inventory_movement_entity.hpp"
#include "internal/repository/filters.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::repository {

// The movement columns in record order, for statements that read whole rows.
inline constexpr const char* kInventoryMovementColumns =
    "id, organization_id, outlet_id, item_id, item_type, movement_type, quantity, previous_quantity, new_quantity, "
    "unit_cost, total_cost, reference_type, reference_id, order_id, payment_id, user_id, reason, notes, metadata, "
    "created_at";
// Reads one row selected with kInventoryMovementColumns (prefix as for ScanProductRow).
Result<entities::InventoryMovement> ScanInventoryMovementRow(const db::Row& r, std::string_view prefix = "");

// Filters of Count and List (values as text); every key adds one condition, all joined by AND:
//   "search"         products.name or the movement's reason ILIKE "%" + text + "%" (products left-joined by item_id)
//   "date_from"      created_at >= value (RFC 3339);  "date_to"  created_at <= value
//   "organization_id", "outlet_id", "item_id", "item_type", "movement_type", "reference_type",
//   "reference_id", "order_id", "payment_id", "user_id"   column = value
// Any other key fails.
class InventoryMovementRepository {
public:
    virtual ~InventoryMovementRepository() = default;

    virtual Result<std::int64_t> Count(const appcontext::Context& ctx, const Filters& filters) = 0;
    // Inserts one row; a nil id gets a fresh one, a zero created_at the current
    // time, empty metadata the column default {}.
    virtual Status Create(const appcontext::Context& ctx, entities::InventoryMovement& movement) = 0;
    // Multi-row inserts of at most batch_size rows each, in list order; with more
    // than one batch all of them run in one transaction (a savepoint inside a
    // carried one), so every row is written or none. An empty list does nothing.
    // Inside a unit of work the inserts are queued (db::Session::queue).
    virtual Status CreateInBatches(const appcontext::Context& ctx, std::vector<entities::InventoryMovement>& movements,
                                   std::size_t batch_size) = 0;
    // Inserts one row through the given session.
    virtual Status CreateWithTransaction(db::Session& tx, entities::InventoryMovement& movement) = 0;
    virtual Result<entities::InventoryMovement> GetByID(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // Newest first, each with its product (and the product's category).
    virtual Result<std::vector<entities::InventoryMovement>> GetByOrderID(const appcontext::Context& ctx,
                                                                          const util::Uuid& order_id) = 0;
    virtual Result<std::vector<entities::InventoryMovement>> GetByPaymentID(const appcontext::Context& ctx,
                                                                            const util::Uuid& payment_id) = 0;
    // The movements of the product at the outlet: the count of all of them, then
    // one page newest first, each with its product.
    virtual Result<PagedRows<entities::InventoryMovement>> GetByProductAndOutlet(const appcontext::Context& ctx,
                                                                                 const util::Uuid& product_id,
                                                                                 const util::Uuid& outlet_id,
                                                                                 std::int64_t limit,
                                                                                 std::int64_t offset) = 0;
    // As GetByID, with the product (and its category) and the outlet.
    virtual Result<entities::InventoryMovement> GetWithRelations(const appcontext::Context& ctx,
                                                                 const util::Uuid& id) = 0;
    // The count of every match, then one page newest first, each with its product and outlet.
    virtual Result<PagedRows<entities::InventoryMovement>> List(const appcontext::Context& ctx, const Filters& filters,
                                                                std::int64_t limit, std::int64_t offset) = 0;
};

class InventoryMovementRepositoryImpl : public InventoryMovementRepository {
public:
    explicit InventoryMovementRepositoryImpl(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

    Result<std::int64_t> Count(const appcontext::Context& ctx, const Filters& filters) override;
    Status Create(const appcontext::Context& ctx, entities::InventoryMovement& movement) override;
    Status CreateInBatches(const appcontext::Context& ctx, std::vector<entities::InventoryMovement>& movements,
                           std::size_t batch_size) override;
    Status CreateWithTransaction(db::Session& tx, entities::InventoryMovement& movement) override;
    Result<entities::InventoryMovement> GetByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<std::vector<entities::InventoryMovement>> GetByOrderID(const appcontext::Context& ctx,
                                                                  const util::Uuid& order_id) override;
    Result<std::vector<entities::InventoryMovement>> GetByPaymentID(const appcontext::Context& ctx,
                                                                    const util::Uuid& payment_id) override;
    Result<PagedRows<entities::InventoryMovement>> GetByProductAndOutlet(const appcontext::Context& ctx,
                                                                         const util::Uuid& product_id,
                                                                         const util::Uuid& outlet_id,
                                                                         std::int64_t limit,
                                                                         std::int64_t offset) override;
    Result<entities::InventoryMovement> GetWithRelations(const appcontext::Context& ctx,
                                                         const util::Uuid& id) override;
    Result<PagedRows<entities::InventoryMovement>> List(const appcontext::Context& ctx, const Filters& filters,
                                                        std::int64_t limit, std::int64_t offset) override;

    // Rows with reference_type and reference_id, newest first, each with its product.
    Result<std::vector<entities::InventoryMovement>> GetByReference(const appcontext::Context& ctx,
                                                                    const std::string& reference_type,
                                                                    const util::Uuid& reference_id);

private:
    std::shared_ptr<db::Database> db_;
};

}  // namespace pos::repository
