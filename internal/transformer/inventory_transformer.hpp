#pragma once
// Conversions between the inventory HTTP shapes and the domain shapes.

#include <vector>

#include "internal/contract/inventory_contract.hpp"
#include "internal/models/inventory_model.hpp"

namespace pos::transformer {

models::CreateInventoryRequest CreateInventoryRequestToModel(const contract::CreateInventoryRequest& req);
models::UpdateInventoryRequest UpdateInventoryRequestToModel(const contract::UpdateInventoryRequest& req);
models::InventoryAdjustmentRequest AdjustInventoryRequestToModel(const contract::AdjustInventoryRequest& req);

contract::InventoryResponse InventoryModelResponseToResponse(const models::InventoryResponse& r);
std::vector<contract::InventoryResponse> InventoryToResponses(const std::vector<models::InventoryResponse>& rows);

// Report replies: ids as canonical text, times as RFC 3339 with whole seconds.
contract::InventoryReportSummaryResponse InventoryReportSummaryToResponse(const models::InventoryReportSummary& s);
contract::InventoryReportDetailResponse InventoryReportDetailToResponse(const models::InventoryReportDetail& d);

}  // namespace pos::transformer
