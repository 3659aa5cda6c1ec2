/*
 * Reads and writes rows of orders and draws order numbers from order_sequences. The column list,
 * the value list, order_params and ScanOrderRow describe one record layout between them, so a new
 * column has to be added to each, and to the full update. Reads with relations fetch lines and
 * payments by order id: queued together for a single order, or by a list of ids for a page. The
 * small updates match on the order id alone, so the caller has to have read the order within its
 * organization first.
 */
#include "internal/repository/order_repository.hpp"

#include <chrono>
#include <cstdio>
#include <map>

#include "internal/db/statement.hpp"
#include "internal/repository/columns.hpp"
#include "internal/repository/order_item_repository.hpp"
#include "internal/repository/paged_query.hpp"
#include "internal/repository/payment_repository.hpp"
#include "internal/repository/scan.hpp"

namespace pos::repository {

namespace {

// Serves as the SELECT list, the INSERT column list and the RETURNING list. For the insert its
// order has to match kOrderValueList; created_at and updated_at stay last because they are filled
// with now() and have no parameter.
constexpr const char* kOrderColumns =
    "id, organization_id, outlet_id, user_id, customer_id, order_number, table_number, order_type, status, subtotal, "
    "tax_amount, discount_amount, total_amount, total_cost, remaining_amount, payment_status, refund_amount, is_void, "
    "is_refund, void_reason, voided_at, voided_by, refund_reason, refunded_at, refunded_by, metadata, created_at, "
    "updated_at";

// $1 id, $2 organization, then the other columns in record order up to metadata ($26).
constexpr const char* kOrderValueList =
    "$1, $2, $3, $4, $5, $6, $7, $8, COALESCE(NULLIF($9, ''), 'pending'), $10, $11, $12, $13, $14, $15, "
    "COALESCE(NULLIF($16, ''), 'pending'), $17, $18, $19, $20, $21, $22, $23, $24, $25, COALESCE($26::jsonb, '{}')";

// The 26 parameters and two now() calls fill the 28 columns. An empty status or payment_status is
// stored as 'pending' and NULL metadata as '{}'; RETURNING brings these defaults and the
// timestamps back to the caller.
const db::Statement kInsertOrder{
    "order_insert", std::string("INSERT INTO orders (") + kOrderColumns + ") VALUES (" + kOrderValueList +
                        ", now(), now()) RETURNING " + kOrderColumns};
// Keeps the insert's parameter numbers so that order_params serves both statements. $1 and $2
// appear only in the WHERE clause: an update can't move an order to another id or organization,
// and a mismatch returns no row. created_at is left as it was.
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
// FOR UPDATE makes other transactions that want to lock or change this row wait, so a check on the
// returned values still holds when the write follows. Plain SELECTs are not held up.
const db::Statement kSelectOrderForUpdate{
    "order_get_for_update_in_org",
    std::string("SELECT ") + kOrderColumns + " FROM orders WHERE id = $1 AND organization_id = $2 LIMIT 1 FOR UPDATE"};
const db::Statement kUpdateStatusSuccess{
    "order_update_status_success",
    "UPDATE orders SET status = $2, payment_status = $3, updated_at = now() WHERE id = $1"};
// The sum is formed in the database, so refunds running at the same time both count: with 10
// stored, adding 5 and 3 ends at 18 in either order. COALESCE lets a NULL amount start from 0.
const db::Statement kAddRefundAmount{
    "order_add_refund_amount",
    "UPDATE orders SET refund_amount = COALESCE(refund_amount, 0) + $2, updated_at = now() WHERE id = $1"};
const db::Statement kRefundOrder{
    "order_mark_refunded",
    "UPDATE orders SET is_refund = true, refund_reason = $2, refunded_at = now(), refunded_by = $3, "
    "updated_at = now() WHERE id = $1"};
const db::Statement kVoidOrderWithStatus{
    "order_void_with_status",
    "UPDATE orders SET status = $2, is_void = true, void_reason = $3, voided_at = now(), voided_by = $4, "
    "updated_at = now() WHERE id = $1"};
// The first draw for an organization, outlet, year and month inserts 1; later ones hit the
// conflict and add one to the stored counter, so 41 returns 42. ON CONFLICT needs a unique index
// on exactly these four columns. The row lock makes simultaneous draws take turns, so each gets
// its own number.
const db::Statement kDrawOrderNumber{
    "order_sequence_draw",
    "INSERT INTO order_sequences (id, organization_id, outlet_id, year, month, sequence_number, created_at, "
    "updated_at) VALUES (gen_random_uuid(), $1, $2, $3, $4, 1, now(), now()) "
    "ON CONFLICT (organization_id, outlet_id, year, month) DO UPDATE SET "
    "sequence_number = order_sequences.sequence_number + 1, updated_at = now() RETURNING sequence_number"};

// Position is the contract here: the nth value added is bound to $n in both the insert and the
// full update. Status is ninth for $9 and metadata is 26th for $26, so moving or inserting a line
// shifts every parameter after it.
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

// Finds columns by name, so their order doesn't matter here. Lines and payments are not set; the
// reads with relations attach them afterwards.
Result<entities::Order> ScanOrderRow(const db::Row& r, std::string_view prefix) {
    RowReader in(r, prefix);
    entities::Order o;
    o.id = in.uuid("id");
    o.organization_id = in.uuid("organization_id");
    o.outlet_id = in.uuid("outlet_id");
    o.user_id = in.uuid("user_id");
    o.customer_id = in.opt_uuid("customer_id");
    o.order_number = in.text("order_number");
    o.table_number = in.opt_text("table_number");
    o.order_type = in.text("order_type");
    o.status = in.text("status");
    o.subtotal = in.number("subtotal");
    o.tax_amount = in.number("tax_amount");
    o.discount_amount = in.number("discount_amount");
    o.total_amount = in.number("total_amount");
    o.total_cost = in.number("total_cost");
    o.remaining_amount = in.number("remaining_amount");
    o.payment_status = in.text("payment_status");
    o.refund_amount = in.number("refund_amount");
    o.is_void = in.boolean("is_void");
    o.is_refund = in.boolean("is_refund");
    o.void_reason = in.opt_text("void_reason");
    o.voided_at = in.opt_time("voided_at");
    o.voided_by = in.opt_uuid("voided_by");
    o.refund_reason = in.opt_text("refund_reason");
    o.refunded_at = in.opt_time("refunded_at");
    o.refunded_by = in.opt_uuid("refunded_by");
    // Metadata is the one column whose reader hands back a result to check; if it fails, the whole
    // row fails and no half-filled order is returned.
    auto md = in.metadata("metadata");
    if (!md) return fail(md.error());
    o.metadata = std::move(*md);
    o.created_at = in.time("created_at");
    o.updated_at = in.time("updated_at");
    return o;
}

Result<entities::Order> one_order(const db::Rows& rows) { return ScanOne(rows, ScanOrderRow); }

// Loads the lines and payments of every order (four statements for all of them).
Status attach_relations(db::Session& s, std::vector<entities::Order>& orders) {
    // An empty page has nothing to attach, so no statement is sent with an empty id list.
    if (orders.empty()) return ok();
    std::vector<util::Uuid> ids;
    std::map<util::Uuid, std::size_t> at;
    for (std::size_t i = 0; i < orders.size(); ++i) {
        ids.push_back(orders[i].id);
        // Remembers each order's position, so rows read for all orders at once can be dealt out
        // again. With orders A and B, a line whose order_id is B goes to orders[1].
        at.emplace(orders[i].id, i);
        // Makes both lists present but empty. The loops below push through these optionals, which
        // must hold a value by then, and an order without lines or payments ends up with an empty
        // list and not an absent one.
        orders[i].order_items.emplace();
        orders[i].payments.emplace();
    }
    auto items = ReadOrderItemsWithProducts(s, ids);
    if (!items) return fail(items.error());
    // Lines arrive in creation order within each order, and appending keeps that. The lookup
    // relies on the read returning only lines of the given ids, since at[] would yield position 0
    // for an unknown one.
    for (auto& item : *items) orders[at[item.order_id]].order_items->push_back(std::move(item));
    auto payments = ReadPaymentsWithRelations(s, ids);
    if (!payments) return fail(payments.error());
    for (auto& p : *payments) orders[at[p.order_id]].payments->push_back(std::move(p));
    return ok();
}

// Year and month of the server's local clock.
std::pair<int, int> local_year_month() {
    const auto now = util::now_local();
    // Adds the offset before cutting down to whole days, so the month is the local one. 31 January
    // 20:00 UTC with an offset of 25200 seconds becomes 1 February 03:00 and yields month 2.
    const auto local = now.utc + std::chrono::seconds(now.offset_seconds);
    const std::chrono::year_month_day ymd{std::chrono::floor<std::chrono::days>(local)};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month()))};
}

}  // namespace

