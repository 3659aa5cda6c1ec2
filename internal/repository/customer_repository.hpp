#pragma once
// The customers store. Every operation works inside one organization
// ("AND organization_id = $n"); statements run in the transaction the context
// carries, if any, and SetAsDefault runs in one of its own. An e-mail address
// names at most one customer within an organization, and at most one customer
// of an organization is the default (both kept by unique indexes as well).
//
// A lookup that matches no row fails with Error::not_found() ("record not
// found"); database errors come back as they are.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/database.hpp"
#include "internal/entities/customer_entity.hpp"
#include "internal/repository/paged_query.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::repository {

// Reads a row selected with the customer columns.
Result<entities::Customer> ScanCustomerRow(const db::Row& row, std::string_view prefix = "");

class CustomerRepository {
public:
    virtual ~CustomerRepository() = default;

    // Inserts the row (a nil id gets a random one; created_at and updated_at
    // become now); afterwards the record holds the stored values.
    virtual Status Create(const appcontext::Context& ctx, entities::Customer& customer) = 0;
    // Deletes the customer unless it is the default; true when a row was deleted.
    virtual Result<bool> Delete(const appcontext::Context& ctx, const util::Uuid& id,
                                const util::Uuid& organization_id) = 0;
    // Exact comparison of the address.
    virtual Result<entities::Customer> GetByEmail(const appcontext::Context& ctx, const std::string& email,
                                                  const util::Uuid& organization_id) = 0;
    virtual Result<entities::Customer> GetByIDAndOrganization(const appcontext::Context& ctx, const util::Uuid& id,
                                                              const util::Uuid& organization_id) = 0;
    virtual Result<entities::Customer> GetDefaultCustomer(const appcontext::Context& ctx,
                                                          const util::Uuid& organization_id) = 0;
    // One page with the count of every match. search matches name, e-mail or
    // phone (ILIKE; "%" and "_" act as wildcards); sort_by is "", "name",
    // "email", "created_at" or "updated_at" (anything else sorts as ""), by
    // default newest first; sort_order "desc" sorts downwards, anything else upwards.
    virtual Result<PagedRows<entities::Customer>> List(const appcontext::Context& ctx,
                                                       const util::Uuid& organization_id, const PageRequest& page,
                                                       const std::string& search,
                                                       const std::optional<bool>& is_active,
                                                       const std::optional<bool>& is_default,
                                                       const std::string& sort_by, const std::string& sort_order) = 0;
    // Moves the organization's default mark to the customer, in one
    // transaction; a customer not in the organization fails with the
    // not-found error and changes nothing.
    virtual Status SetAsDefault(const appcontext::Context& ctx, const util::Uuid& id,
                                const util::Uuid& organization_id) = 0;
    // Writes name, e-mail, phone, address and active flag of the row with the
    // record's id and organization (updated_at becomes now).
    virtual Status Update(const appcontext::Context& ctx, entities::Customer& customer) = 0;
};

class CustomerRepositoryImpl : public CustomerRepository {
public:
    explicit CustomerRepositoryImpl(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

    Status Create(const appcontext::Context& ctx, entities::Customer& customer) override;
    Result<bool> Delete(const appcontext::Context& ctx, const util::Uuid& id,
                        const util::Uuid& organization_id) override;
    Result<entities::Customer> GetByEmail(const appcontext::Context& ctx, const std::string& email,
                                          const util::Uuid& organization_id) override;
    Result<entities::Customer> GetByIDAndOrganization(const appcontext::Context& ctx, const util::Uuid& id,
                                                      const util::Uuid& organization_id) override;
    Result<entities::Customer> GetDefaultCustomer(const appcontext::Context& ctx,
                                                  const util::Uuid& organization_id) override;
    Result<PagedRows<entities::Customer>> List(const appcontext::Context& ctx, const util::Uuid& organization_id,
                                               const PageRequest& page, const std::string& search,
                                               const std::optional<bool>& is_active,
                                               const std::optional<bool>& is_default, const std::string& sort_by,
                                               const std::string& sort_order) override;
    Status SetAsDefault(const appcontext::Context& ctx, const util::Uuid& id,
                        const util::Uuid& organization_id) override;
    Status Update(const appcontext::Context& ctx, entities::Customer& customer) override;

private:
    std::shared_ptr<db::Database> db_;
};

}  // namespace pos::repository
