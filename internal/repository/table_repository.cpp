/*
 * Keeps dining tables in SQL and turns result rows into table entities, with the occupying order
 * attached where the statement joins it. Column lists are shared between the statement texts and
 * the scan functions, so a statement and the function that reads its rows have to be chosen
 * together: joined rows carry the order under "o_", while inserts and updates return the bare
 * table columns. Each method binds its parameters in placeholder order inside a db_->run callback
 * and passes the rows to ScanOne, ScanRows or the paged query. Occupy, release and delete look at
 * no columns, and occupy and delete judge success by the affected row count.
 */
#include "internal/repository/table_repository.hpp"

#include <string>

#include "internal/repository/columns.hpp"
#include "internal/repository/scan.hpp"

namespace pos::repository {

// Start time and order id go through the optional readers, so a free table gives empty values
// instead of a zero time and a nil id. The order itself is not filled here; ScanTableWithOrderRow
// adds it.
Result<entities::Table> ScanTableRow(const db::Row& row, std::string_view prefix) {
    RowReader r(row, prefix);
    entities::Table t;
    t.id = r.uuid("id");
    t.organization_id = r.uuid("organization_id");
    t.outlet_id = r.uuid("outlet_id");
    t.table_name = r.text("table_name");
    t.start_time = r.opt_time("start_time");
    t.status = r.text("status");
    t.order_id = r.opt_uuid("order_id");
    t.payment_amount = r.number("payment_amount");
    t.position_x = r.number("position_x");
    t.position_y = r.number("position_y");
    t.capacity = r.integer("capacity");
    t.is_active = r.boolean("is_active");
    // Metadata is the one column whose reading can fail, which is why the function returns a
    // Result; malformed JSON rejects the whole row, and through ScanRows the whole list.
    auto metadata = r.metadata("metadata");
    if (!metadata) return fail(metadata.error());
    t.metadata = std::move(*metadata);
    t.created_at = r.time("created_at");
    t.updated_at = r.time("updated_at");
    return t;
}

namespace {

// This list feeds the RETURNING clauses as it stands and the selects through QualifiedColumns. A
// column added here reaches the entity only when ScanTableRow reads it too, and a column that
// ScanTableRow reads must be listed here.
constexpr const char* kTableColumns =
    "id, organization_id, outlet_id, table_name, start_time, status, order_id, payment_amount, position_x, "
    "position_y, capacity, is_active, metadata, created_at, updated_at";
// The occupying order's own columns, read under the prefix "o_".
constexpr const char* kTableOrderColumns =
    "id, organization_id, outlet_id, user_id, customer_id, order_number, table_number, order_type, status, "
    "subtotal, tax_amount, discount_amount, total_amount, metadata, created_at, updated_at";

// A table with its order: only an order of the table's own organization is joined.
const std::string kSelectWithOrder =
    "SELECT " + QualifiedColumns("t", kTableColumns) + ", " + QualifiedColumns("o", kTableOrderColumns, "o_") +
    " FROM tables t LEFT JOIN orders o ON o.id = t.order_id AND o.organization_id = t.organization_id";
// Rows of this select have no "o_" columns, so they must be read with ScanTableRow;
// ScanTableWithOrderRow would ask for an "o_id" that is not there. Objects at namespace scope are
// initialized in the order of their definition, so the select texts must stay above the statements
// built from them.
const std::string kSelectWithoutOrder = "SELECT " + QualifiedColumns("t", kTableColumns) + " FROM tables t";

// Both timestamps come from now(), which holds one value throughout a transaction, so a new row
// starts with created_at equal to updated_at. RETURNING hands back the stored row without a second
// query.
const db::Statement kInsertTable{
    "table_insert",
    std::string("INSERT INTO tables (id, organization_id, outlet_id, table_name, start_time, status, order_id, "
                "payment_amount, position_x, position_y, capacity, is_active, metadata, created_at, updated_at) "
                "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13::jsonb, now(), now()) RETURNING ") +
        kTableColumns};
// The organization test is on the table, so the id of another organization's table yields no row.
const db::Statement kSelectTableById{"table_get_by_id",
                                     kSelectWithOrder + " WHERE t.id = $1 AND t.organization_id = $2 "
                                                        "ORDER BY t.id LIMIT 1"};
// Should several tables name the same order, the one with the lowest id is returned.
const db::Statement kSelectTableByOrderId{"table_get_by_order_id",
                                          kSelectWithOrder + " WHERE t.order_id = $1 AND t.organization_id = $2 "
                                                             "ORDER BY t.id LIMIT 1"};
// The id after the name settles the order of tables that share a name, so repeated reads list them
// alike.
const db::Statement kSelectTablesByOrganization{
    "table_get_by_organization", kSelectWithOrder + " WHERE t.organization_id = $1 ORDER BY t.table_name, t.id"};
const db::Statement kSelectTablesByOutlet{
    "table_get_by_outlet",
    kSelectWithOrder + " WHERE t.outlet_id = $1 AND t.organization_id = $2 ORDER BY t.table_name, t.id"};
// Inactive tables are left out even when their status is "available".
const db::Statement kSelectAvailableTables{
    "table_get_available",
    kSelectWithoutOrder + " WHERE t.outlet_id = $1 AND t.organization_id = $2 AND t.status = 'available' AND "
                          "t.is_active = true ORDER BY t.table_name, t.id"};
// The order comes from a LEFT JOIN, so an occupied table is still listed when no order of its
// organization matches its order_id.
const db::Statement kSelectOccupiedTables{
    "table_get_occupied",
    kSelectWithOrder + " WHERE t.outlet_id = $1 AND t.organization_id = $2 AND t.status = 'occupied' AND "
                       "t.is_active = true ORDER BY t.table_name, t.id"};
// The status test and the write are one statement: a concurrent occupation
// waits for the row and then finds it no longer free.
const db::Statement kOccupyTable{"table_occupy",
                                 "UPDATE tables SET status = 'occupied', order_id = $3, start_time = $4, "
                                 "updated_at = now() WHERE id = $1 AND organization_id = $2 AND "
                                 "status IN ('available', 'cleaning')"};
// The amount replaces the earlier one and is not added to it: a row holding 20 that is released
// with 35 ends at 35.
const db::Statement kReleaseTable{"table_release",
                                  "UPDATE tables SET order_id = NULL, start_time = NULL, status = 'available', "
                                  "payment_amount = $3, updated_at = now() WHERE id = $1 AND organization_id = $2"};
// order_id, start_time and payment_amount are missing from the SET list but present in RETURNING,
// so the caller gets their current stored values back, not the ones in its own record.
const db::Statement kUpdateTable{
    "table_update",
    std::string("UPDATE tables SET table_name = $3, status = $4, position_x = $5, position_y = $6, capacity = $7, "
                "is_active = $8, metadata = $9::jsonb, updated_at = now() WHERE id = $1 AND organization_id = $2 "
                "RETURNING ") +
        kTableColumns};
// An occupied table is never deleted, even when it became occupied after the caller looked.
const db::Statement kDeleteTable{"table_delete",
                                 "DELETE FROM tables WHERE id = $1 AND organization_id = $2 AND "
                                 "status IS DISTINCT FROM 'occupied'"};

// List: the page reads the tables with their orders.
const std::string kTablesWithOrders = "tables t LEFT JOIN orders o ON o.id = t.order_id AND "
                                      "o.organization_id = t.organization_id";
// The aliases must match those of kSelectWithOrder, since ScanTableWithOrderRow reads both the
// paged rows and the plain selects.
const std::string kTableWithOrderColumns =
    QualifiedColumns("t", kTableColumns) + ", " + QualifiedColumns("o", kTableOrderColumns, "o_");

// The occupying order's own columns, as a joined row carries them under "o_".
Result<entities::Order> ScanTableOrderRow(const db::Row& row, std::string_view prefix) {
    // The reader puts the prefix before each name, so with "o_" the call for "id" reads column
    // "o_id" and cannot pick up the table's own "id".
    RowReader r(row, prefix);
    entities::Order o;
    o.id = r.uuid("id");
    o.organization_id = r.uuid("organization_id");
    o.outlet_id = r.uuid("outlet_id");
    o.user_id = r.uuid("user_id");
    o.customer_id = r.opt_uuid("customer_id");
    o.order_number = r.text("order_number");
    o.table_number = r.opt_text("table_number");
    o.order_type = r.text("order_type");
    o.status = r.text("status");
    o.subtotal = r.number("subtotal");
    o.tax_amount = r.number("tax_amount");
    o.discount_amount = r.number("discount_amount");
    o.total_amount = r.number("total_amount");
    // A joined order with malformed metadata fails here, and the caller then gives up the table
    // along with it.
    auto metadata = r.metadata("metadata");
    if (!metadata) return fail(metadata.error());
    o.metadata = std::move(*metadata);
    o.created_at = r.time("created_at");
    o.updated_at = r.time("updated_at");
    return o;
}

// A table with its occupying order, when the row joined one.
Result<entities::Table> ScanTableWithOrderRow(const db::Row& row, std::string_view prefix) {
    // The prefix applies to the table's columns alone; the order's columns are always looked up
    // under "o_".
    auto t = ScanTableRow(row, prefix);
    if (!t) return t;
    // A LEFT JOIN without a match leaves all "o_" columns NULL, and the order's id tells that case
    // apart. Without this test a free table would get an order with a nil id and zero amounts. An
    // order_id naming another organization's order also ends here: the id stays set and no order
    // is attached.
    if (!RowReader(row).is_null("o_id")) {
        auto order = ScanTableOrderRow(row, "o_");
        if (!order) return fail(order.error());
        t->order = std::move(*order);
    }
    return t;
}

// Replaces a null JSON value with an empty object, so that an unset metadata field is stored as {}
// and not as a JSON null.
db::Params& add_metadata(db::Params& p, const util::JsonMap& metadata) {
    return p.add_json(metadata.is_null() ? util::JsonMap::object() : metadata);
}

}  // namespace

Status TableRepository::Create(const appcontext::Context& ctx, entities::Table& table) {
    // Works on the caller's record before the insert, so what it sets there remains even when the
    // insert fails.
    table.BeforeCreate();
    auto stored = db_->run<entities::Table>(ctx, [&](db::Session& s) -> Result<entities::Table> {
        db::Params p;
        // The calls follow $1 to $12 of kInsertTable, and metadata comes last as $13. Moving one
        // call shifts the values into the wrong columns.
        p.add(table.id)
            .add(table.organization_id)
            .add(table.outlet_id)
            .add(table.table_name)
            .add(table.start_time)
            .add(table.status)
            .add(table.order_id)
            .add(table.payment_amount)
            .add(table.position_x)
            .add(table.position_y)
            .add(table.capacity)
            .add(table.is_active);
        add_metadata(p, table.metadata);
        return ScanOne(s.exec(kInsertTable, p), ScanTableRow);
    });
    if (!stored) return fail(stored.error());
    // Replaces the whole record with the stored row, which brings in the database timestamps.
    // ScanTableRow fills no order, so one attached before the call is not kept.
    table = std::move(*stored);
    return ok();
}

Result<bool> TableRepository::Delete(const appcontext::Context& ctx, const util::Uuid& id,
                                     const util::Uuid& organization_id) {
    return db_->run<bool>(ctx, [&](db::Session& s) -> Result<bool> {
        // False covers three cases that the count cannot tell apart: no such table, a table of
        // another organization, and an occupied one.
        return s.exec(kDeleteTable, db::Params().add(id).add(organization_id)).affected_rows() > 0;
    });
}

Result<std::vector<entities::Table>> TableRepository::GetAvailableTables(const appcontext::Context& ctx,
                                                                         const util::Uuid& outlet_id,
                                                                         const util::Uuid& organization_id) {
    return db_->run<std::vector<entities::Table>>(ctx, [&](db::Session& s) {
        // An outlet without free tables gives an empty list, not an error; the same holds for the
        // other list reads.
        return ScanRows(s.exec(kSelectAvailableTables, db::Params().add(outlet_id).add(organization_id)), ScanTableRow);
    });
}

Result<entities::Table> TableRepository::GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                 const util::Uuid& organization_id) {
    return db_->run<entities::Table>(ctx, [&](db::Session& s) -> Result<entities::Table> {
        return ScanOne(s.exec(kSelectTableById, db::Params().add(id).add(organization_id)), ScanTableWithOrderRow);
    });
}

