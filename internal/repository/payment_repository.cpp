/*
 * Stores payments and their allocations to order lines, and reads them back with their relations.
 * A full read takes two steps: one statement fetches the payments joined with their methods, then
 * attach_allocations fetches the allocations of all those payments at once and sorts them into
 * place. Access by organization goes through the joined order, since the payment statements take
 * the organization from there. Writes bind values in the order of the $n placeholders, and the
 * Create methods replace the caller's record with the stored row.
 */
#include "internal/repository/payment_repository.hpp"

#include "internal/db/statement.hpp"
#include "internal/repository/columns.hpp"
#include "internal/repository/product_repository.hpp"
#include "internal/repository/scan.hpp"

namespace pos::repository {

namespace {

// Used plain after RETURNING and with the alias p in joins, where names such as id would otherwise
// be ambiguous. ScanPaymentRow reads these names, so both must change together.
constexpr const char* kPaymentColumns =
    "id, order_id, payment_method_id, amount, status, transaction_id, split_number, split_total, split_type, "
    "split_description, refund_amount, refund_reason, refunded_at, refunded_by, metadata, created_at, updated_at";
constexpr const char* kAllocationColumns = "id, payment_id, order_item_id, quantity, amount, created_at, updated_at";
// The payment columns with its method's name and type (empty when the method row is gone).
const std::string kPaymentWithMethod = QualifiedColumns("p", kPaymentColumns) +
                                       ", pm.id AS pm_id, pm.name AS pm_name, pm.type AS pm_type";
// The leading space matters, since this is appended directly to the FROM text. A LEFT JOIN keeps a
// payment in the result even when no method row matches.
constexpr const char* kPaymentMethodJoin = " LEFT JOIN payment_methods pm ON pm.id = p.payment_method_id";

// NULLIF turns the unset values into NULL and COALESCE then supplies the default: an empty status
// becomes 'pending', a split number or total of 0 becomes 1, while a split total of 3 stays 3.
// Null metadata becomes an empty JSON object.
const db::Statement kInsertPayment{
    "payment_insert",
    std::string("INSERT INTO payments (id, order_id, payment_method_id, amount, status, transaction_id, split_number, "
                "split_total, split_type, split_description, refund_amount, refund_reason, refunded_at, refunded_by, "
                "metadata, created_at, updated_at) VALUES ($1, $2, $3, $4, COALESCE(NULLIF($5, ''), 'pending'), $6, "
                "COALESCE(NULLIF($7::integer, 0), 1), COALESCE(NULLIF($8::integer, 0), 1), $9, $10, $11, $12, $13, "
                "$14, COALESCE($15::jsonb, '{}'), now(), now()) RETURNING ") +
        kPaymentColumns};
const db::Statement kSelectPaymentById{
    "payment_get_by_id_in_org",
    "SELECT " + kPaymentWithMethod + " FROM payments p JOIN orders o ON o.id = p.order_id" + kPaymentMethodJoin +
        " WHERE p.id = $1 AND o.organization_id = $2 LIMIT 1"};
// OF p locks the payment row alone and leaves the joined order row unlocked. The lock lasts until
// the transaction ends, so the read and the write it protects must share one transaction.
const db::Statement kSelectPaymentForUpdate{
    "payment_get_for_update_in_org",
    "SELECT " + QualifiedColumns("p", kPaymentColumns) +
        " FROM payments p JOIN orders o ON o.id = p.order_id WHERE p.id = $1 AND o.organization_id = $2 "
        "LIMIT 1 FOR UPDATE OF p"};
// The ids travel as one array parameter, so the statement text stays the same for any number of
// orders. Sorting by order first keeps each order's payments together.
const db::Statement kSelectPaymentsByOrders{
    "payments_by_orders",
    "SELECT " + kPaymentWithMethod + " FROM payments p" + kPaymentMethodJoin +
        " WHERE p.order_id = ANY($1::uuid[]) ORDER BY p.order_id, p.created_at, p.id"};
const db::Statement kSelectAllocationsByPayments{
    "payment_order_items_by_payments",
    std::string("SELECT ") + kAllocationColumns +
        " FROM payment_order_items WHERE payment_id = ANY($1::uuid[]) ORDER BY created_at, id"};
const db::Statement kInsertAllocation{
    "payment_order_item_insert",
    std::string("INSERT INTO payment_order_items (id, payment_id, order_item_id, quantity, amount, created_at, "
                "updated_at) VALUES ($1, $2, $3, $4, $5, now(), now()) RETURNING ") +
        kAllocationColumns};
const db::Statement kPaidQuantities{
    "payment_order_items_paid_quantities",
    "SELECT poi.order_item_id, SUM(poi.quantity) AS total_quantity FROM payment_order_items poi "
    "JOIN payments p ON poi.payment_id = p.id WHERE p.order_id = $1 GROUP BY poi.order_item_id"};
// Without matching rows SUM gives NULL, which COALESCE turns into 0. A refunded payment leaves
// this total but stays in kTotalReceived: with 30 completed and 20 refunded, this gives 30 and the
// other gives 50.
const db::Statement kTotalPaid{
    "payments_total_paid",
    "SELECT COALESCE(SUM(amount), 0) AS total FROM payments WHERE order_id = $1 AND status = 'completed'"};
const db::Statement kTotalReceived{
    "payments_total_received",
    "SELECT COALESCE(SUM(amount), 0) AS total FROM payments WHERE order_id = $1 "
    "AND status IN ('completed', 'refunded')"};
// The original amount is left untouched; the change of status is what takes the payment out of
// kTotalPaid. The row is matched by id alone, so the organization has to be settled beforehand,
// for instance by GetByIDForUpdate.
const db::Statement kRefundPayment{
    "payment_refund",
    "UPDATE payments SET refund_amount = $2, refund_reason = $3, refunded_at = now(), refunded_by = $4, "
    "status = 'refunded', updated_at = now() WHERE id = $1"};

Result<entities::Payment> ScanPaymentRow(const db::Row& r, std::string_view prefix) {
    RowReader in(r, prefix);
    entities::Payment p;
    p.id = in.uuid("id");
    p.order_id = in.uuid("order_id");
    p.payment_method_id = in.uuid("payment_method_id");
    p.amount = in.number("amount");
    p.status = in.text("status");
    p.transaction_id = in.opt_text("transaction_id");
    p.split_number = in.integer("split_number");
    p.split_total = in.integer("split_total");
    p.split_type = in.opt_text("split_type");
    p.split_description = in.opt_text("split_description");
    p.refund_amount = in.number("refund_amount");
    p.refund_reason = in.opt_text("refund_reason");
    p.refunded_at = in.opt_time("refunded_at");
    p.refunded_by = in.opt_uuid("refunded_by");
    // Metadata is the one field here whose parse error is passed on, and it fails the whole row.
    auto md = in.metadata("metadata");
    if (!md) return fail(md.error());
    p.metadata = std::move(*md);
    p.created_at = in.time("created_at");
    p.updated_at = in.time("updated_at");
    return p;
}

// A payment read with kPaymentWithMethod: the row, its method, no allocations yet.
Result<entities::Payment> ScanPaymentWithMethodRow(const db::Row& r, std::string_view prefix) {
    RowReader in(r, prefix);
    auto p = ScanPaymentRow(r, prefix);
    if (!p) return p;
    // The joined id tells whether the method row was found. When it was, only id, name and type
    // are filled, so this is not a complete payment method record.
    if (!in.is_null("pm_id")) {
        entities::PaymentMethod m;
        m.id = in.uuid("pm_id");
        m.name = in.text("pm_name");
        m.type = in.text("pm_type");
        p->payment_method = std::move(m);
    }
    return p;
}

entities::PaymentOrderItem ScanPaymentOrderItemRow(const db::Row& r, std::string_view prefix) {
    RowReader in(r, prefix);
    entities::PaymentOrderItem a;
    a.id = in.uuid("id");
    a.payment_id = in.uuid("payment_id");
    a.order_item_id = in.uuid("order_item_id");
    a.quantity = in.integer("quantity");
    a.amount = in.number("amount");
    a.created_at = in.time("created_at");
    a.updated_at = in.time("updated_at");
    return a;
}

// (line id, units paid) of one row of kPaidQuantities.
std::pair<util::Uuid, std::int64_t> ScanPaidQuantityRow(const db::Row& r, std::string_view prefix) {
    RowReader in(r, prefix);
    return {in.uuid("order_item_id"), in.integer("total_quantity")};
}

// Fills the allocations of every payment (an empty list when it has none).
void attach_allocations(db::Session& s, std::vector<entities::Payment>& payments) {
    // With no payments there is nothing to look up, so the query is skipped.
    if (payments.empty()) return;
    std::vector<util::Uuid> ids;
    // Maps a payment id to its index in the vector, so each allocation finds its payment without a
    // search through the list.
    std::map<util::Uuid, std::size_t> at;
    for (std::size_t i = 0; i < payments.size(); ++i) {
        ids.push_back(payments[i].id);
        at.emplace(payments[i].id, i);
        // Makes the list present but empty. The loop below pushes through it without a check, so
        // this must happen for each payment first.
        payments[i].payment_order_items.emplace();
    }
    auto allocations = ScanRows(s.exec(kSelectAllocationsByPayments, db::Params().add(UuidArrayParam(ids))),
                                ScanPaymentOrderItemRow);
    // The rows arrive sorted by creation time across all payments, and appending keeps that order
    // within each one: rows for B, A, B give A one allocation and B two, oldest first.
    for (auto& a : *allocations) {
        if (auto it = at.find(a.payment_id); it != at.end()) payments[it->second].payment_order_items->push_back(a);
    }
}

}  // namespace

Result<std::vector<entities::Payment>> ReadPaymentsWithRelations(db::Session& s,
                                                                  const std::vector<util::Uuid>& order_ids) {
    // No orders means no payments, so the database is not asked.
    if (order_ids.empty()) return std::vector<entities::Payment>{};
    return ScanPaymentsWithRelations(s, s.exec(kSelectPaymentsByOrders, db::Params().add(UuidArrayParam(order_ids))));
}

// Queues the same statement that ReadPaymentsWithRelations runs, so its rows fit
// ScanPaymentsWithRelations. An empty id list is still queued here; its empty array matches no
// row.
db::Queued QueuePaymentsWithRelations(db::Session& s, const std::vector<util::Uuid>& order_ids) {
    return s.queue(kSelectPaymentsByOrders, db::Params().add(UuidArrayParam(order_ids)));
}

// Runs a further query in the session for the allocations, one for the whole set rather than one
// per payment. If a row fails to scan, that query is skipped and the error is returned.
Result<std::vector<entities::Payment>> ScanPaymentsWithRelations(db::Session& s, const db::Rows& rows) {
    auto out = ScanRows(rows, ScanPaymentWithMethodRow);
    if (out) attach_allocations(s, *out);
    return out;
}

namespace {

// The order here is the order of $1 to $15 in kInsertPayment; the statement binds by position, so
// a swapped pair would land in the wrong columns.
db::Params payment_params(const entities::Payment& payment) {
    return db::Params()
        .add(payment.id)
        .add(payment.order_id)
        .add(payment.payment_method_id)
        .add(payment.amount)
        .add(payment.status)
        .add(payment.transaction_id)
        .add(payment.split_number)
        .add(payment.split_total)
        .add(payment.split_type)
        .add(payment.split_description)
        .add(payment.refund_amount)
        .add(payment.refund_reason)
        .add(payment.refunded_at)
        .add(payment.refunded_by)
        .add_json(payment.metadata);
}

}  // namespace

Status PaymentRepositoryImpl::Create(const appcontext::Context& ctx, entities::Payment& payment) {
    payment.BeforeCreate();
    auto stored = db_->run<entities::Payment>(ctx, [&](db::Session& s) -> Result<entities::Payment> {
        return ScanOne(s.exec(kInsertPayment, payment_params(payment)), ScanPaymentRow);
    });
    if (!stored) return fail(stored.error());
    // The stored row brings the defaults and timestamps back to the caller. It holds the payment
    // columns only, so a method or allocations already attached to the record are not kept.
    payment = std::move(*stored);
    return ok();
}

// Does not read the returned row, so the caller's record lacks what the database fills in: an
// empty status stays empty there, although the row says 'pending'. The id is the exception, since
// BeforeCreate settles it before the values are bound.
Status PaymentRepositoryImpl::QueueCreate(const appcontext::Context& ctx, entities::Payment& payment) {
    payment.BeforeCreate();
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.queue(kInsertPayment, payment_params(payment));
        return ok();
    });
}

