/*
 * Writes inventory movement rows and reads them back with their products, categories and outlets
 * attached. Both insert paths, single and batched, build their text from the same head and row
 * template and bind values through one helper, so column order is agreed in one place. Reads turn
 * rows into records with one scanner, then load relations in bulk through the same session that
 * read the rows. Count and List share one filter table, so the same filters select the same
 * movements in both. Methods hand a callback to the database object, except the one that is given
 * a session by its caller.
 */
#include "internal/repository/inventory_movement_repository.hpp"

#include "internal/repository/scan.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

#include "internal/db/statement_cache.hpp"
#include "internal/repository/category_repository.hpp"
#include "internal/repository/columns.hpp"
#include "internal/repository/filters.hpp"
#include "internal/repository/outlet_repository.hpp"
#include "internal/repository/product_repository.hpp"

namespace pos::repository {

namespace {

// Must match three other places: the column list in kInsertMovementHead, the values bound by
// add_insert_params, and the positions 18 and 19 tested in insert_row_values. Adding a column
// means changing all of them together, or values land in the wrong columns.
constexpr std::size_t kInsertColumnCount = 20;
constexpr const char* kInsertMovementHead =
    "INSERT INTO inventory_movements (id, organization_id, outlet_id, item_id, item_type, movement_type, quantity, "
    "previous_quantity, new_quantity, unit_cost, total_cost, reference_type, reference_id, order_id, payment_id, "
    "user_id, reason, notes, metadata, created_at) VALUES ";
// One row of values from the parameter numbered first onwards; metadata and
// created_at fall back to the column default {} and the current time.
std::string insert_row_values(std::size_t first) {
    // With first = 21, the second row of a batch, this gives "($21, $22, ... $38,
    // COALESCE($39::jsonb, '{}'), COALESCE($40::timestamptz, now()))".
    std::string out = "(";
    for (std::size_t i = 0; i < kInsertColumnCount; ++i) {
        const std::string ph = "$" + std::to_string(first + i);
        if (i) out += ", ";
        // Zero-based positions of metadata and created_at, the last two columns. An explicit NULL
        // in an INSERT does not trigger a column default, so the fallback has to be written out
        // with COALESCE; the cast gives the parameter its type.
        if (i == 18) {
            out += "COALESCE(" + ph + "::jsonb, '{}')";
        } else if (i == 19) {
            out += "COALESCE(" + ph + "::timestamptz, now())";
        } else {
            out += ph;
        }
    }
    return out + ")";
}
// RETURNING brings back the two columns whose stored value can differ from what was bound, so
// insert_one can copy them into the record.
const db::Statement kInsertMovement{"inventory_movement_insert",
    kInsertMovementHead + insert_row_values(1) + " RETURNING created_at, metadata"};

// Qualified with the table name because the search filter joins products, which also has an id
// column; bare names would then be ambiguous. This string must stay above the statements built
// from it, since globals in one source file are initialized from top to bottom.
const std::string kMovementColumns = QualifiedColumns("inventory_movements", kInventoryMovementColumns);
const std::string kMovementSelect = "SELECT " + kMovementColumns + " FROM inventory_movements";
const db::Statement kSelectMovementById{"inventory_movement_by_id",
    kMovementSelect + " WHERE inventory_movements.id = $1 LIMIT 1"};
// The id breaks ties. In PostgreSQL now() is the start time of the transaction, so rows inserted
// together without their own created_at share one timestamp; without the second key their order
// could change between pages.
constexpr const char* kNewestFirstOrder = "inventory_movements.created_at DESC, inventory_movements.id";
const std::string kNewestFirst = std::string(" ORDER BY ") + kNewestFirstOrder;
const db::Statement kSelectMovementsByOrder{"inventory_movements_by_order",
    kMovementSelect + " WHERE inventory_movements.order_id = $1" + kNewestFirst};
const db::Statement kSelectMovementsByPayment{"inventory_movements_by_payment",
    kMovementSelect + " WHERE inventory_movements.payment_id = $1" + kNewestFirst};
const db::Statement kSelectMovementsByReference{"inventory_movements_by_reference",
    kMovementSelect + " WHERE inventory_movements.reference_type = $1 AND inventory_movements.reference_id = $2" +
        kNewestFirst};

// Relations of many rows at once.
const db::Statement kSelectProductsByIds{"inventory_movement_products",
    "SELECT " + std::string(kProductColumns) + " FROM products WHERE id = ANY($1::uuid[])"};
// The ids travel as one array parameter, so the text is the same for 1 or 500 ids and one named
// statement serves every call.
const db::Statement kSelectCategoriesByIds{"inventory_movement_categories",
    "SELECT " + std::string(kCategoryColumns) + " FROM categories WHERE id = ANY($1::uuid[])"};
const db::Statement kSelectOutletsByIds{"inventory_movement_outlets",
    "SELECT " + std::string(kOutletColumns) + " FROM outlets WHERE id = ANY($1::uuid[])"};

// List and Count: one condition per filter key; a search needs the products.
constexpr const char* kSearchJoin = "LEFT JOIN products ON inventory_movements.item_id = products.id";
// {p} stands for the filter's parameter and may occur more than once, as in the search rule. That
// rule also names the join it needs. It is a left join, so a movement whose item_id matches no
// product stays in the result and can still match by its reason.
constexpr std::array<FilterRule, 13> kListFilters = {{
    {"date_from", "inventory_movements.created_at >= {p}::timestamptz"},
    {"date_to", "inventory_movements.created_at <= {p}::timestamptz"},
    {"item_id", "inventory_movements.item_id = {p}"},
    {"item_type", "inventory_movements.item_type = {p}"},
    {"movement_type", "inventory_movements.movement_type = {p}"},
    {"order_id", "inventory_movements.order_id = {p}"},
    {"organization_id", "inventory_movements.organization_id = {p}"},
    {"outlet_id", "inventory_movements.outlet_id = {p}"},
    {"payment_id", "inventory_movements.payment_id = {p}"},
    {"reference_id", "inventory_movements.reference_id = {p}"},
    {"reference_type", "inventory_movements.reference_type = {p}"},
    {"search", "(products.name ILIKE {p} OR inventory_movements.reason ILIKE {p})", FilterValue::Contains, kSearchJoin},
    {"user_id", "inventory_movements.user_id = {p}"},
}};

// Binds exactly 20 values, in the order of kInsertMovementHead. The record is not const because
// BeforeCreate may change it, and that call must come first so that the id bound below is the
// final one.
void add_insert_params(db::Params& p, entities::InventoryMovement& m) {
    m.BeforeCreate();
    p.add(m.id)
        .add(m.organization_id)
        .add(m.outlet_id)
        .add(m.item_id)
        .add(m.item_type)
        .add(m.movement_type)
        .add(m.quantity)
        .add(m.previous_quantity)
        .add(m.new_quantity)
        .add(m.unit_cost)
        .add(m.total_cost)
        .add(m.reference_type)
        .add(m.reference_id)
        .add(m.order_id)
        .add(m.payment_id)
        .add(m.user_id)
        .add(m.reason)
        .add(m.notes);
    // An absent value is still bound, as NULL, rather than skipped. Leaving it out would shift the
    // numbers of all later parameters, including those of the following rows in a batch.
    if (m.metadata) {
        p.add_json(*m.metadata);
    } else {
        p.add(std::nullopt);
    }
    // A created_at set by the caller is kept as given; only a zero time becomes NULL and so turns
    // into now() in the statement.
    if (m.created_at.is_zero()) {
        p.add(std::nullopt);
    } else {
        p.add(m.created_at);
    }
}

// On success the caller's record holds the stored created_at and metadata. The metadata is parsed
// after the row has been inserted, so a failure from that step does not mean the INSERT was
// rejected.
Status insert_one(db::Session& s, entities::InventoryMovement& m) {
    db::Params p;
    add_insert_params(p, m);
    auto res = s.exec(kInsertMovement, p);
    m.created_at = RowReader(res[0]).time("created_at");
    auto metadata = RowReader(res[0]).metadata("metadata");
    if (!metadata) return fail(metadata.error());
    m.metadata = std::move(*metadata);
    return ok();
}

Result<std::vector<entities::InventoryMovement>> scan_rows(const db::Rows& res) {
    return ScanRows(res, ScanInventoryMovementRow);
}

// Sorting comes first because std::unique drops only neighbouring duplicates: b, a, b becomes a,
// b, b and then a, b. The argument is taken by value, so the caller's list keeps its order.
std::vector<util::Uuid> unique_ids(std::vector<util::Uuid> ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// Attaches the products named by item_id (with their categories) and, when
// asked, the outlets: one query per relation for all the rows.
Status attach_relations(db::Session& s, std::vector<entities::InventoryMovement>& rows, bool with_outlet) {
    // Returns before any query when there is nothing to attach. Otherwise the number of queries
    // depends on the relations, not on the rows: 50 movements of 3 products with outlets take at
    // most three queries.
    if (rows.empty()) return ok();
    std::vector<util::Uuid> item_ids;
    std::vector<util::Uuid> outlet_ids;
    for (const auto& m : rows) {
        item_ids.push_back(m.item_id);
        outlet_ids.push_back(m.outlet_id);
    }

    // Keyed by id because the database returns the products in no promised order and once per id,
    // while several movements may name the same one. The shared pointers let those movements refer
    // to one Product instead of a copy each.
    std::map<util::Uuid, std::shared_ptr<entities::Product>> products;
    std::vector<util::Uuid> category_ids;
    for (const auto& r : s.exec(kSelectProductsByIds,
                                         db::Params().add(UuidArrayParam(unique_ids(item_ids))))) {
        auto p = ScanProductRow(r);
        if (!p) return fail(p.error());
        // Read before the product is moved into the map on the next line.
        category_ids.push_back(p->category_id);
        products.emplace(p->id, std::make_shared<entities::Product>(std::move(*p)));
    }
    // No products found means no categories to look for, so the query is skipped.
    if (!category_ids.empty()) {
        std::map<util::Uuid, entities::Category> categories;
        for (const auto& r : s.exec(kSelectCategoriesByIds,
                                             db::Params().add(UuidArrayParam(unique_ids(category_ids))))) {
            auto c = ScanCategoryRow(r);
            if (!c) return fail(c.error());
            categories.emplace(c->id, std::move(*c));
        }
        // Categories are set before the products are handed to the movements below. A product
        // whose category row is not found keeps its category as scanned.
        for (auto& [id, p] : products) {
            if (auto it = categories.find(p->category_id); it != categories.end()) p->category = it->second;
        }
    }
    for (auto& m : rows) {
        // An item_id without a products row is no error; the movement is returned with its product
        // left as it was.
        if (auto it = products.find(m.item_id); it != products.end()) m.product = it->second;
    }

    // Callers that pass false save this query, and their movements come back without an outlet.
    if (with_outlet) {
        std::map<util::Uuid, entities::Outlet> outlets;
        for (const auto& r : s.exec(kSelectOutletsByIds,
                                             db::Params().add(UuidArrayParam(unique_ids(outlet_ids))))) {
            auto o = ScanOutletRow(r);
            outlets.emplace(o.id, std::move(o));
        }
        for (auto& m : rows) {
            if (auto it = outlets.find(m.outlet_id); it != outlets.end()) m.outlet = it->second;
        }
    }
    return ok();
}

// Shared by Count and List. A new filter belongs in kListFilters, where both pick it up at once.
const FilteredList kList{.from = "inventory_movements",
                         .columns = kMovementColumns,
                         .rules = kListFilters,
                         .order = kNewestFirstOrder,
                         .prepared_as = "inventory_movements_list",
                         .unknown_key = "unknown inventory movement filter: "};

}  // namespace

// Columns are read by name, with the prefix, so the row must contain every name used here but
// their order is free. The opt_ readers are used for columns that may be NULL. Metadata is the one
// field whose reading can return an error, which then fails the whole row.
Result<entities::InventoryMovement> ScanInventoryMovementRow(const db::Row& r, std::string_view prefix) {
    RowReader rr(r, prefix);
    entities::InventoryMovement m;
    m.id = rr.uuid("id");
    m.organization_id = rr.uuid("organization_id");
    m.outlet_id = rr.uuid("outlet_id");
    m.item_id = rr.uuid("item_id");
    m.item_type = rr.text("item_type");
    m.movement_type = rr.text("movement_type");
    m.quantity = rr.number("quantity");
    m.previous_quantity = rr.opt_number("previous_quantity");
    m.new_quantity = rr.opt_number("new_quantity");
    m.unit_cost = rr.number("unit_cost");
    m.total_cost = rr.number("total_cost");
    m.reference_type = rr.opt_text("reference_type");
    m.reference_id = rr.opt_uuid("reference_id");
    m.order_id = rr.opt_uuid("order_id");
    m.payment_id = rr.opt_uuid("payment_id");
    m.user_id = rr.uuid("user_id");
    m.reason = rr.opt_text("reason");
    m.notes = rr.opt_text("notes");
    auto metadata = rr.metadata("metadata");
    if (!metadata) return fail(metadata.error());
    m.metadata = std::move(*metadata);
    m.created_at = rr.time("created_at");
    return m;
}

Result<std::int64_t> InventoryMovementRepositoryImpl::Count(const appcontext::Context& ctx, const Filters& filters) {
    // The filters are checked while the query is built, so an unknown key fails here before the
    // database is used.
    auto q = FilteredQuery(kList, filters);
    if (!q) return fail(q.error());
    return db_->run<std::int64_t>(ctx, [&](db::Session& s) -> Result<std::int64_t> { return q->count(s); });
}

Status InventoryMovementRepositoryImpl::Create(const appcontext::Context& ctx, entities::InventoryMovement& movement) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status { return insert_one(s, movement); });
}

