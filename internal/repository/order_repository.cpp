#include "internal/repository/order_repository.hpp"

#include <chrono>
#include <cstdio>
#include <map>

#include "internal/db/statement.hpp"
#include "internal/repository/columns.hpp"
#include "internal/repository/order_item_repository.hpp"
#include "internal/repository/payment_repository.hpp"

namespace pos::repository {

namespace {

constexpr const char* kOrderColumns =
    "id, organization_id, outlet_id, user_id, customer_id, order_number, table_number, order_type, status, subtotal, "
    "tax_amount, discount_amount, total_amount, total_cost, remaining_amount, payment_status, refund_amount, is_void, "
    "is_refund, void_reason, voided_at, voided_by, refund_reason, refunded_at, refunded_by, metadata, created_at, "
    "updated_at";

// $1 id, $2 organization, then the other columns in record order up to metadata ($26).
constexpr const char* kOrderValueList =
    "$1, $2, $3, $4, $5, $6, $7, $8, COALESCE(NULLIF($9, ''), 'pending'), $10, $11, $12, $13, $14, $15, "
    "COALESCE(NULLIF($16, ''), 'pending'), $17, $18, $19, $20, $21, $22, $23, $24, $25, COALESCE($26::jsonb, '{}')";

const db::Statement kInsertOrder{
    "order_insert", std::string("INSERT INTO orders (") + kOrderColumns + ") VALUES (" + kOrderValueList +
                        ", now(), now()) RETURNING " + kOrderColumns};
const db::Statement kUpdateOrder{
    "order_update_all",
    std::string("UPDATE orders SET outlet_id = $3, user_id = $4, customer_id = $5, order_number = $6, "
                "table_number = $7, order_type = $8, status = COALESCE(NULLIF($9, ''), 'pending'), subtotal = $10, "
                "tax_amount = $11, discount_amount = $12, total_amount = $13, total_cost = $14, "
                "remaining_amount = $15, payment_status = COALESCE(NULLIF($16, ''), 'pending'), "
                "refund_amount = $17, is_void = $18, is_refund = $19, void_reason = $20, voided_at = $21, "
                "voided_by = $22, refund_reason = $23, refunded_at = $24, refunded_by = $25, "
                "metadata = COALESCE($26::jsonb, '{}'), updated_at = now() "
                "WHERE id = $1 AND organization_id = $2 RETURNING ") +
        kOrderColumns};
const db::Statement kSelectOrderById{
    "order_get_by_id_in_org",
    std::string("SELECT ") + kOrderColumns + " FROM orders WHERE id = $1 AND organization_id = $2 LIMIT 1"};
const db::Statement kSelectOrderForUpdate{
    "order_get_for_update_in_org",
    std::string("SELECT ") + kOrderColumns + " FROM orders WHERE id = $1 AND organization_id = $2 LIMIT 1 FOR UPDATE"};
const db::Statement kUpdateStatusSuccess{
    "order_update_status_success",
    "UPDATE orders SET status = $2, payment_status = $3, updated_at = now() WHERE id = $1"};
const db::Statement kAddRefundAmount{
    "order_add_refund_amount",
    "UPDATE orders SET refund_amount = COALESCE(refund_amount, 0) + $2, updated_at = now() WHERE id = $1"};
const db::Statement kDrawOrderNumber{
    "order_sequence_draw",
    "INSERT INTO order_sequences (id, organization_id, outlet_id, year, month, sequence_number, created_at, "
    "updated_at) VALUES (gen_random_uuid(), $1, $2, $3, $4, 1, now(), now()) "
    "ON CONFLICT (organization_id, outlet_id, year, month) DO UPDATE SET "
    "sequence_number = order_sequences.sequence_number + 1, updated_at = now() RETURNING sequence_number"};

// List: fixed fragments, each binding the next parameter.
constexpr const char* kListCount = "SELECT count(*) FROM orders";
constexpr const char* kListOrder = " ORDER BY created_at DESC, id";

db::Params order_params(const entities::Order& o) {
    return db::Params()
        .add(o.id)
        .add(o.organization_id)
        .add(o.outlet_id)
        .add(o.user_id)
        .add(o.customer_id)
        .add(o.order_number)
        .add(o.table_number)
        .add(o.order_type)
        .add(o.status)
        .add(o.subtotal)
        .add(o.tax_amount)
        .add(o.discount_amount)
        .add(o.total_amount)
        .add(o.total_cost)
        .add(o.remaining_amount)
        .add(o.payment_status)
        .add(o.refund_amount)
        .add(o.is_void)
        .add(o.is_refund)
        .add(o.void_reason)
        .add(o.voided_at)
        .add(o.voided_by)
        .add(o.refund_reason)
        .add(o.refunded_at)
        .add(o.refunded_by)
        .add_json(o.metadata);
}

Result<entities::Order> scan_order(const db::Row& r) {
    entities::Order o;
    o.id = db::get_uuid(r, "id");
    o.organization_id = db::get_uuid(r, "organization_id");
    o.outlet_id = db::get_uuid(r, "outlet_id");
    o.user_id = db::get_uuid(r, "user_id");
    o.customer_id = db::get_opt_uuid(r, "customer_id");
    o.order_number = db::get_text(r, "order_number");
    o.table_number = db::get_opt_text(r, "table_number");
    o.order_type = db::get_text(r, "order_type");
    o.status = db::get_text(r, "status");
    o.subtotal = db::get_double(r, "subtotal");
    o.tax_amount = db::get_double(r, "tax_amount");
    o.discount_amount = db::get_double(r, "discount_amount");
    o.total_amount = db::get_double(r, "total_amount");
    o.total_cost = db::get_double(r, "total_cost");
    o.remaining_amount = db::get_double(r, "remaining_amount");
    o.payment_status = db::get_text(r, "payment_status");
    o.refund_amount = db::get_double(r, "refund_amount");
    o.is_void = db::get_bool(r, "is_void");
    o.is_refund = db::get_bool(r, "is_refund");
    o.void_reason = db::get_opt_text(r, "void_reason");
    o.voided_at = db::get_opt_time(r, "voided_at");
    o.voided_by = db::get_opt_uuid(r, "voided_by");
    o.refund_reason = db::get_opt_text(r, "refund_reason");
    o.refunded_at = db::get_opt_time(r, "refunded_at");
    o.refunded_by = db::get_opt_uuid(r, "refunded_by");
    auto md = db::get_metadata(r, "metadata");
    if (!md) return fail(md.error());
    o.metadata = std::move(*md);
    o.created_at = db::get_time(r, "created_at");
    o.updated_at = db::get_time(r, "updated_at");
    return o;
}

Result<entities::Order> one_order(const db::Rows& rows) {
    if (rows.empty()) return fail(Error::not_found());
    return scan_order(rows[0]);
}

// Loads the lines and payments of every order (four statements for all of them).
Status attach_relations(db::Session& s, std::vector<entities::Order>& orders) {
    if (orders.empty()) return ok();
    std::vector<util::Uuid> ids;
    std::map<util::Uuid, std::size_t> at;
    for (std::size_t i = 0; i < orders.size(); ++i) {
        ids.push_back(orders[i].id);
        at.emplace(orders[i].id, i);
        orders[i].order_items.emplace();
        orders[i].payments.emplace();
    }
    auto items = ReadOrderItemsWithProducts(s, ids);
    if (!items) return fail(items.error());
    for (auto& item : *items) orders[at[item.order_id]].order_items->push_back(std::move(item));
    auto payments = ReadPaymentsWithRelations(s, ids);
    if (!payments) return fail(payments.error());
    for (auto& p : *payments) orders[at[p.order_id]].payments->push_back(std::move(p));
    return ok();
}

// Year and month of the server's local clock.
std::pair<int, int> local_year_month() {
    const auto now = util::now_local();
    const auto local = now.utc + std::chrono::seconds(now.offset_seconds);
    const std::chrono::year_month_day ymd{std::chrono::floor<std::chrono::days>(local)};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month()))};
}

}  // namespace

