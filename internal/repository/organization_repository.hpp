#pragma once
// The organizations store: tenants, read by sign-up, the organization
// administration routes, user administration and the daily report.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/database.hpp"
#include "internal/entities/organization_entity.hpp"
#include "internal/repository/filters.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::repository {

// Every operation runs in the transaction the context carries, if any. A lookup
// that matches no row fails with Error::not_found() ("record not found").
class OrganizationRepository {
public:
    virtual ~OrganizationRepository() = default;

    // Rows matching every filter (column = value); filter keys are organization columns.
    virtual Result<std::int64_t> Count(const appcontext::Context& ctx, const Filters& filters) = 0;
    // Inserts the record (a nil id gets a fresh one); afterwards it holds the
    // stored id and timestamps.
    virtual Status Create(const appcontext::Context& ctx, entities::Organization& org) = 0;
    // Hard delete of the organization row only; deleting nothing is no error.
    virtual Status Delete(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Result<entities::Organization> GetByEmail(const appcontext::Context& ctx, const std::string& email) = 0;
    virtual Result<entities::Organization> GetByID(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Result<std::vector<entities::Organization>> GetByPlanType(const appcontext::Context& ctx,
                                                                      const std::string& plan_type) = 0;
    // As GetByID, with Outlets loaded.
    virtual Result<entities::Organization> GetWithOutlets(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // The Count conditions, then one page of the matches with the total.
    virtual Result<PagedRows<entities::Organization>> List(const appcontext::Context& ctx, const Filters& filters,
                                                           std::int64_t limit, std::int64_t offset) = 0;
    // Saves every column of the record (updated_at becomes now); a record with a
    // nil id, or whose row is gone, is inserted.
    virtual Status Update(const appcontext::Context& ctx, entities::Organization& org) = 0;
    virtual Status UpdatePlanType(const appcontext::Context& ctx, const util::Uuid& id,
                                  const std::string& plan_type) = 0;
};

class OrganizationRepositoryImpl : public OrganizationRepository {
public:
    explicit OrganizationRepositoryImpl(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

    Result<std::int64_t> Count(const appcontext::Context& ctx, const Filters& filters) override;
    Status Create(const appcontext::Context& ctx, entities::Organization& org) override;
    Status Delete(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<entities::Organization> GetByEmail(const appcontext::Context& ctx, const std::string& email) override;
    Result<entities::Organization> GetByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<std::vector<entities::Organization>> GetByPlanType(const appcontext::Context& ctx,
                                                              const std::string& plan_type) override;
    Result<entities::Organization> GetWithOutlets(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<PagedRows<entities::Organization>> List(const appcontext::Context& ctx, const Filters& filters,
                                                   std::int64_t limit, std::int64_t offset) override;
    Status Update(const appcontext::Context& ctx, entities::Organization& org) override;
    Status UpdatePlanType(const appcontext::Context& ctx, const util::Uuid& id, const std::string& plan_type) override;

private:
    std::shared_ptr<db::Database> db_;
};

}  // namespace pos::repository