// For example, 2024, 3 and 42 give "ORD/202403/000042". The widths are minimums: a counter of
// 1234567 is printed with all seven digits, not cut.
std::string FormatOrderNumber(int year, int month, std::int64_t counter) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "ORD/%04d%02d/%06lld", year, month, static_cast<long long>(counter));
    return buf;
}

// The hook runs before the parameters are built, so the values it sets are what gets inserted. On
// success the whole object is replaced by the scanned row, which carries no lines or payments; on
// failure it keeps the hook's values.
Status OrderRepositoryImpl::Create(const appcontext::Context& ctx, entities::Order& order) {
    order.BeforeCreate();
    auto stored = db_->run<entities::Order>(
        ctx, [&](db::Session& s) { return one_order(s.exec(kInsertOrder, order_params(order))); });
    if (!stored) return fail(stored.error());
    order = std::move(*stored);
    return ok();
}

// Success means the insert was queued, as its result isn't looked at here. The order keeps the
// caller's values: a defaulted status and the database timestamps show only when the row is read
// again.
Status OrderRepositoryImpl::QueueCreate(const appcontext::Context& ctx, entities::Order& order) {
    order.BeforeCreate();
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.queue(kInsertOrder, order_params(order));
        return ok();
    });
}

Result<entities::Order> OrderRepositoryImpl::GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                     const util::Uuid& organization_id) {
    return db_->run<entities::Order>(ctx, [&](db::Session& s) {
        return one_order(s.exec(kSelectOrderById, db::Params().add(id).add(organization_id)));
    });
}

