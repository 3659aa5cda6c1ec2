#pragma once
// HTTP handlers of the order and payment routes. Each reads the path, query or
// body, checks its form, adds the caller's user and organization, calls one
// order service operation and answers with the envelope; every failure carries
// a textual code ("invalid_id", "invalid_request", "validation_failed", ...),
// which the envelope answers with status 500.

#include <memory>

#include "internal/service/order_service.hpp"
#include "internal/validator/order_validator.hpp"
#include "internal/web/context.hpp"

namespace pos::handler {

class OrderHandler {
public:
    OrderHandler(std::shared_ptr<service::OrderService> orderService,
                 std::shared_ptr<validator::OrderValidator> orderValidator)
        : orderService_(std::move(orderService)), orderValidator_(std::move(orderValidator)) {}

    void ListOrders(web::Context& c);      // GET /orders
    void GetOrderByID(web::Context& c);    // GET /orders/:id
    void CreateOrder(web::Context& c);     // POST /orders
    void AddToOrder(web::Context& c);      // POST /orders/:id/add-items
    void UpdateOrder(web::Context& c);     // PUT /orders/:id
    void SetOrderCustomer(web::Context& c);   // PUT /orders/:id/customer
    void VoidOrder(web::Context& c);       // POST /orders/void
    void RefundOrder(web::Context& c);     // POST /orders/:id/refund
    void SplitBill(web::Context& c);       // POST /orders/split-bill
    void CreatePayment(web::Context& c);   // POST /payments
    void RefundPayment(web::Context& c);   // POST /payments/:id/refund

private:
    std::shared_ptr<service::OrderService> orderService_;
    std::shared_ptr<validator::OrderValidator> orderValidator_;
};

}  // namespace pos::handler
