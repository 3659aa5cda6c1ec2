#pragma once
// HTTP handlers of the customer routes, all inside the caller's organization:
// request checks (entity "request"), one service call, and the envelope
// (a failure of the rules: code "900", entity "customer_service").

#include <memory>

#include "internal/service/customer_service.hpp"
#include "internal/validator/customer_validator.hpp"
#include "internal/web/context.hpp"

namespace pos::handler {

class CustomerHandler {
public:
    CustomerHandler(std::shared_ptr<service::CustomerService> customerService,
                    std::shared_ptr<validator::CustomerValidator> customerValidator)
        : customerService_(std::move(customerService)), customerValidator_(std::move(customerValidator)) {}

    void CreateCustomer(web::Context& c);       // POST /customers
    void ListCustomers(web::Context& c);        // GET /customers
    void GetCustomer(web::Context& c);          // GET /customers/:id
    void UpdateCustomer(web::Context& c);       // PUT /customers/:id
    void DeleteCustomer(web::Context& c);       // DELETE /customers/:id
    void SetDefaultCustomer(web::Context& c);   // POST /customers/set-default
    void GetDefaultCustomer(web::Context& c);   // GET /customers/default

private:
    std::shared_ptr<service::CustomerService> customerService_;
    std::shared_ptr<validator::CustomerValidator> customerValidator_;
};

}  // namespace pos::handler
