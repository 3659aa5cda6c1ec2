/*
 * Turns a create request into a new stock row, applies an update request to an existing row in
 * place, and turns a row into a reply. Nothing is stored here; saving the row is up to the caller.
 */
#include "internal/mappers/inventory_mapper.hpp"

#include "internal/entities/product_entity.hpp"

namespace pos::mappers {

entities::Inventory CreateInventoryRequestToEntity(const models::CreateInventoryRequest& req) {
    entities::Inventory row;
    row.outlet_id = req.OutletID;
    row.product_id = req.ProductID;
    row.quantity = req.Quantity;
    row.reorder_level = req.ReorderLevel;
    return row;
}

void UpdateInventoryEntityFromRequest(entities::Inventory* row, const models::UpdateInventoryRequest* req) {
    if (!row || !req) return;
    // The test is for presence, not value, so a quantity of 0 in the request overwrites the row.
    if (req->Quantity) row->quantity = *req->Quantity;
    if (req->ReorderLevel) row->reorder_level = *req->ReorderLevel;
}

std::optional<models::InventoryResponse> InventoryEntityToResponse(const entities::Inventory* row) {
    if (!row) return std::nullopt;
    models::InventoryResponse r;
    r.ID = row->id;
    r.OutletID = row->outlet_id;
    r.ProductID = row->product_id;
    if (row->product) r.ProductName = row->product->name;
    r.Quantity = row->quantity;
    r.ReorderLevel = row->reorder_level;
    // Asked of the row at this moment, so an update has to be applied before the reply is built
    // for the flag to reflect it.
    r.IsLowStock = row->IsLowStock();
    r.UpdatedAt = row->updated_at;
    return r;
}

}  // namespace pos::mappers