Result<entities::Payment> PaymentRepositoryImpl::GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                         const util::Uuid& organization_id) {
    return db_->run<entities::Payment>(ctx, [&](db::Session& s) -> Result<entities::Payment> {
        auto p = ScanOne(s.exec(kSelectPaymentById, db::Params().add(id).add(organization_id)),
                         ScanPaymentWithMethodRow);
        // A missing payment, or one whose order belongs to another organization, ends here before
        // the allocations are queried.
        if (!p) return p;
        // attach_allocations works on a vector, so the single payment is wrapped in one and moved
        // out again afterwards.
        std::vector<entities::Payment> one{std::move(*p)};
        attach_allocations(s, one);
        return std::move(one.front());
    });
}

// Returns the payment columns alone, without its method or allocations; GetByID is the read that
// fills those.
Result<entities::Payment> PaymentRepositoryImpl::GetByIDForUpdate(const appcontext::Context& ctx,
                                                                  const util::Uuid& id,
                                                                  const util::Uuid& organization_id) {
    return db_->run<entities::Payment>(ctx, [&](db::Session& s) -> Result<entities::Payment> {
        return ScanOne(s.exec(kSelectPaymentForUpdate, db::Params().add(id).add(organization_id)), ScanPaymentRow);
    });
}

namespace {

// The one "total" of a sum over the order's payments.
Result<double> order_sum(db::Database& db, const appcontext::Context& ctx, const db::Statement& sum,
                         const util::Uuid& order_id) {
    return db.run<double>(ctx, [&](db::Session& s) -> Result<double> {
        auto res = s.exec(sum, db::Params().add(order_id));
        // Row 0 exists even for an order without payments, because an aggregate without GROUP BY
        // returns exactly one row. A statement passed as sum must keep that form and name its
        // column total.
        return RowReader(res[0]).number("total");
    });
}

}  // namespace

