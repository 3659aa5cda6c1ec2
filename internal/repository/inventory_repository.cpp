/*
 * Keeps the stock of each product at each outlet in PostgreSQL and offers reads, filtered lists,
 * saves and quantity changes. Adjusting or setting a quantity goes through change_or_create, which
 * tries an update, then an insert, then the update again, inside a transaction that the context
 * carries or in_transaction opens. Reads turn result rows into entities with ScanInventoryRow, and
 * load_relations then attaches products, categories and outlets for all rows together. A stock row
 * holds no organization id, so calls limited to an organization check it through the outlet.
 */
#include "internal/repository/inventory_repository.hpp"

#include "internal/repository/scan.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "internal/db/statement_cache.hpp"
#include "internal/db/tx_manager.hpp"
#include "internal/repository/category_repository.hpp"
#include "internal/repository/filters.hpp"
#include "internal/repository/outlet_repository.hpp"
#include "internal/repository/product_repository.hpp"
#include "internal/util/shapes.hpp"

namespace pos::repository {

namespace {

// Rows with every column qualified, for statements that join products.
constexpr const char* kInventoryQualifiedColumns =
    "inventory.id, inventory.outlet_id, inventory.product_id, inventory.quantity, inventory.reorder_level, "
    "inventory.updated_at";

// The clamped change of one row in one statement, so that concurrent changes add up.
const db::Statement kAddToQuantity{"inventory_add_quantity",
    std::string("UPDATE inventory SET quantity = GREATEST(quantity + $3::bigint, 0), updated_at = now() "
                "WHERE product_id = $1 AND outlet_id = $2 RETURNING ") +
    kInventoryColumns};
// Takes its params in the same order as kAddToQuantity, so that change_or_create can run either
// one. A negative value is stored as 0.
const db::Statement kSetQuantity{"inventory_set_quantity",
    std::string("UPDATE inventory SET quantity = GREATEST($3::bigint, 0), updated_at = now() "
                "WHERE product_id = $1 AND outlet_id = $2 RETURNING ") +
    kInventoryColumns};
// Creates the missing row; a row inserted meanwhile by another request wins and
// this insert gives no row (the caller then changes that one).
const db::Statement kInsertMissingRow{"inventory_insert_missing",
    std::string("INSERT INTO inventory (id, outlet_id, product_id, quantity, reorder_level, updated_at) "
                "VALUES ($1, $2, $3, GREATEST($4::bigint, 0), 0, now()) "
                "ON CONFLICT (outlet_id, product_id) DO NOTHING RETURNING ") +
    kInventoryColumns};
// Has no ON CONFLICT clause, so a second row for the same outlet and product fails instead of
// being skipped. The quantity is stored as given, without the clamp at 0.
const db::Statement kInsertRow{"inventory_insert",
    std::string("INSERT INTO inventory (id, outlet_id, product_id, quantity, reorder_level, updated_at) "
                "VALUES ($1, $2, $3, $4, $5, now()) RETURNING ") +
    kInventoryColumns};
// Writes the quantity as a value, not as a change, so an adjustment made after the caller read the
// row is overwritten. Use the adding statement where changes must add up.
const db::Statement kUpdateRow{"inventory_update",
    std::string("UPDATE inventory SET outlet_id = $2, product_id = $3, quantity = $4, reorder_level = $5, "
                "updated_at = now() WHERE id = $1 RETURNING ") +
    kInventoryColumns};
// A row of another organization is not matched, so deleting it looks the same as deleting an id
// that does not exist.
const db::Statement kDeleteRow{"inventory_delete",
    "DELETE FROM inventory WHERE id = $1 AND outlet_id IN (SELECT id FROM outlets WHERE organization_id = $2)"};
// Looks at the id alone, with no test of the organization; a caller that needs one uses the next
// statement.
const db::Statement kSelectById{"inventory_get_by_id",
    std::string("SELECT ") + kInventoryColumns + " FROM inventory WHERE id = $1 ORDER BY id LIMIT 1"};
// A stock row belongs to the organization of its outlet.
const db::Statement kSelectOrganizationRowById{
    "inventory_get_by_id_in_organization",
    std::string("SELECT ") + kInventoryColumns +
        " FROM inventory WHERE id = $1 AND outlet_id IN (SELECT id FROM outlets WHERE organization_id = $2) "
        "ORDER BY id LIMIT 1"};
const db::Statement kSelectByOutlet{"inventory_by_outlet",
    std::string("SELECT ") + kInventoryColumns + " FROM inventory WHERE outlet_id = $1 ORDER BY id"};
const db::Statement kSelectByProduct{"inventory_by_product",
    std::string("SELECT ") + kInventoryColumns + " FROM inventory WHERE product_id = $1 ORDER BY id"};
const db::Statement kSelectOrganizationRowsByProduct{
    "inventory_by_product_in_organization",
    std::string("SELECT ") + kInventoryColumns +
        " FROM inventory WHERE product_id = $1 AND outlet_id IN (SELECT id FROM outlets WHERE organization_id = $2) "
        "ORDER BY id"};
// The locking statement below is built from this text while the program starts, so this one must
// stay defined before it. The text must also remain one to which FOR UPDATE can be appended.
const db::Statement kSelectByProductAndOutlet{"inventory_by_product_outlet",
    std::string("SELECT ") + kInventoryColumns +
                                              " FROM inventory WHERE product_id = $1 AND outlet_id = $2 "
                                              "ORDER BY id LIMIT 1"};
// Inside a unit of work the row stays locked until the unit ends.
const db::Statement kSelectByProductAndOutletForUpdate{"inventory_by_product_outlet_lock",
    kSelectByProductAndOutlet.sql() + " FOR UPDATE"};
// Rows with quantity 0 are included, unlike in the report's low-stock count, which requires a
// quantity above 0.
const db::Statement kSelectLowStock{"inventory_low_stock",
    std::string("SELECT ") + kInventoryColumns +
                                    " FROM inventory WHERE outlet_id = $1 AND quantity <= reorder_level ORDER BY id"};
const db::Statement kSelectZeroStock{"inventory_zero_stock",
    std::string("SELECT ") + kInventoryColumns + " FROM inventory WHERE outlet_id = $1 AND quantity = 0 ORDER BY id"};
// The reorder level is $3 although it comes first in the text, so the params are bound as id,
// organization, level.
const db::Statement kUpdateReorderLevel{"inventory_update_reorder_level",
    "UPDATE inventory SET reorder_level = $3, updated_at = now() "
    "WHERE id = $1 AND outlet_id IN (SELECT id FROM outlets WHERE organization_id = $2)"};

// Relations, read for many rows at once.
const db::Statement kSelectProductsByIds{"inventory_products_by_ids",
    std::string("SELECT ") + kProductColumns + " FROM products WHERE id = ANY($1::uuid[])"};
const db::Statement kSelectCategoriesByIds{"inventory_categories_by_ids",
    std::string("SELECT ") + kCategoryColumns + " FROM categories WHERE id = ANY($1::uuid[])"};
const db::Statement kSelectOutletsByIds{"inventory_outlets_by_ids",
    std::string("SELECT ") + kOutletColumns + " FROM outlets WHERE id = ANY($1::uuid[])"};

// BulkCreate writes at most this many rows per statement.
constexpr std::size_t kBulkInsertRows = 100;

// Count and List: one condition per filter key; the product's columns need the join.
constexpr const char* kProductJoin = "JOIN products ON inventory.product_id = products.id";
// Only the two rules that read product columns name the join, so a list without them reads
// inventory alone. Flag rules have no placeholder, as their condition is fixed text. The low_stock
// rule also matches a quantity of 0.
constexpr std::array<FilterRule, 9> kListFilters = {{
    {"category_id", "products.category_id = {p}", FilterValue::Exact, kProductJoin},
    {"id", "inventory.id = {p}"},
    {"low_stock", "inventory.quantity <= inventory.reorder_level", FilterValue::Flag},
    {"outlet_id", "inventory.outlet_id = {p}"},
    {"product_id", "inventory.product_id = {p}"},
    {"quantity", "inventory.quantity = {p}"},
    {"reorder_level", "inventory.reorder_level = {p}"},
    {"search", "(products.name ILIKE {p} OR products.sku ILIKE {p})", FilterValue::Contains, kProductJoin},
    {"zero_stock", "inventory.quantity = 0", FilterValue::Flag},
}};

std::vector<entities::Inventory> scan_rows(const db::Rows& res) {
    return *ScanRows(res, ScanInventoryRow);   // reading a stock row cannot fail
}

// Runs work in a transaction of its own: a savepoint inside the carried one, or
// a new transaction. Each statement inside runs on the context work receives.
template <class T>
Result<T> in_transaction(const std::shared_ptr<db::Database>& db, const appcontext::Context& ctx,
                         const std::function<Result<T>(const appcontext::Context&)>& work) {
    // Holds the result of work outside the callback, because the callback itself can return no
    // more than a Status.
    std::optional<Result<T>> out;
    db::TxManager tx(db);
    auto st = tx.WithTransaction(ctx, [&](const appcontext::Context& txCtx) -> Status {
        out.emplace(work(txCtx));
        // Passing the error on is how the transaction learns that work failed. If ok were returned
        // here, the statements already run would be kept.
        if (!*out) return fail(out->error());
        return ok();
    });
    // Checked before out is used: work can succeed and the commit still fail, and out would then
    // hold a value that was not stored.
    if (!st) return fail(st.error());
    return std::move(*out);
}

// Fills the product (with its category) and/or the outlet of every row: one
// statement per relation for all rows.
Status load_relations(db::Session& s, std::vector<entities::Inventory>& rows, bool with_product, bool with_outlet) {
    // Ends early, so an empty list costs no statement.
    if (rows.empty()) return ok();
    if (with_product) {
        std::vector<util::Uuid> ids;
        ids.reserve(rows.size());
        // The same product id may occur many times here. The condition = ANY returns a matching
        // product once, however often its id stands in the array.
        for (const auto& r : rows) ids.push_back(r.product_id);
        // Rows of the same product share one object through the pointer, so a change made through
        // one row is visible through the others.
        std::unordered_map<util::Uuid, std::shared_ptr<entities::Product>, UuidHash> products;
        std::vector<util::Uuid> category_ids;
        for (const auto& r : s.exec(kSelectProductsByIds,
                                             db::Params().add(UuidArrayParam(ids)))) {
            // Reading a product can fail, unlike reading a stock row, and one unreadable product
            // fails the whole load.
            auto p = ScanProductRow(r);
            if (!p) return fail(p.error());
            // Must come before the next line, which moves the product out of p.
            category_ids.push_back(p->category_id);
            products.emplace(p->id, std::make_shared<entities::Product>(std::move(*p)));
        }
        // With no product found there is no category to look up, and the statement is skipped.
        if (!category_ids.empty()) {
            std::unordered_map<util::Uuid, entities::Category, UuidHash> categories;
            for (const auto& r : s.exec(kSelectCategoriesByIds,
                                                 db::Params().add(UuidArrayParam(category_ids)))) {
                auto c = ScanCategoryRow(r);
                if (!c) return fail(c.error());
                categories.emplace(c->id, std::move(*c));
            }
            for (auto& [id, p] : products) {
                // A product whose category is not found stays in the result, without an error.
                if (auto it = categories.find(p->category_id); it != categories.end()) p->category = it->second;
            }
        }
        for (auto& row : rows) {
            // A stock row whose product is not found is kept as well, so callers must be ready for
            // a row without one.
            if (auto it = products.find(row.product_id); it != products.end()) row.product = it->second;
        }
    }
    // Outlets are attached without relations of their own. The map holds them by value, so the
    // rows do not share an outlet as they share a product.
    if (with_outlet) {
        std::vector<util::Uuid> ids;
        ids.reserve(rows.size());
        for (const auto& r : rows) ids.push_back(r.outlet_id);
        std::unordered_map<util::Uuid, entities::Outlet, UuidHash> outlets;
        for (const auto& r : s.exec(kSelectOutletsByIds,
                                             db::Params().add(UuidArrayParam(ids)))) {
            auto o = ScanOutletRow(r);
            outlets.emplace(o.id, std::move(o));
        }
        for (auto& row : rows) {
            if (auto it = outlets.find(row.outlet_id); it != outlets.end()) row.outlet = it->second;
        }
    }
    return ok();
}

// The rows of one outlet-scoped read, each with its product and category.
Result<std::vector<entities::Inventory>> read_with_products(const std::shared_ptr<db::Database>& db,
                                                            const appcontext::Context& ctx, const db::Statement& stmt,
                                                            const util::Uuid& outlet_id) {
    return db->run<std::vector<entities::Inventory>>(ctx, [&](db::Session& s) -> Result<std::vector<entities::Inventory>> {
        // Rows and relations are read within one run of the session, and a failure in either gives
        // an error instead of rows without products.
        auto rows = scan_rows(s.exec(stmt, db::Params().add(outlet_id)));
        if (auto st = load_relations(s, rows, true, false); !st) return fail(st.error());
        return rows;
    });
}

// The row a statement returned, if any.
Result<std::optional<entities::Inventory>> first_row(const db::Rows& res) {
    // No row counts as success with an empty value, not as an error. This lets change_or_create
    // tell a missing row from a failed statement.
    if (res.empty()) return std::optional<entities::Inventory>{};
    return std::optional<entities::Inventory>(ScanInventoryRow(res[0]));
}

// One statement on the context's session, giving the row it returned, if any.
Result<std::optional<entities::Inventory>> exec_one(const std::shared_ptr<db::Database>& db,
                                                    const appcontext::Context& ctx, const db::Statement& stmt,
                                                    const db::Params& params) {
    return db->run<std::optional<entities::Inventory>>(
        ctx, [&](db::Session& s) -> Result<std::optional<entities::Inventory>> { return first_row(s.exec(stmt, params)); });
}

// Find-or-create and change, inside the caller's transaction: the change as one
// statement on an existing row; when there is none, an insert of the row with
// its first quantity (create_error wraps its failure); when a concurrent request
// inserted the row first, the change applies to that row.
Result<entities::Inventory> change_or_create(const std::shared_ptr<db::Database>& db,
                                             const appcontext::Context& ctx, const db::Statement& change,
                                             const util::Uuid& product_id,
                                             const util::Uuid& outlet_id, std::int64_t value,
                                             const std::string& create_error) {
    // Product comes before outlet, as both change statements number them. The insert below takes
    // the outlet first.
    const auto change_params = db::Params().add(product_id).add(outlet_id).add(value);
    auto changed = exec_one(db, ctx, change, change_params);
    if (!changed) return fail(changed.error());
    // The usual path ends here after one statement. With a stored quantity of 3 and a delta of -5,
    // the row comes back with 0, not -2.
    if (*changed) return std::move(**changed);

    entities::Inventory row;
    // The entity only supplies the id for the insert, so this call must come before row.id is
    // read.
    row.BeforeCreate();
    // The value becomes the first quantity, clamped at 0: a delta of -5 on a missing row creates
    // it with 0, and a delta of 8 with 8.
    auto created = exec_one(db, ctx, kInsertMissingRow,
                            db::Params().add(row.id).add(outlet_id).add(product_id).add(value));
    if (!created) return fail(created.error().wrap(create_error));
    if (*created) return std::move(**created);

    // No row from the insert means that it met an existing one and wrote nothing. Repeating the
    // change therefore applies the value once, not twice.
    changed = exec_one(db, ctx, change, change_params);
    if (!changed) return fail(changed.error());
    // Reached when the conflicting row cannot be found either, for example because it was deleted
    // between the two statements.
    if (!*changed) return fail(Error::not_found());
    return std::move(**changed);
}

// Saves one row: an insert for a nil id, else every column by id (an insert
// when the row is gone).
Status save_row(db::Session& s, entities::Inventory& row) {
    // A nil id marks a row that was not stored yet, so the update is skipped for it.
    if (!util::is_nil(row.id)) {
        auto res = s.exec(kUpdateRow,
                                   db::Params().add(row.id).add(row.outlet_id).add(row.product_id).add(row.quantity)
                                       .add(row.reorder_level));
        // When the id no longer exists, RETURNING gives no row and control goes on to the insert
        // below.
        if (!res.empty()) {
            auto stored = ScanInventoryRow(res[0]);
            // The row read back has no relations, so those already loaded are moved over before it
            // replaces the caller's row. They are not read again, even if outlet_id or product_id
            // was changed.
            stored.outlet = std::move(row.outlet);
            stored.product = std::move(row.product);
            row = std::move(stored);
            return ok();
        }
    }
    row.BeforeCreate();
    auto res = s.exec(kInsertRow,
                               db::Params().add(row.id).add(row.outlet_id).add(row.product_id).add(row.quantity)
                                   .add(row.reorder_level));
    // An insert that succeeds gives exactly one row, so row 0 is read without a test.
    auto stored = ScanInventoryRow(res[0]);
    stored.outlet = std::move(row.outlet);
    stored.product = std::move(row.product);
    row = std::move(stored);
    return ok();
}

// Count and List both build on this definition, so the total and the page use the same filter
// conditions. Ordering by the id keeps pages stable from one call to the next.
const FilteredList kList{.from = "inventory",
                         .columns = kInventoryQualifiedColumns,
                         .rules = kListFilters,
                         .order = "inventory.id",
                         .prepared_as = "inventory_list"};

}  // namespace

// Finds columns by name, with an optional prefix in front, so their order in the statement does
// not matter. Product and outlet stay unset until load_relations fills them.
entities::Inventory ScanInventoryRow(const db::Row& r, std::string_view prefix) {
    RowReader rr(r, prefix);
    entities::Inventory i;
    i.id = rr.uuid("id");
    i.outlet_id = rr.uuid("outlet_id");
    i.product_id = rr.uuid("product_id");
    i.quantity = rr.integer("quantity");
    i.reorder_level = rr.integer("reorder_level");
    i.updated_at = rr.time("updated_at");
    return i;
}

// Adds delta to the stock and returns the row as stored after the change. The row is created when
// it is missing, and the quantity does not go below 0.
Result<entities::Inventory> InventoryRepositoryImpl::AdjustQuantity(const appcontext::Context& ctx,
                                                                    const util::Uuid& product_id,
                                                                    const util::Uuid& outlet_id, std::int64_t delta) {
    // Inside a carried unit of work the change runs in it, with no savepoint of
    // its own: every caller there fails its whole unit when the change fails.
    if (ctx.transaction()) {
        return change_or_create(db_, ctx, kAddToQuantity, product_id, outlet_id, delta,
                                "failed to create inventory record");
    }
    // With no unit of work to join, the steps of find-or-create get a transaction of their own.
    return in_transaction<entities::Inventory>(db_, ctx, [&](const appcontext::Context& tx) {
        return change_or_create(db_, tx, kAddToQuantity, product_id, outlet_id, delta,
                                "failed to create inventory record");
    });
}

// Queues only the update step of an adjustment. A missing row is not created but gives an empty
// value once the result is read, so the caller has to handle that case, for example with
// AdjustQuantity.
db::Pending<std::optional<entities::Inventory>> InventoryRepositoryImpl::QueueAdjustExisting(
    const appcontext::Context& ctx, const util::Uuid& product_id, const util::Uuid& outlet_id, std::int64_t delta) {
    return db_->queue<std::optional<entities::Inventory>>(
        ctx, kAddToQuantity, db::Params().add(product_id).add(outlet_id).add(delta), first_row);
}

Status InventoryRepositoryImpl::BulkAdjustQuantity(const appcontext::Context& ctx,
                                                   const std::map<util::Uuid, std::int64_t>& deltas,
                                                   const util::Uuid& outlet_id) {
    // All changes share one transaction, so a failure for one product undoes the changes made for
    // the products before it.
    return in_transaction<void>(db_, ctx, [&](const appcontext::Context& tx) -> Status {
        // The map is walked in order of product id, so two calls that overlap at one outlet lock
        // their shared rows in the same order and do not deadlock each other. A container without
        // a fixed order would lose this.
        for (const auto& [product_id, delta] : deltas) {
            auto row = change_or_create(db_, tx, kAddToQuantity, product_id, outlet_id,
                                        delta,
                                        "failed to create inventory record for product " + util::to_string(product_id));
            if (!row) return fail(row.error());
        }
        return ok();
    });
}

Status InventoryRepositoryImpl::BulkCreate(const appcontext::Context& ctx, std::vector<entities::Inventory>& rows) {
    if (rows.empty()) return ok();
    // Ids must be set before the insert, since the returned times are matched to the rows by id.
    for (auto& r : rows) r.BeforeCreate();
    // Writes the rows from `from` up to but not including `to` as one INSERT.
    auto insert_chunk = [&](db::Session& s, std::size_t from, std::size_t to) {
        std::string sql = "INSERT INTO inventory (id, outlet_id, product_id, quantity, reorder_level, updated_at) VALUES ";
        db::Params p;
        for (std::size_t i = from; i < to; ++i) {
            if (i != from) sql += ", ";
            sql += "(";
            // Each placeholder is taken before its value is added, so the numbers run on across
            // rows: the first row uses $1 to $5, the second $6 to $10, and the last of 100 ends at
            // $500.
            for (int k = 0; k < 5; ++k) {
                sql += p.next_placeholder() + ", ";
                if (k == 0) p.add(rows[i].id);
                if (k == 1) p.add(rows[i].outlet_id);
                if (k == 2) p.add(rows[i].product_id);
                if (k == 3) p.add(rows[i].quantity);
                if (k == 4) p.add(rows[i].reorder_level);
            }
            // The time comes from the database and takes no param, which keeps it at five per row.
            sql += "now())";
        }
        sql += " RETURNING id, updated_at";
        std::unordered_map<util::Uuid, util::Timestamp, UuidHash> stamps;
        // The text depends only on the number of rows, so all full chunks run the same statement
        // and a shorter last chunk has its own.
        for (const auto& r : s.exec(db::CachedStatement("inventory_insert_rows", sql), p)) {
            stamps.emplace(RowReader(r).uuid("id"), RowReader(r).time("updated_at"));
        }
        for (std::size_t i = from; i < to; ++i) {
            // Matching by id avoids relying on the order in which RETURNING gives the rows.
            if (auto it = stamps.find(rows[i].id); it != stamps.end()) rows[i].updated_at = it->second;
        }
    };
    auto work = [&](db::Session& s) -> Status {
        // With 250 rows the chunks are 0 to 100, 100 to 200 and 200 to 250; min cuts the last one
        // to what is left.
        for (std::size_t from = 0; from < rows.size(); from += kBulkInsertRows) {
            insert_chunk(s, from, std::min(rows.size(), from + kBulkInsertRows));
        }
        return ok();
    };
    // One statement is atomic by itself; several run in one transaction.
    if (rows.size() <= kBulkInsertRows) return db_->run<void>(ctx, work);
    // All chunks get the same updated_at, because now() stays fixed within a transaction. If a
    // later chunk fails, the caller's rows keep the ids and times set so far although nothing was
    // stored.
    return db_->run_in_transaction<void>(ctx, work);
}

// Saves the rows in the given order, all or none. A row with a nil id, or one that no longer
// exists, is inserted.
Status InventoryRepositoryImpl::BulkUpdate(const appcontext::Context& ctx, std::vector<entities::Inventory>& rows) {
    if (rows.empty()) return ok();
    return in_transaction<void>(db_, ctx, [&](const appcontext::Context& tx) -> Status {
        for (auto& row : rows) {
            // Runs on tx, not ctx; with ctx the save would not belong to the transaction opened
            // here.
            auto st = db_->run<void>(tx, [&](db::Session& s) { return save_row(s, row); });
            if (!st) return fail(st.error().wrap("failed to update inventory for product " + util::to_string(row.product_id)));
        }
        return ok();
    });
}

Result<std::int64_t> InventoryRepositoryImpl::Count(const appcontext::Context& ctx, const Filters& filters) {
    // The filters are turned into a query first, so filters that are rejected fail before the
    // database is used.
    auto q = FilteredQuery(kList, filters);
    if (!q) return fail(q.error());
    return db_->run<std::int64_t>(ctx, [&](db::Session& s) -> Result<std::int64_t> { return q->count(s); });
}

Status InventoryRepositoryImpl::Create(const appcontext::Context& ctx, entities::Inventory& row) {
    row.BeforeCreate();
    auto stored = db_->run<entities::Inventory>(ctx, [&](db::Session& s) -> Result<entities::Inventory> {
        auto res = s.exec(kInsertRow,
                                   db::Params().add(row.id).add(row.outlet_id).add(row.product_id).add(row.quantity)
                                       .add(row.reorder_level));
        return ScanInventoryRow(res[0]);
    });
    if (!stored) return fail(stored.error());
    // Copies back just the id and the time. The other fields were stored as given, and relations
    // already on the row stay in place.
    row.id = stored->id;
    row.updated_at = stored->updated_at;
    return ok();
}

Status InventoryRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id,
                                       const util::Uuid& organization_id) {
    return db_->run<void>(ctx, [&](db::Session& s) {
        // The test on affected rows makes a delete that matched nothing fail, both for an unknown
        // id and for a row of another organization.
        return RequireAffected(s.exec(kDeleteRow, db::Params().add(id).add(organization_id)));
    });
}

