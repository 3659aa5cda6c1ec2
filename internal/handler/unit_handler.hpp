#pragma once
// HTTP handlers of the unit routes. Every reply is the envelope; every error
// names the entity "request".

#include <memory>

#include "internal/service/unit_service.hpp"
#include "internal/web/context.hpp"

namespace pos::handler {

class UnitHandler {
public:
    explicit UnitHandler(std::shared_ptr<service::UnitService> unitService) : unitService_(std::move(unitService)) {}

    void Create(web::Context& c);    // POST /units
    void GetAll(web::Context& c);    // GET /units
    void GetByID(web::Context& c);   // GET /units/:id
    void Update(web::Context& c);    // PUT /units/:id
    void Delete(web::Context& c);    // DELETE /units/:id

private:
    std::shared_ptr<service::UnitService> unitService_;
};

}  // namespace pos::handler