Result<entities::Table> TableRepository::GetByOrderID(const appcontext::Context& ctx, const util::Uuid& order_id,
                                                      const util::Uuid& organization_id) {
    return db_->run<entities::Table>(ctx, [&](db::Session& s) -> Result<entities::Table> {
        // An order that sits at no table gives the not-found error from ScanOne.
        return ScanOne(s.exec(kSelectTableByOrderId, db::Params().add(order_id).add(organization_id)),
                       ScanTableWithOrderRow);
    });
}

Result<std::vector<entities::Table>> TableRepository::GetByOrganizationID(const appcontext::Context& ctx,
                                                                          const util::Uuid& organization_id) {
    return db_->run<std::vector<entities::Table>>(ctx, [&](db::Session& s) {
        return ScanRows(s.exec(kSelectTablesByOrganization, db::Params().add(organization_id)), ScanTableWithOrderRow);
    });
}

Result<std::vector<entities::Table>> TableRepository::GetByOutletID(const appcontext::Context& ctx,
                                                                    const util::Uuid& outlet_id,
                                                                    const util::Uuid& organization_id) {
    return db_->run<std::vector<entities::Table>>(ctx, [&](db::Session& s) {
        return ScanRows(s.exec(kSelectTablesByOutlet, db::Params().add(outlet_id).add(organization_id)), ScanTableWithOrderRow);
    });
}

