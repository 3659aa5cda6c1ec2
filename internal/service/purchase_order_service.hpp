/*
 * Declares the purchase-order operations as an abstract class and an implementation over a shared
 * processor. Answers are typed Result or Status values, not finished envelopes, so the caller has
 * to test each one and build the reply itself. Contract types appear on this side only; the model
 * types stay between the implementation and the processor. The implementation keeps no state
 * between calls apart from the processor.
 */
#pragma once
// The purchase-order service: converts the routes' requests (dates read as
// YYYY-MM-DD; a date that does not read fails as invalid input) and calls the
// purchase-order rules within the caller's organization, with the caller's user
// and outlet for a receipt. Every failure of the rules comes back as an
// internal error (code "900" for the routes), whatever its kind.

#include <memory>
#include <string>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/purchase_order_contract.hpp"
#include "internal/processor/purchase_order_processor.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::service {

class PurchaseOrderService {
public:
    // Needed so that an implementation can be deleted through a pointer to this class.
    virtual ~PurchaseOrderService() = default;
    virtual Result<contract::PurchaseOrderResponse> CreatePurchaseOrder(
        const appcontext::Context& ctx, const contract::CreatePurchaseOrderRequest& req) = 0;
    // Success carries no order, only an ok status.
    virtual Status DeletePurchaseOrder(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // Takes no date or limit: which orders count as overdue, and against which clock, is left to
    // the processor.
    virtual Result<std::vector<contract::PurchaseOrderResponse>> GetOverduePurchaseOrders(
        const appcontext::Context& ctx) = 0;
    virtual Result<contract::PurchaseOrderResponse> GetPurchaseOrderByID(const appcontext::Context& ctx,
                                                                         const util::Uuid& id) = 0;
    // The status is plain text handed on unchecked, so an unknown value is for the processor to
    // refuse or to match with nothing.
    virtual Result<std::vector<contract::PurchaseOrderResponse>> GetPurchaseOrdersByStatus(
        const appcontext::Context& ctx, const std::string& status) = 0;
    // The answer holds one page of orders along with the page and limit that were asked for.
    virtual Result<contract::ListPurchaseOrdersResponse> ListPurchaseOrders(
        const appcontext::Context& ctx, const contract::ListPurchaseOrdersRequest& req) = 0;
    // The id travels separately from the request body and names the order to change. The dates in
    // the body are converted before the processor sees the change.
    virtual Result<contract::PurchaseOrderResponse> UpdatePurchaseOrder(
        const appcontext::Context& ctx, const util::Uuid& id,
        const contract::UpdatePurchaseOrderRequest& req) = 0;
    // Kept apart from the general update because it also needs to know who acts and where; the
    // implementation reads both from ctx, so ctx must carry them.
    virtual Result<contract::PurchaseOrderResponse> UpdatePurchaseOrderStatus(const appcontext::Context& ctx,
                                                                              const util::Uuid& id,
                                                                              const std::string& status) = 0;
};

class PurchaseOrderServiceImpl : public PurchaseOrderService {
public:
    // The processor must not be null, since it is stored without a check and dereferenced by the
    // operations.
    explicit PurchaseOrderServiceImpl(std::shared_ptr<processor::PurchaseOrderProcessor> purchaseOrderProcessor)
        : purchaseOrderProcessor_(std::move(purchaseOrderProcessor)) {}

    Result<contract::PurchaseOrderResponse> CreatePurchaseOrder(const appcontext::Context& ctx,
                                                                const contract::CreatePurchaseOrderRequest& req) override;
    Status DeletePurchaseOrder(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<std::vector<contract::PurchaseOrderResponse>> GetOverduePurchaseOrders(
        const appcontext::Context& ctx) override;
    Result<contract::PurchaseOrderResponse> GetPurchaseOrderByID(const appcontext::Context& ctx,
                                                                 const util::Uuid& id) override;
    Result<std::vector<contract::PurchaseOrderResponse>> GetPurchaseOrdersByStatus(
        const appcontext::Context& ctx, const std::string& status) override;
    Result<contract::ListPurchaseOrdersResponse> ListPurchaseOrders(
        const appcontext::Context& ctx, const contract::ListPurchaseOrdersRequest& req) override;
    Result<contract::PurchaseOrderResponse> UpdatePurchaseOrder(const appcontext::Context& ctx,
                                                                const util::Uuid& id,
                                                                const contract::UpdatePurchaseOrderRequest& req) override;
    Result<contract::PurchaseOrderResponse> UpdatePurchaseOrderStatus(const appcontext::Context& ctx,
                                                                      const util::Uuid& id,
                                                                      const std::string& status) override;

private:
    // Shared, so the processor outlives this service even if its creator lets go of it first.
    std::shared_ptr<processor::PurchaseOrderProcessor> purchaseOrderProcessor_;
};

}  // namespace pos::service
