#pragma once
// The user store.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/database.hpp"
#include "internal/entities/user_entity.hpp"
#include "internal/repository/filters.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::repository {

// List and Count take equality filters (Filters) on the columns
// "organization_id", "role", "outlet_id" and "is_active"; any other key is refused.

class UserRepository {
public:
    virtual ~UserRepository() = default;

    virtual Result<std::int64_t> Count(const appcontext::Context& ctx, const Filters& filters) = 0;
    // Runs BeforeCreate, inserts, and fills the record's id and timestamps as stored.
    virtual Status Create(const appcontext::Context& ctx, entities::User& user) = 0;
    // Hard delete of the organization's user. Delete, UpdateActiveStatus and
    // UpdatePassword change only a row of the given organization; an id it has
    // no user under fails with "no rows affected" (kind NotFound).
    virtual Status Delete(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organizationID) = 0;
    virtual Result<std::vector<entities::User>> GetActiveUsers(const appcontext::Context& ctx, const util::Uuid& organizationID) = 0;
    // Exact match; fails with Error::not_found() ("record not found").
    virtual Result<entities::User> GetByEmail(const appcontext::Context& ctx, const std::string& email) = 0;
    // Fails with Error::not_found() ("record not found").
    virtual Result<entities::User> GetByID(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // The organization's user with this id; another organization's user is not found.
    virtual Result<entities::User> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                           const util::Uuid& organizationID) = 0;
    virtual Result<std::vector<entities::User>> GetByOrganizationID(const appcontext::Context& ctx, const util::Uuid& organizationID) = 0;
    virtual Result<std::vector<entities::User>> GetByRole(const appcontext::Context& ctx, const std::string& role) = 0;
    // The page (LIMIT/OFFSET, no ordering) and the total of all matching rows.
    virtual Result<PagedRows<entities::User>> List(const appcontext::Context& ctx, const Filters& filters, std::int64_t limit, std::int64_t offset) = 0;
    // Saves every column but the password hash from the record by its id; sets
    // updated_at (also in the record).
    virtual Status Update(const appcontext::Context& ctx, entities::User& user) = 0;
    virtual Status UpdateActiveStatus(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organizationID,
                                      bool isActive) = 0;
    virtual Status UpdatePassword(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organizationID,
                                  const std::string& passwordHash) = 0;
};

class UserRepositoryImpl : public UserRepository {
public:
    explicit UserRepositoryImpl(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

    Result<std::int64_t> Count(const appcontext::Context& ctx, const Filters& filters) override;
    Status Create(const appcontext::Context& ctx, entities::User& user) override;
    Status Delete(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organizationID) override;
    Result<std::vector<entities::User>> GetActiveUsers(const appcontext::Context& ctx, const util::Uuid& organizationID) override;
    Result<entities::User> GetByEmail(const appcontext::Context& ctx, const std::string& email) override;
    Result<entities::User> GetByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<entities::User> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                   const util::Uuid& organizationID) override;
    Result<std::vector<entities::User>> GetByOrganizationID(const appcontext::Context& ctx, const util::Uuid& organizationID) override;
    Result<std::vector<entities::User>> GetByRole(const appcontext::Context& ctx, const std::string& role) override;
    Result<PagedRows<entities::User>> List(const appcontext::Context& ctx, const Filters& filters, std::int64_t limit, std::int64_t offset) override;
    Status Update(const appcontext::Context& ctx, entities::User& user) override;
    Status UpdateActiveStatus(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organizationID,
                              bool isActive) override;
    Status UpdatePassword(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organizationID,
                          const std::string& passwordHash) override;

private:
    std::shared_ptr<db::Database> db_;
};

}  // namespace pos::repository