Result<std::vector<entities::Table>> TableRepository::GetOccupiedTables(const appcontext::Context& ctx,
                                                                        const util::Uuid& outlet_id,
                                                                        const util::Uuid& organization_id) {
    return db_->run<std::vector<entities::Table>>(ctx, [&](db::Session& s) {
        return ScanRows(s.exec(kSelectOccupiedTables, db::Params().add(outlet_id).add(organization_id)), ScanTableWithOrderRow);
    });
}

Result<PagedRows<entities::Table>> TableRepository::List(const appcontext::Context& ctx,
                                                         const TableListFilter& filter, const PageRequest& page) {
    // The first text is the FROM part and the second the column list. {p} marks the place of the
    // bound value, so conditions can be left out without renumbering the others.
    PagedQuery q(kTablesWithOrders, kTableWithOrderColumns);
    if (filter.organization_id) q.where("t.organization_id = {p}", *filter.organization_id);
    if (filter.outlet_id) q.where("t.outlet_id = {p}", *filter.outlet_id);
    if (filter.status) q.where("t.status = {p}", *filter.status);
    // Tests whether the filter was given, not its value: false lists the inactive tables, and an
    // unset filter lists both kinds.
    if (filter.is_active) q.where("t.is_active = {p}", *filter.is_active);
    // "bar" becomes "%bar%" and matches "Bar 2", as ILIKE ignores case. The text is passed as a
    // value and is not joined into the SQL.
    if (!filter.search.empty()) q.where("t.table_name ILIKE {p}", "%" + filter.search + "%");
    // The unique id makes the order total; with names alone, tables sharing a name could appear on
    // two pages or on none.
    q.order_by("t.table_name, t.id");
    return db_->run<PagedRows<entities::Table>>(ctx, [&](db::Session& s) { return q.run(s, page, ScanTableWithOrderRow); });
}