std::string FormatOrderNumber(int year, int month, std::int64_t counter) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "ORD/%04d%02d/%06lld", year, month, static_cast<long long>(counter));
    return buf;
}

Status OrderRepositoryImpl::Create(const appcontext::Context& ctx, entities::Order& order) {
    order.BeforeCreate();
    auto stored = db_->run<entities::Order>(
        ctx, [&](db::Session& s) { return one_order(s.exec(kInsertOrder, order_params(order))); });
    if (!stored) return fail(stored.error());
    order = std::move(*stored);
    return ok();
}

Result<entities::Order> OrderRepositoryImpl::GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                     const util::Uuid& organization_id) {
    return db_->run<entities::Order>(ctx, [&](db::Session& s) {
        return one_order(s.exec(kSelectOrderById, db::Params().add(id).add(organization_id)));
    });
}

Result<entities::Order> OrderRepositoryImpl::GetByIDForUpdate(const appcontext::Context& ctx, const util::Uuid& id,
                                                              const util::Uuid& organization_id) {
    return db_->run<entities::Order>(ctx, [&](db::Session& s) {
        return one_order(s.exec(kSelectOrderForUpdate, db::Params().add(id).add(organization_id)));
    });
}

Result<std::string> OrderRepositoryImpl::GetNextOrderNumber(const appcontext::Context& ctx,
                                                            const util::Uuid& organization_id,
                                                            const util::Uuid& outlet_id) {
    const auto [year, month] = local_year_month();
    // Never inside the caller's unit of work: the statement commits by itself.
    const auto own = ctx.with_transaction(nullptr);
    return db_->run<std::string>(own, [&](db::Session& s) -> Result<std::string> {
        auto res = s.exec(kDrawOrderNumber, db::Params().add(organization_id).add(outlet_id).add(year).add(month));
        return FormatOrderNumber(year, month, db::get_int(res[0], "sequence_number"));
    });
}