// A row of another organization is reported in the same way as a missing one. Product and outlet
// are not loaded.
Result<entities::Inventory> InventoryRepositoryImpl::GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                           const util::Uuid& organization_id) {
    return db_->run<entities::Inventory>(ctx, [&](db::Session& s) {
        return ScanOne(s.exec(kSelectOrganizationRowById, db::Params().add(id).add(organization_id)), ScanInventoryRow);
    });
}

Result<std::vector<entities::Inventory>> InventoryRepositoryImpl::GetByOutlet(const appcontext::Context& ctx,
                                                                             const util::Uuid& outlet_id) {
    return read_with_products(db_, ctx, kSelectByOutlet, outlet_id);
}

// Covers the outlets of all organizations; the overload below narrows this to one. Each row gets
// its outlet but not its product, which is the same for all of them.
Result<std::vector<entities::Inventory>> InventoryRepositoryImpl::GetByProduct(const appcontext::Context& ctx,
                                                                              const util::Uuid& product_id) {
    return db_->run<std::vector<entities::Inventory>>(ctx, [&](db::Session& s) -> Result<std::vector<entities::Inventory>> {
        auto rows = scan_rows(s.exec(kSelectByProduct, db::Params().add(product_id)));
        if (auto st = load_relations(s, rows, false, true); !st) return fail(st.error());
        return rows;
    });
}

