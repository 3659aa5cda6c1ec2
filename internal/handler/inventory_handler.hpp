#pragma once
// HTTP handlers of the inventory routes: stock rows, adjustment, restock, the
// low- and zero-stock lists and the inventory report. Every reply is the
// envelope; the handler's own failures carry the entity "request".

#include <memory>

#include "internal/service/inventory_service.hpp"
#include "internal/validator/inventory_validator.hpp"
#include "internal/web/context.hpp"

namespace pos::handler {

class InventoryHandler {
public:
    InventoryHandler(std::shared_ptr<service::InventoryService> inventoryService,
                     std::shared_ptr<validator::InventoryValidator> inventoryValidator)
        : inventoryService_(std::move(inventoryService)), inventoryValidator_(std::move(inventoryValidator)) {}

    void CreateInventory(web::Context& c);            // POST /inventory
    void ListInventory(web::Context& c);              // GET /inventory
    void GetInventory(web::Context& c);               // GET /inventory/:id
    void UpdateInventory(web::Context& c);            // PUT /inventory/:id
    void DeleteInventory(web::Context& c);            // DELETE /inventory/:id
    void AdjustInventory(web::Context& c);            // POST /inventory/adjust
    void RestockInventory(web::Context& c);           // POST /inventory/restock
    void GetLowStockItems(web::Context& c);           // GET /inventory/low-stock/:outlet_id
    void GetZeroStockItems(web::Context& c);          // GET /inventory/zero-stock/:outlet_id
    void GetInventoryReportSummary(web::Context& c);  // GET /inventory/report/summary/:outlet_id
    void GetInventoryReportDetails(web::Context& c);  // GET /inventory/report/details/:outlet_id

private:
    std::shared_ptr<service::InventoryService> inventoryService_;
    std::shared_ptr<validator::InventoryValidator> inventoryValidator_;
};

}  // namespace pos::handler
