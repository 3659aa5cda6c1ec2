#pragma once
// The purchase-order store: purchase_orders with their lines and attachment
// links. Reads and writes of an order by id are scoped to the organization in
// the statement; lines and links are reached through an order the caller has
// already found in its organization. A lookup that matches no row fails with
// Error::not_found() ("record not found"); database errors come back as they are.
//
// The full load: each order with its vendor, its lines (each with ingredient
// and unit) and its links (each with file), every related row read by id alone.
// Lines and links come in the order they were written.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/database.hpp"
#include "internal/entities/purchase_order_entity.hpp"
#include "internal/models/purchase_order_model.hpp"
#include "internal/repository/paged_query.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::repository {

class PurchaseOrderRepository {
public:
    virtual ~PurchaseOrderRepository() = default;

    // Inserts the order's own row (a nil id is given a random one); nothing related.
    virtual Status Create(const appcontext::Context& ctx, entities::PurchaseOrder& po) = 0;
    virtual Status CreateAttachment(const appcontext::Context& ctx, entities::PurchaseOrderAttachment& attachment) = 0;
    virtual Status CreateItem(const appcontext::Context& ctx, entities::PurchaseOrderItem& item) = 0;
    // Removes the organization's order row; lines and links are the caller's to remove.
    virtual Status Delete(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) = 0;
    virtual Status DeleteAttachmentsByPurchaseOrderID(const appcontext::Context& ctx,
                                                      const util::Uuid& purchase_order_id) = 0;
    virtual Status DeleteItemsByPurchaseOrderID(const appcontext::Context& ctx,
                                                const util::Uuid& purchase_order_id) = 0;
    // The order with the full load.
    virtual Result<entities::PurchaseOrder> GetByIDAndOrganizationID(const appcontext::Context& ctx,
                                                                     const util::Uuid& id,
                                                                     const util::Uuid& organization_id) = 0;
    // The order's own row, locked until the carried transaction ends (FOR UPDATE).
    virtual Result<entities::PurchaseOrder> LockByIDAndOrganizationID(const appcontext::Context& ctx,
                                                                      const util::Uuid& id,
                                                                      const util::Uuid& organization_id) = 0;
    // The order's own row only.
    virtual Result<entities::PurchaseOrder> GetByPONumber(const appcontext::Context& ctx, const std::string& po_number,
                                                          const util::Uuid& organization_id) = 0;
    // The organization's orders in the status, each with vendor and lines (no links).
    virtual Result<std::vector<entities::PurchaseOrder>> GetByStatus(const appcontext::Context& ctx,
                                                                     const util::Uuid& organization_id,
                                                                     const std::string& status) = 0;
    virtual Result<std::vector<entities::PurchaseOrderItem>> GetItemsByPurchaseOrderID(
        const appcontext::Context& ctx, const util::Uuid& purchase_order_id) = 0;
    // The organization's "draft", "sent" and "approved" orders whose due date
    // has passed, loaded as GetByStatus loads them.
    virtual Result<std::vector<entities::PurchaseOrder>> GetOverdue(const appcontext::Context& ctx,
                                                                    const util::Uuid& organization_id) = 0;
    // One page, newest first, with the full load and the count of every match.
    // A search matches po_number or reference (lower-cased LIKE; "%" and "_" act
    // as wildcards) as one group beside the organization condition.
    virtual Result<PagedRows<entities::PurchaseOrder>> List(const appcontext::Context& ctx,
                                                            const util::Uuid& organization_id,
                                                            const models::PurchaseOrderFilters& filters,
                                                            std::int64_t page, std::int64_t limit) = 0;
    // Writes the order's own columns (updated_at becomes now); no such row in
    // the organization fails with Error::not_found().
    virtual Status Update(const appcontext::Context& ctx, entities::PurchaseOrder& po) = 0;
    // Sets status and updated_at of the organization's order.
    virtual Status UpdateStatus(const appcontext::Context& ctx, const util::Uuid& id,
                                const util::Uuid& organization_id, const std::string& status) = 0;
};

class PurchaseOrderRepositoryImpl : public PurchaseOrderRepository {
public:
    explicit PurchaseOrderRepositoryImpl(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

    Status Create(const appcontext::Context& ctx, entities::PurchaseOrder& po) override;
    Status CreateAttachment(const appcontext::Context& ctx, entities::PurchaseOrderAttachment& attachment) override;
    Status CreateItem(const appcontext::Context& ctx, entities::PurchaseOrderItem& item) override;
    Status Delete(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) override;
    Status DeleteAttachmentsByPurchaseOrderID(const appcontext::Context& ctx,
                                              const util::Uuid& purchase_order_id) override;
    Status DeleteItemsByPurchaseOrderID(const appcontext::Context& ctx, const util::Uuid& purchase_order_id) override;
    Result<entities::PurchaseOrder> GetByIDAndOrganizationID(const appcontext::Context& ctx, const util::Uuid& id,
                                                             const util::Uuid& organization_id) override;
    Result<entities::PurchaseOrder> LockByIDAndOrganizationID(const appcontext::Context& ctx, const util::Uuid& id,
                                                              const util::Uuid& organization_id) override;
    Result<entities::PurchaseOrder> GetByPONumber(const appcontext::Context& ctx, const std::string& po_number,
                                                  const util::Uuid& organization_id) override;
    Result<std::vector<entities::PurchaseOrder>> GetByStatus(const appcontext::Context& ctx,
                                                             const util::Uuid& organization_id,
                                                             const std::string& status) override;
    Result<std::vector<entities::PurchaseOrderItem>> GetItemsByPurchaseOrderID(
        const appcontext::Context& ctx, const util::Uuid& purchase_order_id) override;
    Result<std::vector<entities::PurchaseOrder>> GetOverdue(const appcontext::Context& ctx,
                                                            const util::Uuid& organization_id) override;
    Result<PagedRows<entities::PurchaseOrder>> List(const appcontext::Context& ctx, const util::Uuid& organization_id,
                                                    const models::PurchaseOrderFilters& filters, std::int64_t page,
                                                    std::int64_t limit) override;
    Status Update(const appcontext::Context& ctx, entities::PurchaseOrder& po) override;
    Status UpdateStatus(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id,
                        const std::string& status) override;

private:
    std::shared_ptr<db::Database> db_;
};

}  // namespace pos::repository
