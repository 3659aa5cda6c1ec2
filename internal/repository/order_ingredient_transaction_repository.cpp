/*
 * Reads and writes rows of order_ingredients_transactions in PostgreSQL, with an organization id
 * in the condition of its selects, update and delete. Lookups by a fixed key use the statements
 * built at start-up, while the list and the summary assemble their SQL from optional filters in
 * filtered_query. Rows come back through ScanOrderIngredientTransactionRow, which finds columns by
 * name, whereas inserts and the update bind values by position, so column lists, placeholders and
 * add calls have to change together. Database work goes through db_, which takes the caller's
 * context, so several calls can share one unit of work.
 */
#include "internal/repository/order_ingredient_transaction_repository.hpp"

#include "internal/repository/scan.hpp"

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>

#include "internal/db/statement_cache.hpp"
#include "internal/repository/columns.hpp"
#include "internal/repository/ingredient_repository.hpp"
#include "internal/repository/paged_query.hpp"

namespace pos::repository {

namespace {

// Used for plain selects, for RETURNING and, qualified with an alias, for the filtered reads.
// ScanOrderIngredientTransactionRow asks for these names, so a name dropped here breaks it.
constexpr const char* kColumns =
    "id, organization_id, outlet_id, order_id, order_item_id, product_id, product_variant_id, ingredient_id, "
    "gross_qty, net_qty, waste_qty, unit, transaction_date, created_by, created_at, updated_at";
// The columns an insert binds, created_at and updated_at last (one value for both).
constexpr const char* kInsertPrefix =
    "INSERT INTO order_ingredients_transactions (id, organization_id, outlet_id, order_id, order_item_id, "
    "product_id, product_variant_id, ingredient_id, gross_qty, net_qty, waste_qty, unit, transaction_date, "
    "created_by, created_at, updated_at) VALUES ";
// One less than the 16 columns of kInsertPrefix, because created_at and updated_at share a
// placeholder. PostgreSQL accepts at most 65535 parameters in one statement, so a multi-row insert
// can hold no more than 65535 / 15 = 4369 rows.
constexpr std::size_t kInsertParamsPerRow = 15;

// Has to stay above the statements that append to it: objects at namespace scope are initialized
// in the order they are defined in the file.
const std::string kSelect = std::string("SELECT ") + kColumns + " FROM order_ingredients_transactions";
// Prepared: the creation of an order reads each new row back by it.
const db::Statement kSelectByID{"order_ingredient_transaction_get_by_id",
                                kSelect + " WHERE id = $1 AND organization_id = $2 LIMIT 1"};
// Newest first; the id settles ties on created_at, so the order is the same on repeated reads.
const db::Statement kSelectByIngredient{"order_ingredient_transactions_by_ingredient",
    kSelect + " WHERE ingredient_id = $1 AND organization_id = $2 ORDER BY created_at DESC, id DESC"};
// Oldest first, which together with the times from insert_time returns the rows of one bulk insert
// in the order of its list.
const db::Statement kSelectByOrder{"order_ingredient_transactions_by_order",
    kSelect + " WHERE order_id = $1 AND organization_id = $2 ORDER BY created_at ASC, id ASC"};
// A row whose order_item_id is NULL is not found here, since an SQL comparison with NULL is not
// true.
const db::Statement kSelectByOrderItem{"order_ingredient_transactions_by_order_item",
    kSelect + " WHERE order_item_id = $1 AND organization_id = $2 ORDER BY created_at ASC, id ASC"};
// The organization is part of the condition, so an id that belongs to another organization removes
// nothing.
const db::Statement kDelete{"order_ingredient_transaction_delete",
    "DELETE FROM order_ingredients_transactions WHERE id = $1 AND organization_id = $2"};
// $1 and $2 appear in the condition alone, so an update cannot give a row a new id or move it to
// another organization. created_at is written from the caller's value, while updated_at comes from
// the database clock and returns through RETURNING.
const db::Statement kUpdate{"order_ingredient_transaction_update",
    std::string("UPDATE order_ingredients_transactions SET outlet_id = $3, order_id = $4, order_item_id = $5, "
                "product_id = $6, product_variant_id = $7, ingredient_id = $8, gross_qty = $9, net_qty = $10, "
                "waste_qty = $11, unit = $12, transaction_date = $13, created_by = $14, created_at = $15, "
                "updated_at = now() WHERE id = $1 AND organization_id = $2 RETURNING ") +
        kColumns};

// The filtered reads (table alias t): the organization's rows, then one
// condition per filter that is set.
constexpr const char* kFilteredFrom = "order_ingredients_transactions t";
const std::string kFilteredColumns = QualifiedColumns("t", kColumns);
// Without the id as second key, rows with equal created_at could change places between two page
// queries and show up twice or not at all.
constexpr const char* kPageOrder = "t.created_at DESC, t.id DESC";
// The organization test belongs to the join condition: in a WHERE clause it would drop
// transactions without a matching ingredient, which the left join keeps with NULL ingredient
// columns.
const std::string kSummaryFrom = "order_ingredients_transactions t LEFT JOIN ingredients i "
                                 "ON i.id = t.ingredient_id AND i.organization_id = t.organization_id";
// The "ing_" prefix keeps the ingredient's columns apart from those of the transaction, as both
// tables have names such as id.
const std::string kSummaryColumns = kFilteredColumns + ", " + QualifiedColumns("i", kIngredientColumns, "ing_");
// Rows of one ingredient stand next to each other, oldest first, so a reader can total them in one
// pass.
constexpr const char* kSummaryOrder = "t.ingredient_id, t.created_at ASC, t.id ASC";

// The opt_uuid columns are those that may be NULL. The ingredient relation is not filled here; the
// summary's scanner adds it.
entities::OrderIngredientTransaction ScanOrderIngredientTransactionRow(const db::Row& r, std::string_view prefix = "") {
    RowReader rr(r, prefix);
    entities::OrderIngredientTransaction t;
    t.id = rr.uuid("id");
    t.organization_id = rr.uuid("organization_id");
    t.outlet_id = rr.opt_uuid("outlet_id");
    t.order_id = rr.uuid("order_id");
    t.order_item_id = rr.opt_uuid("order_item_id");
    t.product_id = rr.uuid("product_id");
    t.product_variant_id = rr.opt_uuid("product_variant_id");
    t.ingredient_id = rr.uuid("ingredient_id");
    t.gross_qty = rr.number("gross_qty");
    t.net_qty = rr.number("net_qty");
    t.waste_qty = rr.number("waste_qty");
    t.unit = rr.text("unit");
    t.transaction_date = rr.time("transaction_date");
    t.created_by = rr.uuid("created_by");
    t.created_at = rr.time("created_at");
    t.updated_at = rr.time("updated_at");
    return t;
}

// A row of the summary: the transaction and, when the join found one, its
// ingredient (columns "ing_...").
Result<entities::OrderIngredientTransaction> ScanOrderIngredientTransactionWithIngredientRow(const db::Row& r,
                                                                                             std::string_view prefix) {
    auto t = ScanOrderIngredientTransactionRow(r, prefix);
    // A joined ingredient has a non-null id, so a NULL here means the join found none and the
    // relation stays unset.
    if (!RowReader(r).is_null("ing_id")) {
        auto ingredient = ScanIngredientRow(r, "ing_");
        if (!ingredient) return fail(ingredient.error());
        t.ingredient = std::move(*ingredient);
    }
    return t;
}

std::vector<entities::OrderIngredientTransaction> scan_rows(const db::Rows& res) {
    // The dereference is valid only as long as the scanner returns plain rows; a scanner that can
    // fail would need its error checked first. No rows give an empty list.
    return *ScanRows(res, ScanOrderIngredientTransactionRow);   // reading a row cannot fail
}

// Adds the bound columns of one row (kInsertParamsPerRow values); created_at
// and updated_at take the one value given.
void add_insert_values(db::Params& params, const entities::OrderIngredientTransaction& t,
                       const util::Timestamp& created_at) {
    // The order must follow the columns of kInsertPrefix, since values are matched by position
    // alone. The created_at and updated_at held by the entity are ignored in favour of the
    // argument.
    params.add(t.id)
        .add(t.organization_id)
        .add(t.outlet_id)
        .add(t.order_id)
        .add(t.order_item_id)
        .add(t.product_id)
        .add(t.product_variant_id)
        .add(t.ingredient_id)
        .add(t.gross_qty)
        .add(t.net_qty)
        .add(t.waste_qty)
        .add(t.unit)
        .add(t.transaction_date)
        .add(t.created_by)
        .add(created_at);
}

// The insert time of the i-th row of one write: now, plus i microseconds (the
// stored precision), so the rows of one bulk read back in list order.
util::Timestamp insert_time(const util::Timestamp& now, std::size_t i) {
    util::Timestamp t = now;
    // For example, with now at 10:00:00.000000 the row at index 2 gets 10:00:00.000002.
    t.utc += std::chrono::microseconds(static_cast<std::int64_t>(i));
    return t;
}

// "INSERT ... VALUES ($1, ..., $15, $15), ($16, ..., $30, $30), ..." for the given number of rows.
std::string insert_sql(std::size_t rows) {
    std::string sql = kInsertPrefix;
    // Runs on across rows and holds the next unused placeholder number.
    std::size_t n = 1;
    for (std::size_t row = 0; row < rows; ++row) {
        if (row > 0) sql += ", ";
        sql += "(";
        for (std::size_t col = 0; col < kInsertParamsPerRow; ++col) {
            sql += "$" + std::to_string(n++) + ", ";
        }
        // Repeats the last placeholder for updated_at. After the first row's 15 values n is 16, so
        // this writes $15; after the second row n is 31 and it writes $30.
        sql += "$" + std::to_string(n - 1) + ")";
    }
    return sql;
}

const db::Statement kInsertOne{"order_ingredient_transaction_insert", insert_sql(1) + " RETURNING " + kColumns};

// The organization's rows of the filtered reads, with a condition per filter that is set.
PagedQuery filtered_query(std::string_view from, std::string_view columns, const util::Uuid& organization_id,
                          const OrderIngredientTransactionFilters& f) {
    PagedQuery q(from, columns);
    q.where("t.organization_id = {p}", organization_id);
    // An unset filter adds no condition, so with none set the query covers all rows of the
    // organization.
    auto add = [&](std::string_view condition, const auto& value) {
        if (value) q.where(condition, *value);
    };
    add("t.order_id = {p}", f.order_id);
    add("t.order_item_id = {p}", f.order_item_id);
    add("t.product_id = {p}", f.product_id);
    add("t.product_variant_id = {p}", f.product_variant_id);
    add("t.ingredient_id = {p}", f.ingredient_id);
    // Both date bounds are inclusive: a row dated exactly at the start or the end is matched.
    add("t.transaction_date >= {p}::timestamptz", f.start_date);
    add("t.transaction_date <= {p}::timestamptz", f.end_date);
    return q;
}

}  // namespace

Status OrderIngredientTransactionRepositoryImpl::BulkCreate(
    const appcontext::Context& ctx, std::vector<entities::OrderIngredientTransaction>& transactions) {
    if (transactions.empty()) return ok();
    // Runs over the whole list before anything is sent. After it the caller's rows are not
    // changed, so they do not receive the stored created_at and updated_at.
    for (auto& t : transactions) t.BeforeCreate();
    const std::size_t batch = kOrderIngredientTransactionBatchSize;
    // Taken once for the whole call, and the offset uses the index in the full list, so the order
    // holds across batches too.
    const auto now = util::now_in_jakarta();
    auto work = [&](db::Session& s) -> Status {
        // With a batch size of 100, for instance, 250 rows would go out as 0-99, 100-199 and
        // 200-249; std::min cuts the last batch short.
        for (std::size_t begin = 0; begin < transactions.size(); begin += batch) {
            const std::size_t end = std::min(transactions.size(), begin + batch);
            db::Params params;
            for (std::size_t i = begin; i < end; ++i) add_insert_values(params, transactions[i], insert_time(now, i));
            // Inside a unit of work it goes out with the next statement (the read-back).
            s.queue(db::CachedStatement("order_ingredients_transactions_insert_rows", insert_sql(end - begin)), params);
        }
        return ok();
    };
    // A single insert statement is atomic by itself. Several need a transaction, so that a failing
    // batch also undoes the ones before it.
    if (transactions.size() <= batch) return db_->run<void>(ctx, work);
    return db_->run_in_transaction<void>(ctx, work);
}

Status OrderIngredientTransactionRepositoryImpl::Create(const appcontext::Context& ctx,
                                                        entities::OrderIngredientTransaction& transaction) {
    transaction.BeforeCreate();
    db::Params params;
    add_insert_values(params, transaction, util::now_in_jakarta());
    auto stored = db_->run<entities::OrderIngredientTransaction>(
        ctx, [&](db::Session& s) -> Result<entities::OrderIngredientTransaction> {
            // A one-row INSERT with RETURNING answers with the row it stored, hence index 0.
            return ScanOrderIngredientTransactionRow(s.exec(kInsertOne, params)[0]);
        });
    if (!stored) return fail(stored.error());
    // Replaces the caller's object with the stored row, times included. An ingredient attached
    // before the call is dropped, unlike in Update.
    transaction = std::move(*stored);
    return ok();
}

Status OrderIngredientTransactionRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id,
                                                        const util::Uuid& organization_id) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        // The number of deleted rows is not looked at, so an id without a match still returns ok.
        s.exec(kDelete, db::Params().add(id).add(organization_id));
        return ok();
    });
}