// Useful only when the context carries the transaction that also makes the later write, since the
// lock doesn't outlast its transaction.
Result<entities::Order> OrderRepositoryImpl::GetByIDForUpdate(const appcontext::Context& ctx, const util::Uuid& id,
                                                              const util::Uuid& organization_id) {
    return db_->run<entities::Order>(ctx, [&](db::Session& s) {
        return one_order(s.exec(kSelectOrderForUpdate, db::Params().add(id).add(organization_id)));
    });
}

Result<std::string> OrderRepositoryImpl::GetNextOrderNumber(const appcontext::Context& ctx,
                                                            const util::Uuid& organization_id,
                                                            const util::Uuid& outlet_id) {
    // The clock is read once, so the counter that is drawn and the number that is printed belong
    // to the same month even if midnight passes in between.
    const auto [year, month] = local_year_month();
    // Never inside the caller's unit of work: the statement commits by itself.
    const auto own = ctx.with_transaction(nullptr);
    // Committing at once releases the counter's row, so other orders of the outlet don't wait for
    // the caller's whole transaction. In return, a caller that rolls back leaves a gap in the
    // numbers.
    return db_->run<std::string>(own, [&](db::Session& s) -> Result<std::string> {
        auto res = s.exec(kDrawOrderNumber, db::Params().add(organization_id).add(outlet_id).add(year).add(month));
        // The upsert returns a row whether it inserted or updated, so res[0] is present once the
        // statement has succeeded.
        return FormatOrderNumber(year, month, RowReader(res[0]).integer("sequence_number"));
    });
}

