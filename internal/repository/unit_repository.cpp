/*
 * Stores units in PostgreSQL and hides deleted ones by filtering on deleted_at instead of removing
 * rows. Each method binds its values to one of the prepared statements or to a PagedQuery, runs it
 * through db_, and turns the rows into entities with ScanUnitRow. Create and Update ask for the
 * written row back and replace the caller's record with it, so defaults and times set by the
 * database reach the caller. Apart from Create, every operation names the organization in its
 * condition.
 */
#include "internal/repository/unit_repository.hpp"

#include <string>

#include "internal/repository/scan.hpp"

namespace pos::repository {

namespace {

// Defined ahead of the statements that append it: namespace-scope strings in one file are
// initialized in order of definition, so a later position would append a string not yet
// constructed.
const std::string kReturnUnit = std::string(" RETURNING ") + kUnitColumns;

// Creation can't store an inactive unit: NULLIF turns false into NULL and COALESCE turns that into
// true, while true passes unchanged. Deactivating a unit takes an Update.
const db::Statement kInsertUnit{
    "unit_insert",
    "INSERT INTO units (id, organization_id, outlet_id, name, abbreviation, is_active, created_at, updated_at) "
    // A false flag takes the column default (true), as every new unit is active.
    "VALUES ($1, $2, $3, $4, $5, COALESCE(NULLIF($6::boolean, false), true), now(), now())" + kReturnUnit};
const db::Statement kSelectUnitById{
    "unit_get_by_id", std::string("SELECT ") + kUnitColumns +
                          " FROM units WHERE id = $1 AND organization_id = $2 AND deleted_at IS NULL ORDER BY id LIMIT 1"};
// id and organization_id serve only as the key here, so an update can't move a unit to another
// organization. is_active is taken as given, unlike in the insert.
const db::Statement kUpdateUnit{
    "unit_update",
    "UPDATE units SET outlet_id = $3, name = $4, abbreviation = $5, is_active = $6, updated_at = now() "
    "WHERE id = $1 AND organization_id = $2 AND deleted_at IS NULL" + kReturnUnit};
// The deleted_at condition makes a second delete match nothing, so the first deletion time is
// kept.
const db::Statement kSoftDeleteUnit{
    "unit_soft_delete",
    "UPDATE units SET deleted_at = now() WHERE id = $1 AND organization_id = $2 AND deleted_at IS NULL"};

// The columns a create or update writes, $1..$6.
db::Params unit_params(const entities::Unit& unit) {
    // The order is a contract with both kInsertUnit and kUpdateUnit, which use the same numbering;
    // a column added here must get the same position in both.
    return db::Params()
        .add(unit.id)
        .add(unit.organization_id)
        .add(unit.outlet_id)
        .add(unit.name)
        .add(unit.abbreviation)
        .add(unit.is_active);
}

}  // namespace

// Columns are read by name, so each name here has to appear in kUnitColumns. The opt_ readers are
// for columns that may be NULL.
entities::Unit ScanUnitRow(const db::Row& row, std::string_view prefix) {
    RowReader r(row, prefix);
    entities::Unit u;
    u.id = r.uuid("id");
    u.organization_id = r.uuid("organization_id");
    u.outlet_id = r.opt_uuid("outlet_id");
    u.name = r.text("name");
    u.abbreviation = r.opt_text("abbreviation");
    u.is_active = r.boolean("is_active");
    u.deleted_at = r.opt_time("deleted_at");
    u.created_at = r.time("created_at");
    u.updated_at = r.time("updated_at");
    return u;
}

Status UnitRepositoryImpl::Create(const appcontext::Context& ctx, entities::Unit& unit) {
    auto stored = db_->run<entities::Unit>(ctx, [&](db::Session& s) -> Result<entities::Unit> {
        return ScanOne(s.exec(kInsertUnit, unit_params(unit)), ScanUnitRow);
    });
    if (!stored) return fail(stored.error());
    // Reached only after the run succeeded, so a failed insert leaves the caller's record as it
    // was.
    unit = std::move(*stored);
    return ok();
}

Status UnitRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id,
                                  const util::Uuid& organization_id) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        return RequireAffected(s.exec(kSoftDeleteUnit, db::Params().add(id).add(organization_id)));
    });
}

Result<PagedRows<entities::Unit>> UnitRepositoryImpl::GetAll(const appcontext::Context& ctx,
                                                             const util::Uuid& organization_id,
                                                             const std::optional<util::Uuid>& outlet_id,
                                                             const PageRequest& page, const std::string& search) {
    PagedQuery q("units", kUnitColumns);
    q.where("organization_id = {p}", organization_id).where("deleted_at IS NULL");
    if (outlet_id) q.where("outlet_id = {p}", *outlet_id);
    // One bound value serves both places. A unit without an abbreviation can still match by name,
    // since true OR NULL is true in SQL.
    if (!search.empty()) q.where("(name ILIKE {p} OR abbreviation ILIKE {p})", "%" + search + "%");
    // The id breaks ties between units created at the same instant; without it such rows could
    // repeat or vanish between pages.
    q.order_by("created_at DESC, id");
    return db_->run<PagedRows<entities::Unit>>(ctx, [&](db::Session& s) { return q.run(s, page, ScanUnitRow); });
}

Result<entities::Unit> UnitRepositoryImpl::GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                   const util::Uuid& organization_id) {
    return db_->run<entities::Unit>(ctx, [&](db::Session& s) {
        return ScanOne(s.exec(kSelectUnitById, db::Params().add(id).add(organization_id)), ScanUnitRow);
    });
}

db::Pending<entities::Unit> UnitRepositoryImpl::QueueGetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                             const util::Uuid& organization_id) {
    // The reader captures nothing, so it holds no reference to this call's arguments when the rows
    // are read later.
    return db_->queue<entities::Unit>(ctx, kSelectUnitById, db::Params().add(id).add(organization_id),
                                      [](const db::Rows& rows) { return ScanOne(rows, ScanUnitRow); });
}

Status UnitRepositoryImpl::Update(const appcontext::Context& ctx, entities::Unit& unit) {
    auto stored = db_->run<entities::Unit>(ctx, [&](db::Session& s) -> Result<entities::Unit> {
        auto res = s.exec(kUpdateUnit, unit_params(unit));
        // Checked before ScanOne so that a missing unit is reported as a write that affected no
        // rows, not as a failed lookup.
        if (res.empty()) return fail(NoRowsAffected());
        return ScanOne(res, ScanUnitRow);
    });
    if (!stored) return fail(stored.error());
    unit = std::move(*stored);
    return ok();
}

}  // namespace pos::repository
