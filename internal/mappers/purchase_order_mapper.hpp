#pragma once
// Conversion of a purchase order, as the store loaded it, to its domain reply:
// its own columns, the vendor in full, each line with its ingredient and unit
// in short form, each link with its file. A relation that was not loaded stays
// empty; a loaded list stays present even when empty.

#include <vector>

#include "internal/entities/purchase_order_entity.hpp"
#include "internal/models/purchase_order_model.hpp"

namespace pos::mappers {

models::PurchaseOrderResponse PurchaseOrderEntityToResponse(const entities::PurchaseOrder& po);
std::vector<models::PurchaseOrderResponse> PurchaseOrderEntitiesToResponses(
    const std::vector<entities::PurchaseOrder>& pos);
std::vector<models::PurchaseOrderItemResponse> PurchaseOrderItemEntitiesToResponses(
    const std::vector<entities::PurchaseOrderItem>& items);
std::vector<models::PurchaseOrderAttachmentResponse> PurchaseOrderAttachmentEntitiesToResponses(
    const std::vector<entities::PurchaseOrderAttachment>& attachments);

}  // namespace pos::mappers
