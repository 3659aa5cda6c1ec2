/*
 * Reads and writes rows of the outlets table and turns them into Outlet records. Fixed statements
 * carry the single-record work, while Count and List build their query from the caller's filters
 * through one shared helper. Parameters go out through insert_params and rows come back through
 * ScanOutletRow, so the column list, the placeholder numbers and the scanner have to change
 * together. Create and Update write the stored row back into the caller's record, and Update falls
 * back to Create when there is no row to update.
 */
#include "internal/repository/outlet_repository.hpp"

#include <array>
#include <string>

#include "internal/repository/paged_query.hpp"
#include "internal/repository/scan.hpp"

namespace pos::repository {

namespace {

// Columns a caller may filter Count and List on.
constexpr std::array<std::string_view, 8> kOutletFilterColumns = {
    "id", "organization_id", "name", "address", "timezone", "currency", "tax_rate", "is_active",
};

// These two strings must stay above the statements that append them: namespace-scope objects in
// one file are initialized from top to bottom.
const std::string kSelectOutlets = std::string("SELECT ") + kOutletColumns + " FROM outlets";
const std::string kReturnOutlet = std::string(" RETURNING ") + kOutletColumns;

// An empty or NULL currency becomes 'USD': NULLIF turns '' into NULL and COALESCE then picks the
// default, while 'EUR' passes through unchanged. RETURNING hands the chosen value and the database
// timestamps back to Create.
const db::Statement kInsertOutlet{
    "outlet_insert",
    "INSERT INTO outlets (id, organization_id, name, address, timezone, currency, tax_rate, is_active, created_at, "
    "updated_at) VALUES ($1, $2, $3, $4, $5, COALESCE(NULLIF($6, ''), 'USD'), $7, $8, now(), now())" + kReturnOutlet};
const db::Statement kDeleteOutlet{"outlet_delete", "DELETE FROM outlets WHERE id = $1"};
const db::Statement kDeleteOrganizationOutlet{"outlet_delete_in_organization",
                                              "DELETE FROM outlets WHERE id = $1 AND organization_id = $2"};
const db::Statement kSelectOrganizationOutletById{
    "outlet_get_by_id_in_organization", kSelectOutlets + " WHERE id = $1 AND organization_id = $2 ORDER BY id LIMIT 1"};
// The id breaks ties between outlets created at the same moment, so the order is the same on each
// read.
const db::Statement kSelectOutletsByOrganization{"outlet_list_by_organization",
                                                 kSelectOutlets + " WHERE organization_id = $1 ORDER BY created_at, id"};
// The placeholders follow insert_params, the same as for the insert. $2 stands in the WHERE clause
// and not in SET, so an update can't move an outlet to another organization; a wrong organization
// matches no row.
const db::Statement kUpdateOutlet{
    "outlet_update",
    "UPDATE outlets SET name = $3, address = $4, timezone = $5, currency = $6, tax_rate = $7, is_active = $8, "
    "updated_at = now() WHERE id = $1 AND organization_id = $2" + kReturnOutlet};
const db::Statement kUpdateOutletActive{"outlet_update_active",
                                        "UPDATE outlets SET is_active = $2, updated_at = now() WHERE id = $1"};

// Binds $1 to $8 in the order that both kInsertOutlet and kUpdateOutlet expect; a column added
// here shifts the numbers in both. The timestamps are left out because the SQL sets them with
// now().
db::Params insert_params(const entities::Outlet& o) {
    db::Params p;
    p.add(o.id).add(o.organization_id).add(o.name).add(o.address).add(o.timezone).add(o.currency).add(o.tax_rate)
        .add(o.is_active);
    return p;
}

// Builds the query that Count and List share, so a total and a page rest on the same conditions. A
// filter error is returned here, before the callers open a session.
Result<PagedQuery> list_query(const Filters& filters) {
    PagedQuery q("outlets", kOutletColumns);
    if (auto st = AddEqualityFilters(q, filters, kOutletFilterColumns); !st) return fail(st.error());
    // Paging by offset needs a total order: without the id, outlets with equal created_at could
    // repeat or go missing between pages.
    q.order_by("created_at, id");
    return q;
}

}  // namespace

// Columns are read by name, so each name here must appear in kOutletColumns. Address and timezone
// use the optional reader and may be absent from the record.
entities::Outlet ScanOutletRow(const db::Row& row, std::string_view prefix) {
    RowReader r(row, prefix);
    entities::Outlet o;
    o.id = r.uuid("id");
    o.organization_id = r.uuid("organization_id");
    o.name = r.text("name");
    o.address = r.opt_text("address");
    o.timezone = r.opt_text("timezone");
    o.currency = r.text("currency");
    o.tax_rate = r.number("tax_rate");
    o.is_active = r.boolean("is_active");
    o.created_at = r.time("created_at");
    o.updated_at = r.time("updated_at");
    return o;
}

Result<std::int64_t> OutletRepositoryImpl::Count(const appcontext::Context& ctx, const Filters& filters) {
    auto q = list_query(filters);
    if (!q) return fail(q.error());
    return db_->run<std::int64_t>(ctx, [&](db::Session& s) -> Result<std::int64_t> { return q->count(s); });
}

Status OutletRepositoryImpl::Create(const appcontext::Context& ctx, entities::Outlet& outlet) {
    // Must run before insert_params reads the record, since the id it may fill in is bound as $1.
    outlet.BeforeCreate();
    auto stored = db_->run<entities::Outlet>(
        ctx, [&](db::Session& s) { return ScanOne(s.exec(kInsertOutlet, insert_params(outlet)), ScanOutletRow); });
    if (!stored) return fail(stored.error());
    // Reached only on success; after a database error the record keeps the caller's values, apart
    // from what BeforeCreate set.
    outlet = std::move(*stored);
    return ok();
}

Status OutletRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        // The result is dropped, so a caller can't tell a deleted row from an id that matched
        // nothing.
        s.exec(kDeleteOutlet, db::Params().add(id));
        return ok();
    });
}

