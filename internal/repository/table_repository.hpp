#pragma once
// The dining tables store. Every operation works inside one organization
// ("AND organization_id = $n"): another organization's table reads as missing
// and is never changed. A read loads the occupying order when the table names
// one of its own organization. Every statement runs in the transaction the
// context carries, if any (the order service occupies a table inside the
// creation of its order).
//
// A lookup that matches no row fails with Error::not_found() ("record not
// found"); database errors come back as they are.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/database.hpp"
#include "internal/entities/order_entity.hpp"
#include "internal/entities/table_entity.hpp"
#include "internal/repository/paged_query.hpp"
#include "internal/util/error.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::repository {

// The filters of a table list; each given one narrows it.
struct TableListFilter {
    std::optional<util::Uuid> organization_id;
    std::optional<util::Uuid> outlet_id;
    std::optional<std::string> status;
    std::optional<bool> is_active;
    std::string search;   // ILIKE on table_name; "%" and "_" act as wildcards
};

// Reads a row selected with the table columns (prefix: their alias prefix).
Result<entities::Table> ScanTableRow(const db::Row& row, std::string_view prefix = "");

// The text a refused occupation fails with.
inline constexpr const char* kTableNotAvailable = "table is not available for occupation";

class TableRepositoryInterface {
public:
    virtual ~TableRepositoryInterface() = default;

    // Inserts the row (a nil id gets a random one; created_at and updated_at
    // become now); afterwards the record holds the stored values.
    virtual Status Create(const appcontext::Context& ctx, entities::Table& table) = 0;
    // Deletes the table unless it is occupied; true when a row was deleted.
    virtual Result<bool> Delete(const appcontext::Context& ctx, const util::Uuid& id,
                                const util::Uuid& organization_id) = 0;
    // Active "available" tables of the outlet by name, without their orders.
    virtual Result<std::vector<entities::Table>> GetAvailableTables(const appcontext::Context& ctx,
                                                                    const util::Uuid& outlet_id,
                                                                    const util::Uuid& organization_id) = 0;
    virtual Result<entities::Table> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                            const util::Uuid& organization_id) = 0;
    // The table the order occupies.
    virtual Result<entities::Table> GetByOrderID(const appcontext::Context& ctx, const util::Uuid& order_id,
                                                 const util::Uuid& organization_id) = 0;
    virtual Result<std::vector<entities::Table>> GetByOrganizationID(const appcontext::Context& ctx,
                                                                     const util::Uuid& organization_id) = 0;
    virtual Result<std::vector<entities::Table>> GetByOutletID(const appcontext::Context& ctx,
                                                               const util::Uuid& outlet_id,
                                                               const util::Uuid& organization_id) = 0;
    // Active "occupied" tables of the outlet by name, with their orders.
    virtual Result<std::vector<entities::Table>> GetOccupiedTables(const appcontext::Context& ctx,
                                                                   const util::Uuid& outlet_id,
                                                                   const util::Uuid& organization_id) = 0;
    // One page by table name, with the count of every match.
    virtual Result<PagedRows<entities::Table>> List(const appcontext::Context& ctx, const TableListFilter& filter,
                                                    const PageRequest& page) = 0;
    // Marks the table occupied by the order since start_time (NULL when none),
    // in one statement that only takes a table whose status is "available" or
    // "cleaning": of two occupations at the same moment exactly one wins. A
    // table that is not free (or not there) fails with kTableNotAvailable
    // (kind Conflict) and is left as it was.
    virtual Status OccupyTable(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id,
                               const util::Uuid& order_id, const std::optional<util::Timestamp>& start_time) = 0;
    // Makes the table available, clears its order and start time and records
    // the amount, whatever its status; no matching row is no failure.
    virtual Status ReleaseTable(const appcontext::Context& ctx, const util::Uuid& id,
                                const util::Uuid& organization_id, double payment_amount) = 0;
    // Writes name, status, position, capacity, active flag and metadata of the
    // row with the record's id and organization (updated_at becomes now); the
    // occupation columns (order, start time, amount) are left to occupy and release.
    virtual Status Update(const appcontext::Context& ctx, entities::Table& table) = 0;
};

class TableRepository : public TableRepositoryInterface {
public:
    explicit TableRepository(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

    Status Create(const appcontext::Context& ctx, entities::Table& table) override;
    Result<bool> Delete(const appcontext::Context& ctx, const util::Uuid& id,
                        const util::Uuid& organization_id) override;
    Result<std::vector<entities::Table>> GetAvailableTables(const appcontext::Context& ctx,
                                                            const util::Uuid& outlet_id,
                                                            const util::Uuid& organization_id) override;
    Result<entities::Table> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                    const util::Uuid& organization_id) override;
    Result<entities::Table> GetByOrderID(const appcontext::Context& ctx, const util::Uuid& order_id,
                                         const util::Uuid& organization_id) override;
    Result<std::vector<entities::Table>> GetByOrganizationID(const appcontext::Context& ctx,
                                                             const util::Uuid& organization_id) override;
    Result<std::vector<entities::Table>> GetByOutletID(const appcontext::Context& ctx, const util::Uuid& outlet_id,
                                                       const util::Uuid& organization_id) override;
    Result<std::vector<entities::Table>> GetOccupiedTables(const appcontext::Context& ctx,
                                                           const util::Uuid& outlet_id,
                                                           const util::Uuid& organization_id) override;
    Result<PagedRows<entities::Table>> List(const appcontext::Context& ctx, const TableListFilter& filter,
                                            const PageRequest& page) override;
    Status OccupyTable(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id,
                       const util::Uuid& order_id, const std::optional<util::Timestamp>& start_time) override;
    Status ReleaseTable(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id,
                        double payment_amount) override;
    Status Update(const appcontext::Context& ctx, entities::Table& table) override;

private:
    std::shared_ptr<db::Database> db_;
};

}  // namespace pos::repository