Status InventoryMovementRepositoryImpl::CreateInBatches(const appcontext::Context& ctx,
                                                        std::vector<entities::InventoryMovement>& movements,
                                                        std::size_t batch_size) {
    // Splits the list into consecutive ranges: 250 movements with batch_size 100 give 0-99,
    // 100-199 and 200-249. A batch_size of 0 puts everything in one statement. PostgreSQL allows
    // at most 65535 parameters per statement, so at 20 per row a batch can hold no more than 3276
    // movements.
    if (movements.empty()) return ok();
    if (batch_size == 0) batch_size = movements.size();
    auto insert_all = [&](db::Session& s) -> Status {
        for (std::size_t start = 0; start < movements.size(); start += batch_size) {
            const std::size_t end = std::min(movements.size(), start + batch_size);
            std::string sql = kInsertMovementHead;
            db::Params p;
            for (std::size_t i = start; i < end; ++i) {
                if (i > start) sql += ", ";
                // next_index must be read before the row's values are added, so the placeholders
                // match the values that follow: the first row starts at $1, the second at $21, the
                // third at $41. Parameters start afresh with each batch.
                sql += insert_row_values(p.next_index());
                add_insert_params(p, movements[i]);
            }
            // Inside a unit of work each batch goes out with the next statement.
            s.queue(db::CachedStatement("inventory_movements_insert_rows", sql), p);
        }
        return ok();
    };
    // A single INSERT already writes all its rows or none, so one batch needs no transaction of
    // its own. Several statements do, or a failure in the third would leave the first two written.
    if (movements.size() <= batch_size) return db_->run<void>(ctx, insert_all);
    return db_->run_in_transaction<void>(ctx, insert_all);
}