namespace {

// Shared by GetByID and QueueGetByID, so both report a missing row as the same not-found error.
Result<entities::OrderIngredientTransaction> one_transaction(const db::Rows& res) {
    if (res.empty()) return fail(Error::not_found());
    return ScanOrderIngredientTransactionRow(res[0]);
}

}  // namespace

Result<entities::OrderIngredientTransaction> OrderIngredientTransactionRepositoryImpl::GetByID(
    const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) {
    return db_->run<entities::OrderIngredientTransaction>(
        ctx, [&](db::Session& s) -> Result<entities::OrderIngredientTransaction> {
            return one_transaction(s.exec(kSelectByID, db::Params().add(id).add(organization_id)));
        });
}

db::Pending<entities::OrderIngredientTransaction> OrderIngredientTransactionRepositoryImpl::QueueGetByID(
    const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) {
    // Same statement and parameters as GetByID, but the caller gets a pending result and
    // one_transaction turns the answer into a row or an error.
    return db_->queue<entities::OrderIngredientTransaction>(ctx, kSelectByID,
                                                            db::Params().add(id).add(organization_id), one_transaction);
}

namespace {

using Rows = std::vector<entities::OrderIngredientTransaction>;

// Fits statements that take the key as $1 and the organization as $2; the statement decides which
// column the key is compared with. No match is an empty list, not an error.
Result<Rows> select_rows(db::Database& db, const appcontext::Context& ctx, const db::Statement& sql,
                         const util::Uuid& key, const util::Uuid& organization_id) {
    return db.run<Rows>(ctx, [&](db::Session& s) -> Result<Rows> {
        return scan_rows(s.exec(sql, db::Params().add(key).add(organization_id)));
    });
}

}  // namespace

