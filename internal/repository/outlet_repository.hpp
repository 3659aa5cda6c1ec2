#pragma once
// The outlets store, shared by every domain that needs an outlet: products,
// inventory, printer settings, reports, sales and sign-up.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/database.hpp"
#include "internal/entities/outlet_entity.hpp"
#include "internal/repository/filters.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::repository {

// The outlet columns in record order, for statements that read whole outlets.
inline constexpr const char* kOutletColumns =
    "id, organization_id, name, address, timezone, currency, tax_rate, is_active, created_at, updated_at";
// Reads one row selected with kOutletColumns (prefix as for ScanUnitRow).
entities::Outlet ScanOutletRow(const db::Row& r, std::string_view prefix = "");

// Every operation runs in the transaction the context carries, if any. A lookup
// that matches no row fails with Error::not_found() ("record not found");
// database errors come back as they are, without added text.
class OutletRepository {
public:
    virtual ~OutletRepository() = default;

    // Rows matching every filter (column = value); filter keys are outlet columns.
    virtual Result<std::int64_t> Count(const appcontext::Context& ctx, const Filters& filters) = 0;
    // Inserts the record (a nil id gets a fresh one); afterwards it holds the
    // stored id, defaults and timestamps.
    virtual Status Create(const appcontext::Context& ctx, entities::Outlet& outlet) = 0;
    // Hard delete; deleting nothing is no error.
    virtual Status Delete(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // The same, of the organization's row only.
    virtual Status Delete(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) = 0;
    // The organization's row with this id; another organization's row is not found.
    virtual Result<entities::Outlet> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                             const util::Uuid& organization_id) = 0;
    // Every outlet of the organization, unpaged; none gives an empty list.
    virtual Result<std::vector<entities::Outlet>> GetByOrganizationID(const appcontext::Context& ctx,
                                                                      const util::Uuid& organization_id) = 0;
    // One page of the organization's outlets and their total count (the count runs first).
    virtual Result<PagedRows<entities::Outlet>> GetByOrganizationIDWithPagination(
        const appcontext::Context& ctx, const util::Uuid& organization_id, std::int64_t limit,
        std::int64_t offset) = 0;
    // The Count conditions, then one page of the matches with the total.
    virtual Result<PagedRows<entities::Outlet>> List(const appcontext::Context& ctx, const Filters& filters,
                                                     std::int64_t limit, std::int64_t offset) = 0;
    // Saves every column of the record to the row of its id and organization
    // (updated_at becomes now); a record with a nil id, or whose row is gone, is inserted.
    virtual Status Update(const appcontext::Context& ctx, entities::Outlet& outlet) = 0;
    // Sets is_active (and updated_at) of the row.
    virtual Status UpdateActiveStatus(const appcontext::Context& ctx, const util::Uuid& id, bool is_active) = 0;
};

class OutletRepositoryImpl : public OutletRepository {
public:
    explicit OutletRepositoryImpl(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

    Result<std::int64_t> Count(const appcontext::Context& ctx, const Filters& filters) override;
    Status Create(const appcontext::Context& ctx, entities::Outlet& outlet) override;
    Status Delete(const appcontext::Context& ctx, const util::Uuid& id) override;
    Status Delete(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) override;
    Result<entities::Outlet> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                     const util::Uuid& organization_id) override;
    Result<std::vector<entities::Outlet>> GetByOrganizationID(const appcontext::Context& ctx,
                                                              const util::Uuid& organization_id) override;
    Result<PagedRows<entities::Outlet>> GetByOrganizationIDWithPagination(const appcontext::Context& ctx,
                                                                          const util::Uuid& organization_id,
                                                                          std::int64_t limit,
                                                                          std::int64_t offset) override;
    Result<PagedRows<entities::Outlet>> List(const appcontext::Context& ctx, const Filters& filters,
                                             std::int64_t limit, std::int64_t offset) override;
    Status Update(const appcontext::Context& ctx, entities::Outlet& outlet) override;
    Status UpdateActiveStatus(const appcontext::Context& ctx, const util::Uuid& id, bool is_active) override;

private:
    std::shared_ptr<db::Database> db_;
};

}  // namespace pos::repository