Result<double> PaymentRepositoryImpl::GetTotalPaidByOrderID(const appcontext::Context& ctx,
                                                            const util::Uuid& order_id) {
    return order_sum(*db_, ctx, kTotalPaid, order_id);
}

Result<double> PaymentRepositoryImpl::GetTotalReceivedByOrderID(const appcontext::Context& ctx,
                                                                const util::Uuid& order_id) {
    return order_sum(*db_, ctx, kTotalReceived, order_id);
}

// The outcome of the update is not inspected for matched rows, so an unknown id also ends in ok.
Status PaymentRepositoryImpl::RefundPayment(const appcontext::Context& ctx, const util::Uuid& id,
                                            double refund_amount, const std::string& reason,
                                            const util::Uuid& refunded_by) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kRefundPayment, db::Params().add(id).add(refund_amount).add(reason).add(refunded_by));
        return ok();
    });
}

Result<std::vector<entities::Payment>> PaymentRepositoryImpl::GetByOrderID(const appcontext::Context& ctx,
                                                                           const util::Uuid& order_id) {
    // Passes the order as a list of one; an order without payments gives an empty list, not an
    // error.
    return db_->run<std::vector<entities::Payment>>(
        ctx, [&](db::Session& s) { return ReadPaymentsWithRelations(s, {order_id}); });
}