Result<Rows> OrderIngredientTransactionRepositoryImpl::GetByIngredientID(const appcontext::Context& ctx,
                                                                         const util::Uuid& ingredient_id,
                                                                         const util::Uuid& organization_id) {
    return select_rows(*db_, ctx, kSelectByIngredient, ingredient_id, organization_id);
}

Result<Rows> OrderIngredientTransactionRepositoryImpl::GetByOrderID(const appcontext::Context& ctx,
                                                                    const util::Uuid& order_id,
                                                                    const util::Uuid& organization_id) {
    return select_rows(*db_, ctx, kSelectByOrder, order_id, organization_id);
}

Result<Rows> OrderIngredientTransactionRepositoryImpl::GetByOrderItemID(const appcontext::Context& ctx,
                                                                        const util::Uuid& order_item_id,
                                                                        const util::Uuid& organization_id) {
    return select_rows(*db_, ctx, kSelectByOrderItem, order_item_id, organization_id);
}

Result<Rows> OrderIngredientTransactionRepositoryImpl::GetSummary(const appcontext::Context& ctx,
                                                                  const util::Uuid& organization_id,
                                                                  const OrderIngredientTransactionFilters& filters) {
    auto q = filtered_query(kSummaryFrom, kSummaryColumns, organization_id, filters);
    q.prepared("order_ingredient_transactions_summary");
    q.order_by(kSummaryOrder);
    return db_->run<Rows>(ctx, [&](db::Session& s) -> Result<Rows> {
        // No page bounds are passed, so every match is returned. The rows are single transactions
        // with their ingredient; nothing is added up here.
        return q.run_rows(s, std::nullopt, std::nullopt, ScanOrderIngredientTransactionWithIngredientRow);
    });
}