Status InventoryMovementRepositoryImpl::CreateWithTransaction(db::Session& tx, entities::InventoryMovement& movement) {
    // This method does not go through db_->run, so exceptions thrown by the session are turned
    // into an error result here. The transaction itself stays with the caller, who decides on
    // commit or rollback after a failure.
    try {
        return insert_one(tx, movement);
    } catch (const std::exception& e) {
        return fail(Error::internal(e.what()));
    }
}

Result<entities::InventoryMovement> InventoryMovementRepositoryImpl::GetByID(const appcontext::Context& ctx,
                                                                            const util::Uuid& id) {
    return db_->run<entities::InventoryMovement>(ctx, [&](db::Session& s) -> Result<entities::InventoryMovement> {
        // Reads the bare movement, without product or outlet; GetWithRelations runs the same
        // statement and adds them.
        return ScanOne(s.exec(kSelectMovementById, db::Params().add(id)), ScanInventoryMovementRow);
    });
}

Result<std::vector<entities::InventoryMovement>> InventoryMovementRepositoryImpl::GetByOrderID(
    const appcontext::Context& ctx, const util::Uuid& order_id) {
    return db_->run<std::vector<entities::InventoryMovement>>(
        ctx, [&](db::Session& s) -> Result<std::vector<entities::InventoryMovement>> {
            auto rows = scan_rows(s.exec(kSelectMovementsByOrder, db::Params().add(order_id)));
            if (!rows) return rows;
            // Runs in the same callback, and so on the same session, as the first query. An order
            // without movements gives an empty list, not a not_found error.
            if (auto st = attach_relations(s, *rows, false); !st) return fail(st.error());
            return rows;
        });
}

