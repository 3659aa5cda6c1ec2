#include "internal/repository/order_ingredient_transaction_repository.hpp"

#include "internal/repository/scan.hpp"

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>

#include "internal/db/statement_cache.hpp"
#include "internal/repository/columns.hpp"
#include "internal/repository/ingredient_repository.hpp"

namespace pos::repository {

namespace {

constexpr const char* kColumns =
    "id, organization_id, outlet_id, order_id, order_item_id, product_id, product_variant_id, ingredient_id, "
    "gross_qty, net_qty, waste_qty, unit, transaction_date, created_by, created_at, updated_at";
// The columns an insert binds, created_at and updated_at last (one value for both).
constexpr const char* kInsertPrefix =
    "INSERT INTO order_ingredients_transactions (id, organization_id, outlet_id, order_id, order_item_id, "
    "product_id, product_variant_id, ingredient_id, gross_qty, net_qty, waste_qty, unit, transaction_date, "
    "created_by, created_at, updated_at) VALUES ";
constexpr std::size_t kInsertParamsPerRow = 15;

const std::string kSelect = std::string("SELECT ") + kColumns + " FROM order_ingredients_transactions";
// Prepared: the creation of an order reads each new row back by it.
const db::Statement kSelectByID{"order_ingredient_transaction_get_by_id",
                                kSelect + " WHERE id = $1 AND organization_id = $2 LIMIT 1"};
const std::string kSelectByIngredient =
    kSelect + " WHERE ingredient_id = $1 AND organization_id = $2 ORDER BY created_at DESC, id DESC";
const std::string kSelectByOrder =
    kSelect + " WHERE order_id = $1 AND organization_id = $2 ORDER BY created_at ASC, id ASC";
const std::string kSelectByOrderItem =
    kSelect + " WHERE order_item_id = $1 AND organization_id = $2 ORDER BY created_at ASC, id ASC";
constexpr const char* kDelete = "DELETE FROM order_ingredients_transactions WHERE id = $1 AND organization_id = $2";
const std::string kUpdate =
    std::string("UPDATE order_ingredients_transactions SET outlet_id = $3, order_id = $4, order_item_id = $5, "
                "product_id = $6, product_variant_id = $7, ingredient_id = $8, gross_qty = $9, net_qty = $10, "
                "waste_qty = $11, unit = $12, transaction_date = $13, created_by = $14, created_at = $15, "
                "updated_at = now() WHERE id = $1 AND organization_id = $2 RETURNING ") +
    kColumns;

// The filtered reads (table alias t). Each condition appends its placeholder.
const std::string kFilteredFrom = " FROM order_ingredients_transactions t WHERE t.organization_id = $1";
const std::string kCountFiltered = "SELECT count(*)" + kFilteredFrom;
const std::string kSelectFiltered = "SELECT " + QualifiedColumns("t", kColumns) + kFilteredFrom;
constexpr const char* kPageOrder = " ORDER BY t.created_at DESC, t.id DESC";
const std::string kSelectSummary = "SELECT " + QualifiedColumns("t", kColumns) + ", " +
                                   QualifiedColumns("i", kIngredientColumns, "ing_") +
                                   " FROM order_ingredients_transactions t LEFT JOIN ingredients i "
                                   "ON i.id = t.ingredient_id AND i.organization_id = t.organization_id "
                                   "WHERE t.organization_id = $1";
constexpr const char* kSummaryOrder = " ORDER BY t.ingredient_id, t.created_at ASC, t.id ASC";

constexpr const char* kOrderCondition = " AND t.order_id = ";
constexpr const char* kOrderItemCondition = " AND t.order_item_id = ";
constexpr const char* kProductCondition = " AND t.product_id = ";
constexpr const char* kProductVariantCondition = " AND t.product_variant_id = ";
constexpr const char* kIngredientCondition = " AND t.ingredient_id = ";
constexpr const char* kStartDateCondition = " AND t.transaction_date >= ";
constexpr const char* kEndDateCondition = " AND t.transaction_date <= ";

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

std::vector<entities::OrderIngredientTransaction> scan_rows(const db::Rows& res) {
    return *ScanRows(res, ScanOrderIngredientTransactionRow);   // reading a row cannot fail
}

// Adds the bound columns of one row (kInsertParamsPerRow values); created_at
// and updated_at take the one value given.
void add_insert_values(db::Params& params, const entities::OrderIngredientTransaction& t,
                       const util::Timestamp& created_at) {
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
    t.utc += std::chrono::microseconds(static_cast<std::int64_t>(i));
    return t;
}

// "INSERT ... VALUES ($1, ..., $15, $15), ($16, ..., $30, $30), ..." for the given number of rows.
std::string insert_sql(std::size_t rows) {
    std::string sql = kInsertPrefix;
    std::size_t n = 1;
    for (std::size_t row = 0; row < rows; ++row) {
        if (row > 0) sql += ", ";
        sql += "(";
        for (std::size_t col = 0; col < kInsertParamsPerRow; ++col) {
            sql += "$" + std::to_string(n++) + ", ";
        }
        sql += "$" + std::to_string(n - 1) + ")";
    }
    return sql;
}

// The conditions of the filters appended to a statement that binds the organization as $1.
std::string filter_conditions(const OrderIngredientTransactionFilters& f, db::Params& params) {
    std::string where;
    auto add = [&](const char* condition, const auto& value) {
        if (!value) return;
        where += condition + params.next_placeholder();
        params.add(*value);
    };
    add(kOrderCondition, f.order_id);
    add(kOrderItemCondition, f.order_item_id);
    add(kProductCondition, f.product_id);
    add(kProductVariantCondition, f.product_variant_id);
    add(kIngredientCondition, f.ingredient_id);
    if (f.start_date) {
        where += kStartDateCondition + params.next_placeholder() + "::timestamptz";
        params.add(*f.start_date);
    }
    if (f.end_date) {
        where += kEndDateCondition + params.next_placeholder() + "::timestamptz";
        params.add(*f.end_date);
    }
    return where;
}

// (page - 1) * limit, held within the 64-bit range (a page that far out is empty).
std::int64_t offset_of(std::int64_t page, std::int64_t limit) {
    std::int64_t offset = 0;
    if (__builtin_mul_overflow(page - 1, limit, &offset)) return std::numeric_limits<std::int64_t>::max();
    return offset;
}

}  // namespace

Status OrderIngredientTransactionRepositoryImpl::BulkCreate(
    const appcontext::Context& ctx, std::vector<entities::OrderIngredientTransaction>& transactions) {
    if (transactions.empty()) return ok();
    for (auto& t : transactions) t.BeforeCreate();
    const std::size_t batch = kOrderIngredientTransactionBatchSize;
    const auto now = util::now_in_jakarta();
    auto work = [&](db::Session& s) -> Status {
        for (std::size_t begin = 0; begin < transactions.size(); begin += batch) {
            const std::size_t end = std::min(transactions.size(), begin + batch);
            db::Params params;
            for (std::size_t i = begin; i < end; ++i) add_insert_values(params, transactions[i], insert_time(now, i));
            s.exec(db::CachedStatement("order_ingredients_transactions_insert_rows", insert_sql(end - begin)), params);
        }
        return ok();
    };
    if (transactions.size() <= batch) return db_->run<void>(ctx, work);
    return db_->run_in_transaction<void>(ctx, work);
}

Status OrderIngredientTransactionRepositoryImpl::Create(const appcontext::Context& ctx,
                                                        entities::OrderIngredientTransaction& transaction) {
    transaction.BeforeCreate();
    db::Params params;
    add_insert_values(params, transaction, util::now_in_jakarta());
    static const std::string sql = insert_sql(1) + " RETURNING " + kColumns;
    auto stored = db_->run<entities::OrderIngredientTransaction>(
        ctx, [&](db::Session& s) -> Result<entities::OrderIngredientTransaction> {
            return ScanOrderIngredientTransactionRow(s.exec(sql, params)[0]);
        });
    if (!stored) return fail(stored.error());
    transaction = std::move(*stored);
    return ok();
}

Status OrderIngredientTransactionRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id,
                                                        const util::Uuid& organization_id) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kDelete, db::Params().add(id).add(organization_id));
        return ok();
    });
}

