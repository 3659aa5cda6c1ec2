#pragma once
// Conversions between the purchase-order routes' shapes (contract) and the
// purchase-order rules' shapes (models). The request conversions read the
// YYYY-MM-DD dates and fail with "Invalid date format. Use YYYY-MM-DD format".

#include <vector>

#include "internal/contract/purchase_order_contract.hpp"
#include "internal/models/purchase_order_model.hpp"
#include "internal/util/error.hpp"

namespace pos::transformer {

inline constexpr const char* kInvalidDateFormat = "Invalid date format. Use YYYY-MM-DD format";

Result<models::CreatePurchaseOrderRequest> CreatePurchaseOrderRequestToModel(
    const contract::CreatePurchaseOrderRequest& req);
// A present empty date counts as absent.
Result<models::UpdatePurchaseOrderRequest> UpdatePurchaseOrderRequestToModel(
    const contract::UpdatePurchaseOrderRequest& req);
models::PurchaseOrderFilters ListPurchaseOrdersRequestToFilters(const contract::ListPurchaseOrdersRequest& req);

contract::PurchaseOrderResponse PurchaseOrderModelResponseToResponse(const models::PurchaseOrderResponse& po);
std::vector<contract::PurchaseOrderResponse> PurchaseOrderModelResponsesToResponses(
    const std::vector<models::PurchaseOrderResponse>& pos);

}  // namespace pos::transformer
