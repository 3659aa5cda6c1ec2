/*
 * Declares the purchase-order operations as an abstract interface, together with one
 * implementation that works through repositories, a stock movement service and a transaction
 * manager handed to its constructor. Each operation takes the caller's Context first and reports
 * failure through its Result or Status, so a caller has to test the return value before using it.
 * The private helpers split up the longer operations: attached files are checked and then linked,
 * a receipt is booked, and an order is read back for the response. The implementation has no
 * fields beyond those shared pointers, so nothing about an order is remembered in it between
 * calls.
 */
#pragma once
// The purchase-order rules, always within the caller's organization: creation
// and change with their lines and attached files (every check before the first
// write, the writes of one operation in one transaction), the order's total kept
// as the sum of its lines, lists, and the receipt that books every line into
// ingredient stock. Failures are wrapped with the texts clients read.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/tx_manager.hpp"
#include "internal/models/purchase_order_model.hpp"
#include "internal/processor/inventory_movement_processor.hpp"
#include "internal/repository/file_repository.hpp"
#include "internal/repository/ingredient_repository.hpp"
#include "internal/repository/ingredient_unit_converter_repository.hpp"
#include "internal/repository/purchase_order_repository.hpp"
#include "internal/repository/unit_repository.hpp"
#include "internal/repository/vendor_repository.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::processor {

// One page of a listing. The orders are held by value, so the page stays valid on its own after
// the call that produced it.
struct PurchaseOrderPage {
    std::vector<models::PurchaseOrderResponse> purchase_orders;
    // Counts pages, not orders, and depends on the limit the caller asked for: 41 orders at a
    // limit of 20 make 3 pages. A page that nobody fills in keeps 0.
    std::int64_t total_pages = 0;
};

// Callers can depend on this type without knowing about repositories or transactions. A changed
// signature has to be changed in the implementation as well; the override markers there turn a
// mismatch into a compile error.
class PurchaseOrderProcessor {
public:
    // Virtual so that deleting an implementation through a pointer to this interface runs the
    // derived destructor and releases its shared pointers.
    virtual ~PurchaseOrderProcessor() = default;
    virtual Result<models::PurchaseOrderResponse> CreatePurchaseOrder(const appcontext::Context& ctx,
                                                                      const models::CreatePurchaseOrderRequest& req) = 0;
    // Removes the order with its lines and attachment links.
    virtual Status DeletePurchaseOrder(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // Takes no date or limit: the caller can't choose the cut-off day, and the result is one plain
    // list without paging.
    virtual Result<std::vector<models::PurchaseOrderResponse>> GetOverduePurchaseOrders(
        const appcontext::Context& ctx) = 0;
    virtual Result<models::PurchaseOrderResponse> GetPurchaseOrderByID(const appcontext::Context& ctx,
                                                                       const util::Uuid& id) = 0;
    // The status is free text rather than an enum, so the compiler catches no misspelling. The
    // result is not paged, unlike that of ListPurchaseOrders.
    virtual Result<std::vector<models::PurchaseOrderResponse>> GetPurchaseOrdersByStatus(
        const appcontext::Context& ctx, const std::string& status) = 0;
    // limit >= 1.
    virtual Result<PurchaseOrderPage> ListPurchaseOrders(const appcontext::Context& ctx,
                                                         const models::PurchaseOrderFilters& filters,
                                                         std::int64_t page, std::int64_t limit) = 0;
    // The order to change is named by id alone, apart from the request body, and the changed order
    // comes back in the same response type that creation returns.
    virtual Result<models::PurchaseOrderResponse> UpdatePurchaseOrder(const appcontext::Context& ctx,
                                                                      const util::Uuid& id,
                                                                      const models::UpdatePurchaseOrderRequest& req) = 0;
    // Sets the status text as given. Moving into "received" from any other
    // status books every line into ingredient stock in the same transaction,
    // with the order locked, so that the lines are booked exactly once.
    virtual Result<models::PurchaseOrderResponse> UpdatePurchaseOrderStatus(const appcontext::Context& ctx,
                                                                            const util::Uuid& id,
                                                                            const util::Uuid& user_id,
                                                                            const util::Uuid& outlet_id,
                                                                            const std::string& status) = 0;
};

class PurchaseOrderProcessorImpl : public PurchaseOrderProcessor {
public:
    // The pointers are taken by value and moved into the fields, so ownership is shared with
    // whoever else holds them. A new dependency needs a parameter, an initializer and a field;
    // keep the initializers in field order, because members are initialized in the order of their
    // declaration.
    PurchaseOrderProcessorImpl(std::shared_ptr<repository::PurchaseOrderRepository> purchaseOrderRepo,
                               std::shared_ptr<repository::VendorRepository> vendorRepo,
                               std::shared_ptr<repository::IngredientRepository> ingredientRepo,
                               std::shared_ptr<repository::UnitRepository> unitRepo,
                               std::shared_ptr<repository::FileRepository> fileRepo,
                               std::shared_ptr<InventoryMovementService> inventoryMovementService,
                               std::shared_ptr<repository::IngredientUnitConverterRepository> unitConverterRepo,
                               std::shared_ptr<db::TxManager> txManager)
        : purchaseOrderRepo_(std::move(purchaseOrderRepo)),
          vendorRepo_(std::move(vendorRepo)),
          ingredientRepo_(std::move(ingredientRepo)),
          unitRepo_(std::move(unitRepo)),
          fileRepo_(std::move(fileRepo)),
          inventoryMovementService_(std::move(inventoryMovementService)),
          unitConverterRepo_(std::move(unitConverterRepo)),
          txManager_(std::move(txManager)) {}

