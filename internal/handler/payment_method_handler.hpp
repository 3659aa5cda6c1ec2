#pragma once
// HTTP handlers of the payment method routes: request checks (entity
// "request"), then one service call whose envelope is written as it is.

#include <memory>

#include "internal/service/payment_method_service.hpp"
#include "internal/validator/payment_method_validator.hpp"
#include "internal/web/context.hpp"

namespace pos::handler {

class PaymentMethodHandler {
public:
    PaymentMethodHandler(std::shared_ptr<service::PaymentMethodService> paymentMethodService,
                         std::shared_ptr<validator::PaymentMethodValidator> paymentMethodValidator)
        : paymentMethodService_(std::move(paymentMethodService)),
          paymentMethodValidator_(std::move(paymentMethodValidator)) {}

    void CreatePaymentMethod(web::Context& c);                     // POST /payment-methods
    void ListPaymentMethods(web::Context& c);                      // GET /payment-methods
    void GetPaymentMethod(web::Context& c);                        // GET /payment-methods/:id
    void UpdatePaymentMethod(web::Context& c);                     // PUT /payment-methods/:id
    void DeletePaymentMethod(web::Context& c);                     // DELETE /payment-methods/:id
    void GetActivePaymentMethodsByOrganization(web::Context& c);   // GET /payment-methods/organization/:organization_id/active

private:
    std::shared_ptr<service::PaymentMethodService> paymentMethodService_;
    std::shared_ptr<validator::PaymentMethodValidator> paymentMethodValidator_;
};

}  // namespace pos::handler