Result<entities::Order> OrderRepositoryImpl::GetWithRelations(const appcontext::Context& ctx, const util::Uuid& id,
                                                              const util::Uuid& organization_id) {
    return db_->run<entities::Order>(ctx, [&](db::Session& s) -> Result<entities::Order> {
        // The lines and payments are read by the order's id, so the three reads
        // go out together (with whatever the unit of work queued before them).
        auto row = s.queue(kSelectOrderById, db::Params().add(id).add(organization_id));
        auto lines = QueueOrderItemsWithProducts(s, {id});
        auto payments = QueuePaymentsWithRelations(s, {id});
        // The order is examined first because it alone was matched against the organization. If it
        // isn't found, the function returns here and the lines and payments fetched by bare id are
        // never scanned or handed out.
        auto order = one_order(row.rows());
        if (!order) return order;
        auto items = ScanOrderItemsWithProducts(lines.rows());
        if (!items) return fail(items.error());
        order->order_items = std::move(*items);
        auto paid = ScanPaymentsWithRelations(s, payments.rows());
        if (!paid) return fail(paid.error());
        order->payments = std::move(*paid);
        return order;
    });
}

Result<PagedRows<entities::Order>> OrderRepositoryImpl::List(const appcontext::Context& ctx,
                                                             const OrderListFilter& f, const PageRequest& page) {
    // Starts without conditions and adds one for each filter present. The organization is optional
    // too, so a caller that must stay within one has to set it.
    PagedQuery q("orders", kOrderColumns);
    if (f.organization_id) q.where("organization_id = {p}", *f.organization_id);
    if (f.outlet_id) q.where("outlet_id = {p}", *f.outlet_id);
    if (f.user_id) q.where("user_id = {p}", *f.user_id);
    if (f.customer_id) q.where("customer_id = {p}", *f.customer_id);
    if (f.order_type) q.where("order_type = {p}", *f.order_type);
    if (f.status) q.where("status = {p}", *f.status);
    if (f.payment_status) q.where("payment_status = {p}", *f.payment_status);
    if (f.is_void) q.where("is_void = {p}", *f.is_void);
    if (f.is_refund) q.where("is_refund = {p}", *f.is_refund);
    if (f.date_from) q.where("created_at >= {p}", *f.date_from);
    if (f.date_to) q.where("created_at <= {p}", *f.date_to);
    // Matches the text anywhere in the number, ignoring case: "123" finds "ORD/202403/000123".
    if (f.search) q.where("order_number ILIKE {p}", "%" + *f.search + "%");
    // The id settles ties between orders created at the same instant; without it such rows could
    // swap between queries and be repeated or missed across pages.
    q.order_by("created_at DESC, id");
    return db_->run<PagedRows<entities::Order>>(ctx, [&](db::Session& s) -> Result<PagedRows<entities::Order>> {
        auto out = q.run(s, page, ScanOrderRow);
        if (!out) return out;
        // Relations are loaded for the rows of this page only, however many orders match.
        if (auto st = attach_relations(s, out->rows); !st) return fail(st.error());
        return out;
    });
}

// Writes the whole record, so fields left over from an old read would overwrite newer values; the
// order should come from a fresh or locked read. An order that doesn't exist in its organization
// returns no row and fails as not found.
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
        // Queued and not executed on the spot, so an error in it isn't visible in this result.
        s.queue(kUpdateStatusSuccess, db::Params().add(id).add(status).add(payment_status));
        return ok();
    });
}

// Adds the amount as given, without comparing it with the order's total; that limit is for the
// caller to keep.
Status OrderRepositoryImpl::AddRefundAmount(const appcontext::Context& ctx, const util::Uuid& id, double amount) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kAddRefundAmount, db::Params().add(id).add(amount));
        return ok();
    });
}

// Only marks the order as refunded: the amount is the task of AddRefundAmount, and the status
// stays as it is. An id without a row still returns ok.
Status OrderRepositoryImpl::RefundOrder(const appcontext::Context& ctx, const util::Uuid& id, const std::string& reason,
                                        const util::Uuid& refunded_by) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kRefundOrder, db::Params().add(id).add(reason).add(refunded_by));
        return ok();
    });
}

// Changes the order's row only; its lines and payments are untouched. The number of rows hit isn't
// examined, so an unknown id returns ok.
Status OrderRepositoryImpl::VoidOrderWithStatus(const appcontext::Context& ctx, const util::Uuid& id,
                                                const std::string& status, const std::string& reason,
                                                const util::Uuid& voided_by) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kVoidOrderWithStatus, db::Params().add(id).add(status).add(reason).add(voided_by));
        return ok();
    });
}

}  // namespace pos::repository
