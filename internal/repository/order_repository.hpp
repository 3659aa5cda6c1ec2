#pragma once
// The order store, with the drawing of order numbers. Every read by id takes
// the caller's organization: another organization's order is not found. Every
// operation runs in the transaction the context carries, if any, except
// GetNextOrderNumber, which always commits on its own. A read of one row that
// finds none fails with Error::not_found() ("record not found"); database
// errors come back as they are (a second order with one number at an outlet is
// a Conflict).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/database.hpp"
#include "internal/entities/order_entity.hpp"
#include "internal/repository/paged_query.hpp"
#include "internal/util/error.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::repository {

// The conditions of List, each present field one condition joined with AND.
struct OrderListFilter {
    std::optional<util::Uuid> organization_id;
    std::optional<util::Uuid> outlet_id;
    std::optional<util::Uuid> user_id;
    std::optional<util::Uuid> customer_id;
    std::optional<std::string> order_type;
    std::optional<std::string> status;
    std::optional<std::string> payment_status;
    std::optional<bool> is_void;
    std::optional<bool> is_refund;
    std::optional<util::Timestamp> date_from;   // created_at >= value
    std::optional<util::Timestamp> date_to;     // created_at <= value
    std::optional<std::string> search;          // order_number ILIKE "%" + text + "%"
};

class OrderRepository {
public:
    virtual ~OrderRepository() = default;

    // Inserts the order (insert hook: fresh id, fallback number); afterwards it
    // holds the stored row.
    virtual Status Create(const appcontext::Context& ctx, entities::Order& order) = 0;
    // The same insert queued inside a unit of work (db::Session::queue): the order
    // gets its id here, and the stored row is left to a later read (GetWithRelations).
    virtual Status QueueCreate(const appcontext::Context& ctx, entities::Order& order) = 0;
    // The row alone.
    virtual Result<entities::Order> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                            const util::Uuid& organization_id) = 0;
    // The row alone, locked until the carried unit of work ends.
    virtual Result<entities::Order> GetByIDForUpdate(const appcontext::Context& ctx, const util::Uuid& id,
                                                     const util::Uuid& organization_id) = 0;
    // The next number of the outlet's month, "ORD/%04d%02d/%06d" (year and month
    // of the server's local time): one upsert that increments and returns the
    // counter, committed before it returns whatever the context carries.
    virtual Result<std::string> GetNextOrderNumber(const appcontext::Context& ctx, const util::Uuid& organization_id,
                                                   const util::Uuid& outlet_id) = 0;
    // The row with its lines (each with product and variant) and payments (each
    // with its method and allocations).
    virtual Result<entities::Order> GetWithRelations(const appcontext::Context& ctx, const util::Uuid& id,
                                                     const util::Uuid& organization_id) = 0;
    // The count of every match, then one page newest first, each with its relations.
    virtual Result<PagedRows<entities::Order>> List(const appcontext::Context& ctx, const OrderListFilter& filter,
                                                    const PageRequest& page) = 0;
    // Writes every column of the row with the order's id; afterwards it holds the stored row.
    virtual Status Update(const appcontext::Context& ctx, entities::Order& order) = 0;
    // status and payment_status (and updated_at) in one statement.
    virtual Status UpdateStatusSuccess(const appcontext::Context& ctx, const util::Uuid& id,
                                       const std::string& status, const std::string& payment_status) = 0;
    // refund_amount grows by amount in one statement.
    virtual Status AddRefundAmount(const appcontext::Context& ctx, const util::Uuid& id, double amount) = 0;
    // is_refund true, refund_reason, refunded_at now and refunded_by in one statement.
    virtual Status RefundOrder(const appcontext::Context& ctx, const util::Uuid& id, const std::string& reason,
                               const util::Uuid& refunded_by) = 0;
    // status, is_void true, void_reason, voided_at now and voided_by in one statement.
    virtual Status VoidOrderWithStatus(const appcontext::Context& ctx, const util::Uuid& id, const std::string& status,
                                       const std::string& reason, const util::Uuid& voided_by) = 0;
};

class OrderRepositoryImpl : public OrderRepository {
public:
    explicit OrderRepositoryImpl(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

    Status Create(const appcontext::Context& ctx, entities::Order& order) override;
    Status QueueCreate(const appcontext::Context& ctx, entities::Order& order) override;
    Result<entities::Order> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                    const util::Uuid& organization_id) override;
    Result<entities::Order> GetByIDForUpdate(const appcontext::Context& ctx, const util::Uuid& id,
                                             const util::Uuid& organization_id) override;
    Result<std::string> GetNextOrderNumber(const appcontext::Context& ctx, const util::Uuid& organization_id,
                                           const util::Uuid& outlet_id) override;
    Result<entities::Order> GetWithRelations(const appcontext::Context& ctx, const util::Uuid& id,
                                             const util::Uuid& organization_id) override;
    Result<PagedRows<entities::Order>> List(const appcontext::Context& ctx, const OrderListFilter& filter,
                                            const PageRequest& page) override;
    Status Update(const appcontext::Context& ctx, entities::Order& order) override;
    Status UpdateStatusSuccess(const appcontext::Context& ctx, const util::Uuid& id, const std::string& status,
                               const std::string& payment_status) override;
    Status AddRefundAmount(const appcontext::Context& ctx, const util::Uuid& id, double amount) override;
    Status RefundOrder(const appcontext::Context& ctx, const util::Uuid& id, const std::string& reason,
                       const util::Uuid& refunded_by) override;
    Status VoidOrderWithStatus(const appcontext::Context& ctx, const util::Uuid& id, const std::string& status,
                               const std::string& reason, const util::Uuid& voided_by) override;

private:
    std::shared_ptr<db::Database> db_;
};

// "ORD/%04d%02d/%06d"
std::string FormatOrderNumber(int year, int month, std::int64_t counter);

}  // namespace pos::repository