Result<PagedRows<entities::OrderIngredientTransaction>> OrderIngredientTransactionRepositoryImpl::List(
    const appcontext::Context& ctx, const util::Uuid& organization_id, const OrderIngredientTransactionFilters& filters,
    std::int64_t page, std::int64_t limit) {
    // Reads from the table without the ingredient join, so the relation stays unset in the listed
    // rows.
    auto q = filtered_query(kFilteredFrom, kFilteredColumns, organization_id, filters);
    q.prepared("order_ingredient_transactions_list");
    q.order_by(kPageOrder);
    return db_->run<PagedRows<entities::OrderIngredientTransaction>>(
        ctx, [&](db::Session& s) -> Result<PagedRows<entities::OrderIngredientTransaction>> {
            return q.run(s, PageRequest{page, limit}, ScanOrderIngredientTransactionRow);
        });
}

Status OrderIngredientTransactionRepositoryImpl::Update(const appcontext::Context& ctx,
                                                        entities::OrderIngredientTransaction& transaction) {
    db::Params params;
    // The order follows $1 to $15 of kUpdate. updated_at is not bound because the statement sets
    // it.
    params.add(transaction.id)
        .add(transaction.organization_id)
        .add(transaction.outlet_id)
        .add(transaction.order_id)
        .add(transaction.order_item_id)
        .add(transaction.product_id)
        .add(transaction.product_variant_id)
        .add(transaction.ingredient_id)
        .add(transaction.gross_qty)
        .add(transaction.net_qty)
        .add(transaction.waste_qty)
        .add(transaction.unit)
        .add(transaction.transaction_date)
        .add(transaction.created_by)
        .add(transaction.created_at);
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        auto res = s.exec(kUpdate, params);
        // No returned row means that no row has this id in this organization; the caller's object
        // then stays as it was and the result is still ok.
        if (!res.empty()) {
            // The returned row carries no relation, so the loaded ingredient is set aside and put
            // back after the object is overwritten.
            auto ingredient = std::move(transaction.ingredient);
            transaction = ScanOrderIngredientTransactionRow(res[0]);
            transaction.ingredient = std::move(ingredient);
        }
        return ok();
    });
}

}  // namespace pos::repository