Result<entities::OrderIngredientTransaction> OrderIngredientTransactionRepositoryImpl::GetByID(
    const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) {
    return db_->run<entities::OrderIngredientTransaction>(
        ctx, [&](db::Session& s) -> Result<entities::OrderIngredientTransaction> {
            auto res = s.exec(kSelectByID, db::Params().add(id).add(organization_id));
            if (res.empty()) return fail(Error::not_found());
            return ScanOrderIngredientTransactionRow(res[0]);
        });
}

namespace {

using Rows = std::vector<entities::OrderIngredientTransaction>;

Result<Rows> select_rows(db::Database& db, const appcontext::Context& ctx, const std::string& sql,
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
    db::Params params;
    params.add(organization_id);
    const std::string sql = kSelectSummary + filter_conditions(filters, params) + kSummaryOrder;
    return db_->run<Rows>(ctx, [&](db::Session& s) -> Result<Rows> {
        auto res = s.exec(sql, params);
        Rows out;
        out.reserve(res.size());
        for (const auto& r : res) {
            auto t = ScanOrderIngredientTransactionRow(r);
            if (!RowReader(r).is_null("ing_id")) {
                auto ingredient = ScanIngredientRow(r, "ing_");
                if (!ingredient) return fail(ingredient.error());
                t.ingredient = std::move(*ingredient);
            }
            out.push_back(std::move(t));
        }
        return out;
    });
}

Result<PagedRows<entities::OrderIngredientTransaction>> OrderIngredientTransactionRepositoryImpl::List(
    const appcontext::Context& ctx, const util::Uuid& organization_id, const OrderIngredientTransactionFilters& filters,
    std::int64_t page, std::int64_t limit) {
    db::Params params;
    params.add(organization_id);
    const std::string where = filter_conditions(filters, params);
    const std::string count_sql = kCountFiltered + where;
    db::Params page_params = params;
    const std::string limit_ph = page_params.next_placeholder();
    page_params.add(limit);
    const std::string offset_ph = page_params.next_placeholder();
    page_params.add(offset_of(page, limit));
    const std::string page_sql = kSelectFiltered + where + kPageOrder + " LIMIT " + limit_ph + " OFFSET " + offset_ph;

    return db_->run<PagedRows<entities::OrderIngredientTransaction>>(
        ctx, [&](db::Session& s) -> Result<PagedRows<entities::OrderIngredientTransaction>> {
            PagedRows<entities::OrderIngredientTransaction> out;
            out.total = ScanCount(s.exec(count_sql, params));
            out.rows = scan_rows(s.exec(page_sql, page_params));
            return out;
        });
}

Status OrderIngredientTransactionRepositoryImpl::Update(const appcontext::Context& ctx,
                                                        entities::OrderIngredientTransaction& transaction) {
    db::Params params;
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
        if (!res.empty()) {
            auto ingredient = std::move(transaction.ingredient);
            transaction = ScanOrderIngredientTransactionRow(res[0]);
            transaction.ingredient = std::move(ingredient);
        }
        return ok();
    });
}

}  // namespace pos::repository