Status OutletRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id,
                                    const util::Uuid& organization_id) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kDeleteOrganizationOutlet, db::Params().add(id).add(organization_id));
        return ok();
    });
}

Result<entities::Outlet> OutletRepositoryImpl::GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                       const util::Uuid& organization_id) {
    return db_->run<entities::Outlet>(ctx, [&](db::Session& s) {
        return ScanOne(s.exec(kSelectOrganizationOutletById, db::Params().add(id).add(organization_id)), ScanOutletRow);
    });
}

Result<std::vector<entities::Outlet>> OutletRepositoryImpl::GetByOrganizationID(const appcontext::Context& ctx,
                                                                                const util::Uuid& organization_id) {
    return db_->run<std::vector<entities::Outlet>>(ctx, [&](db::Session& s) {
        return ScanRows(s.exec(kSelectOutletsByOrganization, db::Params().add(organization_id)), ScanOutletRow);
    });
}

Result<PagedRows<entities::Outlet>> OutletRepositoryImpl::GetByOrganizationIDWithPagination(
    const appcontext::Context& ctx, const util::Uuid& organization_id, std::int64_t limit, std::int64_t offset) {
    // Goes through List with a single filter, so ordering and paging stay the same as there. The
    // key has to remain in kOutletFilterColumns for this call to work.
    return List(ctx, Filters{{"organization_id", util::to_string(organization_id)}}, limit, offset);
}

Result<PagedRows<entities::Outlet>> OutletRepositoryImpl::List(const appcontext::Context& ctx, const Filters& filters,
                                                               std::int64_t limit, std::int64_t offset) {
    auto q = list_query(filters);
    if (!q) return fail(q.error());
    return db_->run<PagedRows<entities::Outlet>>(
        ctx, [&](db::Session& s) { return q->run_window(s, limit, offset, ScanOutletRow); });
}

Status OutletRepositoryImpl::Update(const appcontext::Context& ctx, entities::Outlet& outlet) {
    if (util::is_nil(outlet.id)) return Create(ctx, outlet);
    // Reads into a vector instead of using ScanOne, so that a missing row shows up as an empty
    // list and stays distinct from a database error. The update and the fallback insert are
    // separate run calls; they share a transaction only if the context carries one.
    auto stored = db_->run<std::vector<entities::Outlet>>(
        ctx, [&](db::Session& s) { return ScanRows(s.exec(kUpdateOutlet, insert_params(outlet)), ScanOutletRow); });
    if (!stored) return fail(stored.error());
    // Saving a record whose row is gone writes it anew.
    if (stored->empty()) return Create(ctx, outlet);
    outlet = std::move(stored->front());
    return ok();
}

Status OutletRepositoryImpl::UpdateActiveStatus(const appcontext::Context& ctx, const util::Uuid& id, bool is_active) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        // Touches only the flag and updated_at, so it doesn't overwrite other columns with values
        // from an older copy of the record.
        s.exec(kUpdateOutletActive, db::Params().add(id).add(is_active));
        return ok();
    });
}

}  // namespace pos::repository