Result<std::vector<entities::Inventory>> InventoryRepositoryImpl::GetByProduct(const appcontext::Context& ctx,
                                                                              const util::Uuid& product_id,
                                                                              const util::Uuid& organization_id) {
    return db_->run<std::vector<entities::Inventory>>(ctx, [&](db::Session& s) -> Result<std::vector<entities::Inventory>> {
        auto rows = scan_rows(s.exec(kSelectOrganizationRowsByProduct, db::Params().add(product_id).add(organization_id)));
        if (auto st = load_relations(s, rows, false, true); !st) return fail(st.error());
        return rows;
    });
}

Result<entities::Inventory> InventoryRepositoryImpl::GetByProductAndOutlet(const appcontext::Context& ctx,
                                                                          const util::Uuid& product_id,
                                                                          const util::Uuid& outlet_id) {
    // The row is locked only within a unit of work, where the lock lasts long enough to help. A
    // caller can then read a quantity and write one based on it while other changes to the row
    // wait.
    const bool lock = static_cast<bool>(ctx.transaction());
    return db_->run<entities::Inventory>(ctx, [&](db::Session& s) -> Result<entities::Inventory> {
        auto res = lock ? s.exec(kSelectByProductAndOutletForUpdate,
                                          db::Params().add(product_id).add(outlet_id))
                        : s.exec(kSelectByProductAndOutlet,
                                          db::Params().add(product_id).add(outlet_id));
        if (res.empty()) return fail(Error::not_found());
        return ScanInventoryRow(res[0]);
    });
}

