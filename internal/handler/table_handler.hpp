#pragma once
// HTTP handlers of the table routes: path, body and query checks (entity
// "request"), then one service call whose envelope is written as it is.

#include <memory>

#include "internal/service/table_service.hpp"
#include "internal/validator/table_validator.hpp"
#include "internal/web/context.hpp"

namespace pos::handler {

class TableHandler {
public:
    TableHandler(std::shared_ptr<service::TableService> tableService,
                 std::shared_ptr<validator::TableValidator> tableValidator)
        : tableService_(std::move(tableService)), tableValidator_(std::move(tableValidator)) {}

    void Create(web::Context& c);               // POST /tables
    void List(web::Context& c);                 // GET /tables
    void GetByID(web::Context& c);              // GET /tables/:id
    void Update(web::Context& c);               // PUT /tables/:id
    void Delete(web::Context& c);               // DELETE /tables/:id
    void OccupyTable(web::Context& c);          // POST /tables/:id/occupy
    void ReleaseTable(web::Context& c);         // POST /tables/:id/release
    void GetAvailableTables(web::Context& c);   // GET /outlets/:outlet_id/tables/available
    void GetOccupiedTables(web::Context& c);    // GET /outlets/:outlet_id/tables/occupied

private:
    std::shared_ptr<service::TableService> tableService_;
    std::shared_ptr<validator::TableValidator> tableValidator_;
};

}  // namespace pos::handler
