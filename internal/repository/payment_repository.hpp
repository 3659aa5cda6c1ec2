#pragma once
// The payment store and the payment allocation store. Payments belong to a
// tenant through their order: the reads by id that answer callers join the
// order and take the caller's organization. Every operation runs in the
// transaction the context carries, if any; a read of one row that finds none
// fails with Error::not_found() ("record not found"); database errors come back
// as they are.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/database.hpp"
#include "internal/entities/payment_entity.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::repository {

// The payments of the orders, each with its payment method's name and type and
// its allocations, oldest first (two statements for all of them).
Result<std::vector<entities::Payment>> ReadPaymentsWithRelations(db::Session& s,
                                                                  const std::vector<util::Uuid>& order_ids);
// The same read in two steps, so that it can go out with others: the payments
// queued (db::Session::queue; order_ids not empty), then scanned with their
// allocations (the second statement, when there are payments).
db::Queued QueuePaymentsWithRelations(db::Session& s, const std::vector<util::Uuid>& order_ids);
Result<std::vector<entities::Payment>> ScanPaymentsWithRelations(db::Session& s, const db::Rows& rows);

class PaymentRepository {
public:
    virtual ~PaymentRepository() = default;

    // Inserts the payment (a nil id gets a fresh one; split number and total 0
    // are stored as 1, an empty status as "pending"); afterwards it holds the stored row.
    virtual Status Create(const appcontext::Context& ctx, entities::Payment& payment) = 0;
    // The same insert queued inside a unit of work (db::Session::queue): the
    // payment gets its id here, and the stored row is left to a later read.
    virtual Status QueueCreate(const appcontext::Context& ctx, entities::Payment& payment) = 0;
    // The payment of an order of the organization, with its method and allocations.
    virtual Result<entities::Payment> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                              const util::Uuid& organization_id) = 0;
    // As GetByID without relations; inside a unit of work the row stays locked until it ends.
    virtual Result<entities::Payment> GetByIDForUpdate(const appcontext::Context& ctx, const util::Uuid& id,
                                                       const util::Uuid& organization_id) = 0;
    // Every payment of the order, oldest first, with method and allocations.
    virtual Result<std::vector<entities::Payment>> GetByOrderID(const appcontext::Context& ctx,
                                                                const util::Uuid& order_id) = 0;
    // SUM(amount) of the order's "completed" payments; 0 when there are none.
    virtual Result<double> GetTotalPaidByOrderID(const appcontext::Context& ctx, const util::Uuid& order_id) = 0;
    // SUM(amount) of every payment the order took, refunded ones included (what
    // was paid for it, the ceiling of its refunds); 0 when there are none.
    virtual Result<double> GetTotalReceivedByOrderID(const appcontext::Context& ctx, const util::Uuid& order_id) = 0;
    // Sets refund_amount (not added), refund_reason, refunded_at now, refunded_by
    // and status "refunded"; no matching row is no error.
    virtual Status RefundPayment(const appcontext::Context& ctx, const util::Uuid& id, double refund_amount,
                                 const std::string& reason, const util::Uuid& refunded_by) = 0;
};

class PaymentRepositoryImpl : public PaymentRepository {
public:
    explicit PaymentRepositoryImpl(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

    Status Create(const appcontext::Context& ctx, entities::Payment& payment) override;
    Status QueueCreate(const appcontext::Context& ctx, entities::Payment& payment) override;
    Result<entities::Payment> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                      const util::Uuid& organization_id) override;
    Result<entities::Payment> GetByIDForUpdate(const appcontext::Context& ctx, const util::Uuid& id,
                                               const util::Uuid& organization_id) override;
    Result<std::vector<entities::Payment>> GetByOrderID(const appcontext::Context& ctx,
                                                        const util::Uuid& order_id) override;
    Result<double> GetTotalPaidByOrderID(const appcontext::Context& ctx, const util::Uuid& order_id) override;
    Result<double> GetTotalReceivedByOrderID(const appcontext::Context& ctx, const util::Uuid& order_id) override;
    Status RefundPayment(const appcontext::Context& ctx, const util::Uuid& id, double refund_amount,
                         const std::string& reason, const util::Uuid& refunded_by) override;

private:
    std::shared_ptr<db::Database> db_;
};

// The allocations of split payments to order lines.
class PaymentOrderItemRepository {
public:
    virtual ~PaymentOrderItemRepository() = default;
    // Inserts the allocation (a nil id gets a fresh one).
    virtual Status Create(const appcontext::Context& ctx, entities::PaymentOrderItem& allocation) = 0;
    // Units allocated per line over every payment of the order, whatever its
    // status; a line without allocations is absent.
    virtual Result<std::map<util::Uuid, std::int64_t>> GetPaidQuantitiesByOrderID(const appcontext::Context& ctx,
                                                                                  const util::Uuid& order_id) = 0;
};

class PaymentOrderItemRepositoryImpl : public PaymentOrderItemRepository {
public:
    explicit PaymentOrderItemRepositoryImpl(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

    Status Create(const appcontext::Context& ctx, entities::PaymentOrderItem& allocation) override;
    Result<std::map<util::Uuid, std::int64_t>> GetPaidQuantitiesByOrderID(const appcontext::Context& ctx,
                                                                          const util::Uuid& order_id) override;

private:
    std::shared_ptr<db::Database> db_;
};

}  // namespace pos::repository