Result<std::vector<entities::InventoryMovement>> InventoryMovementRepositoryImpl::GetByPaymentID(
    const appcontext::Context& ctx, const util::Uuid& payment_id) {
    return db_->run<std::vector<entities::InventoryMovement>>(
        ctx, [&](db::Session& s) -> Result<std::vector<entities::InventoryMovement>> {
            auto rows = scan_rows(s.exec(kSelectMovementsByPayment, db::Params().add(payment_id)));
            if (!rows) return rows;
            if (auto st = attach_relations(s, *rows, false); !st) return fail(st.error());
            return rows;
        });
}

Result<std::vector<entities::InventoryMovement>> InventoryMovementRepositoryImpl::GetByReference(
    const appcontext::Context& ctx, const std::string& reference_type, const util::Uuid& reference_id) {
    return db_->run<std::vector<entities::InventoryMovement>>(
        ctx, [&](db::Session& s) -> Result<std::vector<entities::InventoryMovement>> {
            // Both columns must match. Movements stored without a reference are never returned,
            // because comparing NULL with a value is not true in SQL.
            auto rows =
                scan_rows(s.exec(kSelectMovementsByReference, db::Params().add(reference_type).add(reference_id)));
            if (!rows) return rows;
            if (auto st = attach_relations(s, *rows, false); !st) return fail(st.error());
            return rows;
        });
}

