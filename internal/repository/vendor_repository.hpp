#pragma once
// The vendors store. Reads and writes by id are scoped to the organization in
// the statement itself; a lookup that matches no row fails with
// Error::not_found() ("record not found"); database errors come back as they are.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/database.hpp"
#include "internal/entities/vendor_entity.hpp"
#include "internal/models/vendor_model.hpp"
#include "internal/repository/paged_query.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::repository {

// The vendor columns in record order.
inline constexpr const char* kVendorColumns =
    "id, organization_id, name, email, phone_number, address, contact_person, tax_number, payment_terms, notes, "
    "is_active, created_at, updated_at";
// Reads one row selected with kVendorColumns (prefix as for ScanUnitRow).
entities::Vendor ScanVendorRow(const db::Row& r, std::string_view prefix = "");

class VendorRepository {
public:
    virtual ~VendorRepository() = default;

    // Inserts the row (a nil id is given a random one); the record then holds
    // the stored times.
    virtual Status Create(const appcontext::Context& ctx, entities::Vendor& vendor) = 0;
    // Removes the organization's row with this id; no such row is no failure.
    virtual Status Delete(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) = 0;
    virtual Result<std::vector<entities::Vendor>> GetActiveVendors(const appcontext::Context& ctx,
                                                                   const util::Uuid& organization_id) = 0;
    virtual Result<entities::Vendor> GetByEmail(const appcontext::Context& ctx, const std::string& email,
                                                const util::Uuid& organization_id) = 0;
    virtual Result<entities::Vendor> GetByIDAndOrganizationID(const appcontext::Context& ctx, const util::Uuid& id,
                                                              const util::Uuid& organization_id) = 0;
    virtual Result<entities::Vendor> GetByName(const appcontext::Context& ctx, const std::string& name,
                                               const util::Uuid& organization_id) = 0;
    // One page, newest first, with the count of every match. A search matches
    // name, e-mail or contact person (lower-cased LIKE; "%" and "_" act as
    // wildcards) as one group beside the organization condition.
    virtual Result<PagedRows<entities::Vendor>> List(const appcontext::Context& ctx,
                                                     const util::Uuid& organization_id,
                                                     const models::VendorFilters& filters, std::int64_t page,
                                                     std::int64_t limit) = 0;
    // Writes every column of the organization's row with the record's id
    // (updated_at becomes now); no such row fails with Error::not_found().
    virtual Status Update(const appcontext::Context& ctx, entities::Vendor& vendor) = 0;
};

class VendorRepositoryImpl : public VendorRepository {
public:
    explicit VendorRepositoryImpl(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

    Status Create(const appcontext::Context& ctx, entities::Vendor& vendor) override;
    Status Delete(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) override;
    Result<std::vector<entities::Vendor>> GetActiveVendors(const appcontext::Context& ctx,
                                                           const util::Uuid& organization_id) override;
    Result<entities::Vendor> GetByEmail(const appcontext::Context& ctx, const std::string& email,
                                        const util::Uuid& organization_id) override;
    Result<entities::Vendor> GetByIDAndOrganizationID(const appcontext::Context& ctx, const util::Uuid& id,
                                                      const util::Uuid& organization_id) override;
    Result<entities::Vendor> GetByName(const appcontext::Context& ctx, const std::string& name,
                                       const util::Uuid& organization_id) override;
    Result<PagedRows<entities::Vendor>> List(const appcontext::Context& ctx, const util::Uuid& organization_id,
                                             const models::VendorFilters& filters, std::int64_t page,
                                             std::int64_t limit) override;
    Status Update(const appcontext::Context& ctx, entities::Vendor& vendor) override;

private:
    std::shared_ptr<db::Database> db_;
};

}  // namespace pos::repository