Status TableRepository::OccupyTable(const appcontext::Context& ctx, const util::Uuid& id,
                                    const util::Uuid& organization_id, const util::Uuid& order_id,
                                    const std::optional<util::Timestamp>& start_time) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        auto res =
            s.exec(kOccupyTable, db::Params().add(id).add(organization_id).add(order_id).add(start_time));
        // The row count is the only sign of a refusal, because an UPDATE that matches nothing is
        // no database error. If two orders go for one free table, the first changes 1 row and the
        // second changes 0 and gets the conflict.
        if (res.affected_rows() == 0) return fail(Error::conflict(kTableNotAvailable));
        return ok();
    });
}

Status TableRepository::ReleaseTable(const appcontext::Context& ctx, const util::Uuid& id,
                                     const util::Uuid& organization_id, double payment_amount) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        // The row count is deliberately not checked, so releasing a table twice succeeds both
        // times, and the second call overwrites the amount.
        s.exec(kReleaseTable, db::Params().add(id).add(organization_id).add(payment_amount));
        return ok();
    });
}

Status TableRepository::Update(const appcontext::Context& ctx, entities::Table& table) {
    auto stored = db_->run<entities::Table>(ctx, [&](db::Session& s) -> Result<entities::Table> {
        db::Params p;
        p.add(table.id)
            .add(table.organization_id)
            .add(table.table_name)
            .add(table.status)
            .add(table.position_x)
            .add(table.position_y)
            .add(table.capacity)
            .add(table.is_active);
        add_metadata(p, table.metadata);
        // With no matching id and organization, RETURNING yields no row and ScanOne fails with not
        // found; the caller's record is then left unchanged.
        return ScanOne(s.exec(kUpdateTable, p), ScanTableRow);
    });
    if (!stored) return fail(stored.error());
    // The loaded order stays with the record.
    auto order = std::move(table.order);
    // The stored record carries no order, so this assignment would wipe the loaded one had it not
    // been moved out first.
    table = std::move(*stored);
    table.order = std::move(order);
    return ok();
}

}  // namespace pos::repository
