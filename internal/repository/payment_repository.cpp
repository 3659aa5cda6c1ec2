#include "internal/repository/payment_repository.hpp"

#include "internal/db/statement.hpp"
#include "internal/repository/columns.hpp"
#include "internal/repository/product_repository.hpp"

namespace pos::repository {

namespace {

constexpr const char* kPaymentColumns =
    "id, order_id, payment_method_id, amount, status, transaction_id, split_number, split_total, split_type, "
    "split_description, refund_amount, refund_reason, refunded_at, refunded_by, metadata, created_at, updated_at";
constexpr const char* kAllocationColumns = "id, payment_id, order_item_id, quantity, amount, created_at, updated_at";
// The payment columns with its method's name and type (empty when the method row is gone).
const std::string kPaymentWithMethod = QualifiedColumns("p", kPaymentColumns) +
                                       ", pm.id AS pm_id, pm.name AS pm_name, pm.type AS pm_type";
constexpr const char* kPaymentMethodJoin = " LEFT JOIN payment_methods pm ON pm.id = p.payment_method_id";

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
const db::Statement kSelectPaymentForUpdate{
    "payment_get_for_update_in_org",
    "SELECT " + QualifiedColumns("p", kPaymentColumns) +
        " FROM payments p JOIN orders o ON o.id = p.order_id WHERE p.id = $1 AND o.organization_id = $2 "
        "LIMIT 1 FOR UPDATE OF p"};
const db::Statement kSelectPaymentsByOrders{
    "payments_by_orders",
    "SELECT " + kPaymentWithMethod + " FROM payments p" + kPaymentMethodJoin +
        " WHERE p.order_id = ANY($1::uuid[]) ORDER BY p.order_id, p.created_at, p.id"};
const db::Statement kSelectAllocationsByPayments{
    "payment_order_items_by_payments",
    std::string("SELECT ") + kAllocationColumns +
        " FROM payment_order_items WHERE payment_id = ANY($1::uuid[]) ORDER BY created_at, id"};
const db::Statement kTotalPaid{
    "payments_total_paid",
    "SELECT COALESCE(SUM(amount), 0) AS total FROM payments WHERE order_id = $1 AND status = 'completed'"};
const db::Statement kRefundPayment{
    "payment_refund",
    "UPDATE payments SET refund_amount = $2, refund_reason = $3, refunded_at = now(), refunded_by = $4, "
    "status = 'refunded', updated_at = now() WHERE id = $1"};

Result<entities::Payment> scan_payment(const db::Row& r) {
    entities::Payment p;
    p.id = db::get_uuid(r, "id");
    p.order_id = db::get_uuid(r, "order_id");
    p.payment_method_id = db::get_uuid(r, "payment_method_id");
    p.amount = db::get_double(r, "amount");
    p.status = db::get_text(r, "status");
    p.transaction_id = db::get_opt_text(r, "transaction_id");
    p.split_number = db::get_int(r, "split_number");
    p.split_total = db::get_int(r, "split_total");
    p.split_type = db::get_opt_text(r, "split_type");
    p.split_description = db::get_opt_text(r, "split_description");
    p.refund_amount = db::get_double(r, "refund_amount");
    p.refund_reason = db::get_opt_text(r, "refund_reason");
    p.refunded_at = db::get_opt_time(r, "refunded_at");
    p.refunded_by = db::get_opt_uuid(r, "refunded_by");
    auto md = db::get_metadata(r, "metadata");
    if (!md) return fail(md.error());
    p.metadata = std::move(*md);
    p.created_at = db::get_time(r, "created_at");
    p.updated_at = db::get_time(r, "updated_at");
    return p;
}

// A payment read with kPaymentWithMethod: the row, its method, no allocations yet.
Result<entities::Payment> scan_payment_with_method(const db::Row& r) {
    auto p = scan_payment(r);
    if (!p) return p;
    if (!db::is_null(r, "pm_id")) {
        p->payment_method = entities::PaymentMethodRef{db::get_uuid(r, "pm_id"), db::get_text(r, "pm_name"),
                                                      db::get_text(r, "pm_type")};
    }
    return p;
}

entities::PaymentOrderItem scan_allocation(const db::Row& r) {
    entities::PaymentOrderItem a;
    a.id = db::get_uuid(r, "id");
    a.payment_id = db::get_uuid(r, "payment_id");
    a.order_item_id = db::get_uuid(r, "order_item_id");
    a.quantity = db::get_int(r, "quantity");
    a.amount = db::get_double(r, "amount");
    a.created_at = db::get_time(r, "created_at");
    a.updated_at = db::get_time(r, "updated_at");
    return a;
}

// Fills the allocations of every payment (an empty list when it has none).
void attach_allocations(db::Session& s, std::vector<entities::Payment>& payments) {
    if (payments.empty()) return;
    std::vector<util::Uuid> ids;
    std::map<util::Uuid, std::size_t> at;
    for (std::size_t i = 0; i < payments.size(); ++i) {
        ids.push_back(payments[i].id);
        at.emplace(payments[i].id, i);
        payments[i].payment_order_items.emplace();
    }
    for (const auto& r : s.exec(kSelectAllocationsByPayments, db::Params().add(UuidArrayParam(ids)))) {
        auto a = scan_allocation(r);
        if (auto it = at.find(a.payment_id); it != at.end()) payments[it->second].payment_order_items->push_back(a);
    }
}

}  // namespace

Result<std::vector<entities::Payment>> ReadPaymentsWithRelations(db::Session& s,
                                                                  const std::vector<util::Uuid>& order_ids) {
    std::vector<entities::Payment> out;
    if (order_ids.empty()) return out;
    for (const auto& r : s.exec(kSelectPaymentsByOrders, db::Params().add(UuidArrayParam(order_ids)))) {
        auto p = scan_payment_with_method(r);
        if (!p) return fail(p.error());
        out.push_back(std::move(*p));
    }
    attach_allocations(s, out);
    return out;
}

Status PaymentRepositoryImpl::Create(const appcontext::Context& ctx, entities::Payment& payment) {
    payment.BeforeCreate();
    auto stored = db_->run<entities::Payment>(ctx, [&](db::Session& s) -> Result<entities::Payment> {
        auto res = s.exec(kInsertPayment, db::Params()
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
                                              .add_json(payment.metadata));
        return scan_payment(res[0]);
    });
    if (!stored) return fail(stored.error());
    payment = std::move(*stored);
    return ok();
}

Result<entities::Payment> PaymentRepositoryImpl::GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                         const util::Uuid& organization_id) {
    return db_->run<entities::Payment>(ctx, [&](db::Session& s) -> Result<entities::Payment> {
        auto res = s.exec(kSelectPaymentById, db::Params().add(id).add(organization_id));
        if (res.empty()) return fail(Error::not_found());
        auto p = scan_payment_with_method(res[0]);
        if (!p) return p;
        std::vector<entities::Payment> one{std::move(*p)};
        attach_allocations(s, one);
        return std::move(one.front());
    });
}

Result<entities::Payment> PaymentRepositoryImpl::GetByIDForUpdate(const appcontext::Context& ctx,
                                                                  const util::Uuid& id,
                                                                  const util::Uuid& organization_id) {
    return db_->run<entities::Payment>(ctx, [&](db::Session& s) -> Result<entities::Payment> {
        auto res = s.exec(kSelectPaymentForUpdate, db::Params().add(id).add(organization_id));
        if (res.empty()) return fail(Error::not_found());
        return scan_payment(res[0]);
    });
}

Result<double> PaymentRepositoryImpl::GetTotalPaidByOrderID(const appcontext::Context& ctx,
                                                            const util::Uuid& order_id) {
    return db_->run<double>(ctx, [&](db::Session& s) -> Result<double> {
        auto res = s.exec(kTotalPaid, db::Params().add(order_id));
        return db::get_double(res[0], "total");
    });
}

Status PaymentRepositoryImpl::RefundPayment(const appcontext::Context& ctx, const util::Uuid& id,
                                            double refund_amount, const std::string& reason,
                                            const util::Uuid& refunded_by) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kRefundPayment, db::Params().add(id).add(refund_amount).add(reason).add(refunded_by));
        return ok();
    });
}

}  // namespace pos::repository
