#pragma once
// The units store. Every read skips deleted units ("deleted_at IS NULL"), and
// every operation runs in the transaction the context carries, if any. A lookup
// that matches no row fails with Error::not_found() ("record not found");
// database errors come back as they are, without added text.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/database.hpp"
#include "internal/entities/unit_entity.hpp"
#include "internal/repository/paged_query.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::repository {

// The unit columns in record order, for statements that read whole units.
inline constexpr const char* kUnitColumns =
    "id, organization_id, outlet_id, name, abbreviation, is_active, deleted_at, created_at, updated_at";
// Reads one row selected with kUnitColumns (prefix: a column-name prefix such as
// "unit_" when the columns were selected under aliases).
entities::Unit ScanUnitRow(const db::Row& r, std::string_view prefix = "");

class UnitRepository {
public:
    virtual ~UnitRepository() = default;

    // Inserts the record as it is (the caller gives it its id); afterwards it
    // holds the stored values.
    virtual Status Create(const appcontext::Context& ctx, entities::Unit& unit) = 0;
    // Marks the live unit deleted; no live unit with that id in the organization
    // fails with "no rows affected".
    virtual Status Delete(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) = 0;
    // One page (already clamped) of the organization's live units, newest first,
    // with the count of every match; an outlet narrows to units naming it, a
    // non-empty search matches name or abbreviation (ILIKE, "%" and "_" act as wildcards).
    virtual Result<PagedRows<entities::Unit>> GetAll(const appcontext::Context& ctx, const util::Uuid& organization_id,
                                                     const std::optional<util::Uuid>& outlet_id, const PageRequest& page,
                                                     const std::string& search) = 0;
    // The live unit with this id in the organization.
    virtual Result<entities::Unit> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                           const util::Uuid& organization_id) = 0;
    // GetByID sent ahead inside a unit of work (db::Database::queue).
    virtual db::Pending<entities::Unit> QueueGetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                     const util::Uuid& organization_id) = 0;
    // Writes every column of the live row with the record's id and organization
    // (updated_at becomes now); no such row fails with "no rows affected".
    virtual Status Update(const appcontext::Context& ctx, entities::Unit& unit) = 0;
};

class UnitRepositoryImpl : public UnitRepository {
public:
    explicit UnitRepositoryImpl(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

    Status Create(const appcontext::Context& ctx, entities::Unit& unit) override;
    Status Delete(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) override;
    Result<PagedRows<entities::Unit>> GetAll(const appcontext::Context& ctx, const util::Uuid& organization_id,
                                             const std::optional<util::Uuid>& outlet_id, const PageRequest& page,
                                             const std::string& search) override;
    Result<entities::Unit> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                   const util::Uuid& organization_id) override;
    db::Pending<entities::Unit> QueueGetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                             const util::Uuid& organization_id) override;
    Status Update(const appcontext::Context& ctx, entities::Unit& unit) override;

private:
    std::shared_ptr<db::Database> db_;
};

}  // namespace pos::repository
