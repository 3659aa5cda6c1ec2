#pragma once
// HTTP handlers of the outlet routes: the caller's outlets as a paged list,
// and one outlet read and changed by id.

#include <memory>

#include "internal/service/outlet_service.hpp"
#include "internal/validator/outlet_validator.hpp"
#include "internal/web/context.hpp"

namespace pos::handler {

class OutletHandler {
public:
    OutletHandler(std::shared_ptr<service::OutletService> outletService,
                  std::shared_ptr<validator::OutletValidator> outletValidator)
        : outletService_(std::move(outletService)), outletValidator_(std::move(outletValidator)) {}

    void ListOutlets(web::Context& c);   // GET /outlets/list
    void GetOutlet(web::Context& c);     // GET /outlets/detail/:id
    void UpdateOutlet(web::Context& c);  // PUT /outlets/detail/:id

private:
    std::shared_ptr<service::OutletService> outletService_;
    std::shared_ptr<validator::OutletValidator> outletValidator_;
};

}  // namespace pos::handler
