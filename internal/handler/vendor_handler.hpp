#pragma once
// HTTP handlers of the vendor routes. Every reply is the envelope; a refused
// request names the entity "request", a failure of the rules "vendor_service"
// with code "900".

#include <memory>

#include "internal/service/vendor_service.hpp"
#include "internal/validator/vendor_validator.hpp"
#include "internal/web/context.hpp"

namespace pos::handler {

class VendorHandler {
public:
    VendorHandler(std::shared_ptr<service::VendorService> vendorService,
                  std::shared_ptr<validator::VendorValidator> vendorValidator)
        : vendorService_(std::move(vendorService)), vendorValidator_(std::move(vendorValidator)) {}

    void CreateVendor(web::Context& c);       // POST /vendors
    void ListVendors(web::Context& c);        // GET /vendors
    void GetActiveVendors(web::Context& c);   // GET /vendors/active
    void GetVendor(web::Context& c);          // GET /vendors/:id
    void UpdateVendor(web::Context& c);       // PUT /vendors/:id
    void DeleteVendor(web::Context& c);       // DELETE /vendors/:id

private:
    std::shared_ptr<service::VendorService> vendorService_;
    std::shared_ptr<validator::VendorValidator> vendorValidator_;
};

}  // namespace pos::handler
