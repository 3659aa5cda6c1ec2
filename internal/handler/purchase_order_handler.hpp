#pragma once
// HTTP handlers of the purchase-order routes. Every reply is the envelope; a
// refused request names the entity "request", a failure of the service
// "purchase_order_service" (code "900", or "310" for a date that does not read).

#include <memory>

#include "internal/service/purchase_order_service.hpp"
#include "internal/validator/purchase_order_validator.hpp"
#include "internal/web/context.hpp"

namespace pos::handler {

class PurchaseOrderHandler {
public:
    PurchaseOrderHandler(std::shared_ptr<service::PurchaseOrderService> purchaseOrderService,
                         std::shared_ptr<validator::PurchaseOrderValidator> purchaseOrderValidator)
        : purchaseOrderService_(std::move(purchaseOrderService)),
          purchaseOrderValidator_(std::move(purchaseOrderValidator)) {}

    void CreatePurchaseOrder(web::Context& c);         // POST /purchase-orders
    void ListPurchaseOrders(web::Context& c);          // GET /purchase-orders
    void GetPurchaseOrdersByStatus(web::Context& c);   // GET /purchase-orders/status/:status
    void GetOverduePurchaseOrders(web::Context& c);    // GET /purchase-orders/overdue
    void GetPurchaseOrder(web::Context& c);            // GET /purchase-orders/:id
    void UpdatePurchaseOrder(web::Context& c);         // PUT /purchase-orders/:id
    void UpdatePurchaseOrderStatus(web::Context& c);   // PUT /purchase-orders/:id/status/:status
    void DeletePurchaseOrder(web::Context& c);         // DELETE /purchase-orders/:id

private:
    std::shared_ptr<service::PurchaseOrderService> purchaseOrderService_;
    std::shared_ptr<validator::PurchaseOrderValidator> purchaseOrderValidator_;
};

}  // namespace pos::handler