Result<PagedRows<entities::InventoryMovement>> InventoryMovementRepositoryImpl::GetByProductAndOutlet(
    const appcontext::Context& ctx, const util::Uuid& product_id, const util::Uuid& outlet_id, std::int64_t limit,
    std::int64_t offset) {
    PagedQuery q("inventory_movements", kMovementColumns);
    q.prepared("inventory_movements_of_item");
    // The product id is compared with item_id alone; item_type is not checked.
    q.where("inventory_movements.item_id = {p}", product_id).where("inventory_movements.outlet_id = {p}", outlet_id);
    q.order_by(kNewestFirstOrder);
    return db_->run<PagedRows<entities::InventoryMovement>>(
        ctx, [&](db::Session& s) -> Result<PagedRows<entities::InventoryMovement>> {
            auto page = q.run_window(s, limit, offset, ScanInventoryMovementRow);
            if (!page) return page;
            if (auto st = attach_relations(s, page->rows, false); !st) return fail(st.error());
            return page;
        });
}

Result<entities::InventoryMovement> InventoryMovementRepositoryImpl::GetWithRelations(const appcontext::Context& ctx,
                                                                                     const util::Uuid& id) {
    return db_->run<entities::InventoryMovement>(ctx, [&](db::Session& s) -> Result<entities::InventoryMovement> {
        // Scans into a list although at most one row can come back, because attach_relations works
        // on a list. The empty case therefore has to be turned into not_found by hand.
        auto rows = scan_rows(s.exec(kSelectMovementById, db::Params().add(id)));
        if (!rows) return fail(rows.error());
        if (rows->empty()) return fail(Error::not_found());
        if (auto st = attach_relations(s, *rows, true); !st) return fail(st.error());
        return std::move(rows->front());
    });
}

Result<PagedRows<entities::InventoryMovement>> InventoryMovementRepositoryImpl::List(const appcontext::Context& ctx,
                                                                                    const Filters& filters,
                                                                                    std::int64_t limit,
                                                                                    std::int64_t offset) {
    auto q = FilteredQuery(kList, filters);
    if (!q) return fail(q.error());
    return db_->run<PagedRows<entities::InventoryMovement>>(
        ctx, [&](db::Session& s) -> Result<PagedRows<entities::InventoryMovement>> {
            auto page = q->run_window(s, limit, offset, ScanInventoryMovementRow);
            if (!page) return page;
            // Relations are loaded for the rows of this page only, so their cost follows limit and
            // not the total number of matches.
            if (auto st = attach_relations(s, page->rows, true); !st) return fail(st.error());
            return page;
        });
}

}  // namespace pos::repository