Result<std::vector<entities::Inventory>> InventoryRepositoryImpl::GetLowStock(const appcontext::Context& ctx,
                                                                             const util::Uuid& outlet_id) {
    return read_with_products(db_, ctx, kSelectLowStock, outlet_id);
}

// Does not check the organization; the overload below does.
Result<entities::Inventory> InventoryRepositoryImpl::GetWithRelations(const appcontext::Context& ctx,
                                                                     const util::Uuid& id) {
    return db_->run<entities::Inventory>(ctx, [&](db::Session& s) -> Result<entities::Inventory> {
        auto res = s.exec(kSelectById, db::Params().add(id));
        if (res.empty()) return fail(Error::not_found());
        // load_relations works on a list, so the single row is wrapped in one and taken out again
        // at the end.
        std::vector<entities::Inventory> one{ScanInventoryRow(res[0])};
        if (auto st = load_relations(s, one, true, true); !st) return fail(st.error());
        return std::move(one.front());
    });
}

Result<entities::Inventory> InventoryRepositoryImpl::GetWithRelations(const appcontext::Context& ctx,
                                                                     const util::Uuid& id,
                                                                     const util::Uuid& organization_id) {
    return db_->run<entities::Inventory>(ctx, [&](db::Session& s) -> Result<entities::Inventory> {
        auto row = ScanOne(s.exec(kSelectOrganizationRowById, db::Params().add(id).add(organization_id)),
                           ScanInventoryRow);
        // A missing row ends the call here, before any relation is read.
        if (!row) return fail(row.error());
        std::vector<entities::Inventory> one{std::move(*row)};
        if (auto st = load_relations(s, one, true, true); !st) return fail(st.error());
        return std::move(one.front());
    });
}