    Result<models::PurchaseOrderResponse> CreatePurchaseOrder(const appcontext::Context& ctx,
                                                              const models::CreatePurchaseOrderRequest& req) override;
    Status DeletePurchaseOrder(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<std::vector<models::PurchaseOrderResponse>> GetOverduePurchaseOrders(
        const appcontext::Context& ctx) override;
    Result<models::PurchaseOrderResponse> GetPurchaseOrderByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<std::vector<models::PurchaseOrderResponse>> GetPurchaseOrdersByStatus(
        const appcontext::Context& ctx, const std::string& status) override;
    Result<PurchaseOrderPage> ListPurchaseOrders(const appcontext::Context& ctx,
                                                 const models::PurchaseOrderFilters& filters, std::int64_t page,
                                                 std::int64_t limit) override;
    Result<models::PurchaseOrderResponse> UpdatePurchaseOrder(const appcontext::Context& ctx, const util::Uuid& id,
                                                              const models::UpdatePurchaseOrderRequest& req) override;
    Result<models::PurchaseOrderResponse> UpdatePurchaseOrderStatus(const appcontext::Context& ctx,
                                                                    const util::Uuid& id,
                                                                    const util::Uuid& user_id,
                                                                    const util::Uuid& outlet_id,
                                                                    const std::string& status) override;

private:
    // Each file id names a stored file of the organization.
    Status checkAttachmentFiles(const appcontext::Context& ctx, const util::Uuid& organization_id,
                                const std::vector<util::Uuid>& file_ids);
    // Has no organization parameter, unlike checkAttachmentFiles, so the ids have to pass that
    // check before they are linked here.
    Status createAttachments(const appcontext::Context& ctx, const util::Uuid& purchase_order_id,
                             const std::vector<util::Uuid>& file_ids);
    // Books every line of the locked order into ingredient stock: every line
    // converted before the first booking.
    Status receive(const appcontext::Context& tx, const entities::PurchaseOrder& po,
                   const util::Uuid& organization_id, const util::Uuid& user_id, const util::Uuid& outlet_id);
    // The failure text comes from the caller, so each operation can report a failed read in its
    // own words. It is a plain pointer that the callee doesn't own, for which a string literal is
    // a good fit.
    Result<models::PurchaseOrderResponse> readBack(const appcontext::Context& ctx, const util::Uuid& id,
                                                   const util::Uuid& organization_id, const char* failure);

    std::shared_ptr<repository::PurchaseOrderRepository> purchaseOrderRepo_;
    std::shared_ptr<repository::VendorRepository> vendorRepo_;
    std::shared_ptr<repository::IngredientRepository> ingredientRepo_;
    std::shared_ptr<repository::UnitRepository> unitRepo_;
    std::shared_ptr<repository::FileRepository> fileRepo_;
    // A service from this same namespace, not a repository: stock bookings go through its rules
    // instead of being written directly.
    std::shared_ptr<InventoryMovementService> inventoryMovementService_;
    std::shared_ptr<repository::IngredientUnitConverterRepository> unitConverterRepo_;
    // The transaction travels in a Context, as receive's tx parameter shows. Repository calls that
    // belong to one transaction must be given that Context, not the outer one, or they would run
    // outside it.
    std::shared_ptr<db::TxManager> txManager_;
};

}  // namespace pos::processor
