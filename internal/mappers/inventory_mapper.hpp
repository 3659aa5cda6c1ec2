#pragma once
// Conversions between stock rows and the inventory domain shapes.

#include <optional>

#include "internal/entities/inventory_entity.hpp"
#include "internal/models/inventory_model.hpp"

namespace pos::mappers {

// A new row (no id yet) with the request's outlet, product, quantity and reorder level.
entities::Inventory CreateInventoryRequestToEntity(const models::CreateInventoryRequest& req);
// Copies each field the request carries onto the row; nothing when either is absent.
void UpdateInventoryEntityFromRequest(entities::Inventory* row, const models::UpdateInventoryRequest* req);
// The row as a domain reply; the product name is the attached product's (empty
// when none is attached). An absent row gives an absent reply.
std::optional<models::InventoryResponse> InventoryEntityToResponse(const entities::Inventory* row);

}  // namespace pos::mappers