Result<std::vector<entities::Inventory>> InventoryRepositoryImpl::GetZeroStock(const appcontext::Context& ctx,
                                                                              const util::Uuid& outlet_id) {
    return read_with_products(db_, ctx, kSelectZeroStock, outlet_id);
}

Result<PagedRows<entities::Inventory>> InventoryRepositoryImpl::List(const appcontext::Context& ctx,
                                                                     const Filters& filters, std::int64_t limit,
                                                                     std::int64_t offset) {
    auto q = FilteredQuery(kList, filters);
    if (!q) return fail(q.error());
    return db_->run<PagedRows<entities::Inventory>>(ctx, [&](db::Session& s) -> Result<PagedRows<entities::Inventory>> {
        auto page = q->run_window(s, limit, offset, ScanInventoryRow);
        if (!page) return page;
        // Relations are read for the rows of the page only, with at most three statements whatever
        // the page size: products, categories and outlets.
        if (auto st = load_relations(s, page->rows, true, true); !st) return fail(st.error());
        return page;
    });
}

// Sets the quantity, creating the row when it is missing; a negative value is stored as 0. Unlike
// AdjustQuantity it takes a savepoint within a carried unit of work, so the unit can go on after a
// failure here.
Result<entities::Inventory> InventoryRepositoryImpl::SetQuantity(const appcontext::Context& ctx,
                                                                 const util::Uuid& product_id,
                                                                 const util::Uuid& outlet_id, std::int64_t quantity) {
    return in_transaction<entities::Inventory>(db_, ctx, [&](const appcontext::Context& tx) {
        return change_or_create(db_, tx, kSetQuantity, product_id, outlet_id, quantity,
                                "failed to create inventory record");
    });
}

// Writes the whole row and replaces the caller's copy with what was stored, keeping its loaded
// relations. A row that is gone is inserted again under save_row's rules.
Status InventoryRepositoryImpl::Update(const appcontext::Context& ctx, entities::Inventory& row) {
    return db_->run<void>(ctx, [&](db::Session& s) { return save_row(s, row); });
}

Status InventoryRepositoryImpl::UpdateReorderLevel(const appcontext::Context& ctx, const util::Uuid& id,
                                                   const util::Uuid& organization_id, std::int64_t reorder_level) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        // The number of changed rows is not looked at, so an id that matches nothing in the
        // organization also gives ok.
        s.exec(kUpdateReorderLevel, db::Params().add(id).add(organization_id).add(reorder_level));
        return ok();
    });
}

}  // namespace pos::repository