Result<entities::Order> OrderRepositoryImpl::GetWithRelations(const appcontext::Context& ctx, const util::Uuid& id,
                                                              const util::Uuid& organization_id) {
    return db_->run<entities::Order>(ctx, [&](db::Session& s) -> Result<entities::Order> {
        auto order = one_order(s.exec(kSelectOrderById, db::Params().add(id).add(organization_id)));
        if (!order) return order;
        std::vector<entities::Order> one{std::move(*order)};
        if (auto st = attach_relations(s, one); !st) return fail(st.error());
        return std::move(one.front());
    });
}

Result<PagedRows<entities::Order>> OrderRepositoryImpl::List(const appcontext::Context& ctx,
                                                             const OrderListFilter& f, std::int64_t limit,
                                                             std::int64_t offset) {
    db::Params params;
    std::string where;
    auto add = [&](const char* condition, auto value) {
        where += where.empty() ? " WHERE " : " AND ";
        where += condition + params.next_placeholder();
        params.add(value);
    };
    if (f.organization_id) add("organization_id = ", *f.organization_id);
    if (f.outlet_id) add("outlet_id = ", *f.outlet_id);
    if (f.user_id) add("user_id = ", *f.user_id);
    if (f.customer_id) add("customer_id = ", *f.customer_id);
    if (f.order_type) add("order_type = ", *f.order_type);
    if (f.status) add("status = ", *f.status);
    if (f.payment_status) add("payment_status = ", *f.payment_status);
    if (f.is_void) add("is_void = ", *f.is_void);
    if (f.is_refund) add("is_refund = ", *f.is_refund);
    if (f.date_from) add("created_at >= ", *f.date_from);
    if (f.date_to) add("created_at <= ", *f.date_to);
    if (f.search) add("order_number ILIKE ", "%" + *f.search + "%");

    return db_->run<PagedRows<entities::Order>>(ctx, [&](db::Session& s) -> Result<PagedRows<entities::Order>> {
        PagedRows<entities::Order> page;
        page.total = db::first_int(s.exec(kListCount + where, params));
        db::Params page_params = params;
        const std::string sql = std::string("SELECT ") + kOrderColumns + " FROM orders" + where + kListOrder +
                                AddLimitOffset(page_params, limit, offset);
        for (const auto& r : s.exec(sql, page_params)) {
            auto o = scan_order(r);
            if (!o) return fail(o.error());
            page.rows.push_back(std::move(*o));
        }
        if (auto st = attach_relations(s, page.rows); !st) return fail(st.error());
        return page;
    });
}

Status OrderRepositoryImpl::Update(const appcontext::Context& ctx, entities::Order& order) {
    auto stored = db_->run<entities::Order>(
        ctx, [&](db::Session& s) { return one_order(s.exec(kUpdateOrder, order_params(order))); });
    if (!stored) return fail(stored.error());
    order = std::move(*stored);
    return ok();
}

Status OrderRepositoryImpl::UpdateStatusSuccess(const appcontext::Context& ctx, const util::Uuid& id,
                                                const std::string& status, const std::string& payment_status) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kUpdateStatusSuccess, db::Params().add(id).add(status).add(payment_status));
        return ok();
    });
}

Status OrderRepositoryImpl::AddRefundAmount(const appcontext::Context& ctx, const util::Uuid& id, double amount) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kAddRefundAmount, db::Params().add(id).add(amount));
        return ok();
    });
}

}  // namespace pos::repository