Status PaymentOrderItemRepositoryImpl::Create(const appcontext::Context& ctx, entities::PaymentOrderItem& a) {
    a.BeforeCreate();
    auto stored = db_->run<entities::PaymentOrderItem>(ctx, [&](db::Session& s) {
        return ScanOne(s.exec(kInsertAllocation, db::Params()
                                                     .add(a.id)
                                                     .add(a.payment_id)
                                                     .add(a.order_item_id)
                                                     .add(a.quantity)
                                                     .add(a.amount)),
                       ScanPaymentOrderItemRow);
    });
    if (!stored) return fail(stored.error());
    // Takes over the stored row, which carries the timestamps set by now().
    a = std::move(*stored);
    return ok();
}

// Adds up the allocated units per order line: 2 units in one payment and 1 in another give 3. A
// line without allocations has no entry in the map, so a missing key means zero.
Result<std::map<util::Uuid, std::int64_t>> PaymentOrderItemRepositoryImpl::GetPaidQuantitiesByOrderID(
    const appcontext::Context& ctx, const util::Uuid& order_id) {
    return db_->run<std::map<util::Uuid, std::int64_t>>(
        ctx, [&](db::Session& s) -> Result<std::map<util::Uuid, std::int64_t>> {
            auto rows = ScanRows(s.exec(kPaidQuantities, db::Params().add(order_id)), ScanPaidQuantityRow);
            if (!rows) return fail(rows.error());
            // GROUP BY yields each line id once, so no pair is lost to a duplicate key.
            return std::map<util::Uuid, std::int64_t>(rows->begin(), rows->end());
        });
}

}  // namespace pos::repository
