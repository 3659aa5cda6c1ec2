#pragma once
// The order-line store. Every operation runs in the transaction the context
// carries, if any; a read of one line that finds none fails with
// Error::not_found() ("record not found"); database errors come back as they
// are. Lines belong to a tenant through their order: callers reach them only
// through an order they have read within the caller's organization.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/database.hpp"
#include "internal/entities/order_entity.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::repository {

// The line columns in record order, for statements that read whole lines.
inline constexpr const char* kOrderItemColumns =
    "id, order_id, product_id, product_variant_id, quantity, unit_price, total_price, unit_cost, total_cost, "
    "refund_amount, refund_quantity, is_partially_refunded, is_fully_refunded, refund_reason, refunded_at, "
    "refunded_by, modifiers, notes, metadata, status, created_at, updated_at";
// Reads one line selected with kOrderItemColumns (prefix as for ScanProductRow);
// NULL modifiers read as an empty list.
Result<entities::OrderItem> ScanOrderItemRow(const db::Row& r, std::string_view prefix = "");

// The lines of the orders, each with its product and variant, in order and
// line creation order ("=ANY" over the ids: one statement for all of them).
Result<std::vector<entities::OrderItem>> ReadOrderItemsWithProducts(db::Session& s,
                                                                     const std::vector<util::Uuid>& order_ids);
// The same read in two steps, so that it can go out with others: queued
// (db::Session::queue; order_ids not empty), then its rows scanned.
db::Queued QueueOrderItemsWithProducts(db::Session& s, const std::vector<util::Uuid>& order_ids);
Result<std::vector<entities::OrderItem>> ScanOrderItemsWithProducts(const db::Rows& rows);

class OrderItemRepository {
public:
    virtual ~OrderItemRepository() = default;

    // Inserts the line (a nil id gets a fresh one); afterwards it holds the stored row.
    virtual Status Create(const appcontext::Context& ctx, entities::OrderItem& item) = 0;
    // The same insert queued inside a unit of work (db::Session::queue): the line
    // gets its id here, and the stored row is left to a later read.
    virtual Status QueueCreate(const appcontext::Context& ctx, entities::OrderItem& item) = 0;
    // Every line of the order with its product and variant, oldest first.
    virtual Result<std::vector<entities::OrderItem>> GetByOrderID(const appcontext::Context& ctx,
                                                                  const util::Uuid& order_id) = 0;
    // The line of an order of the organization (no relations); a line of another
    // organization is "record not found".
    virtual Result<entities::OrderItem> GetByIDInOrganization(const appcontext::Context& ctx, const util::Uuid& id,
                                                              const util::Uuid& organization_id) = 0;
    virtual Status UpdateStatus(const appcontext::Context& ctx, const util::Uuid& id, const std::string& status) = 0;
    // Adds the quantity and amount to the line's refunded ones and stamps the refund.
    virtual Status RefundOrderItem(const appcontext::Context& ctx, const util::Uuid& id, std::int64_t quantity,
                                   double amount, const std::string& reason, const util::Uuid& refunded_by) = 0;
    // Voids quantity units of the line: all of them cancel the line; fewer split
    // off a cancelled copy of those units and shrink the line.
    virtual Status VoidOrderItem(const appcontext::Context& ctx, const entities::OrderItem& line,
                                 std::int64_t quantity, const std::string& reason, const util::Uuid& voided_by) = 0;
};

class OrderItemRepositoryImpl : public OrderItemRepository {
public:
    explicit OrderItemRepositoryImpl(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

    Status Create(const appcontext::Context& ctx, entities::OrderItem& item) override;
    Status QueueCreate(const appcontext::Context& ctx, entities::OrderItem& item) override;
    Result<std::vector<entities::OrderItem>> GetByOrderID(const appcontext::Context& ctx,
                                                          const util::Uuid& order_id) override;
    Result<entities::OrderItem> GetByIDInOrganization(const appcontext::Context& ctx, const util::Uuid& id,
                                                      const util::Uuid& organization_id) override;
    Status UpdateStatus(const appcontext::Context& ctx, const util::Uuid& id, const std::string& status) override;
    Status RefundOrderItem(const appcontext::Context& ctx, const util::Uuid& id, std::int64_t quantity, double amount,
                           const std::string& reason, const util::Uuid& refunded_by) override;
    Status VoidOrderItem(const appcontext::Context& ctx, const entities::OrderItem& line, std::int64_t quantity,
                         const std::string& reason, const util::Uuid& voided_by) override;

private:
    std::shared_ptr<db::Database> db_;
};

}  // namespace pos::repository
