#pragma once
// Conversions between the order routes' shapes (contract) and the domain
// shapes (models): requests field for field, views cut down to what the wire
// carries.

#include "internal/contract/order_contract.hpp"
#include "internal/models/order_model.hpp"

namespace pos::transformer {

// The lines, outlet, user, table, order type, notes and customer name; no
// customer id and no metadata (a new order names no customer).
models::CreateOrderRequest CreateOrderRequestToModel(const contract::CreateOrderRequest& req);
models::AddToOrderRequest AddToOrderRequestToModel(const contract::AddToOrderRequest& req);
models::UpdateOrderRequest UpdateOrderRequestToModel(const contract::UpdateOrderRequest& req);
// The allocations with quantity 0; no split type.
models::CreatePaymentRequest CreatePaymentRequestToModel(const contract::CreatePaymentRequest& req);
// Ids that do not parse and booleans that do not read are dropped; dates are
// DD-MM-YYYY days in Asia/Jakarta, both dropped when either does not parse.
models::ListOrdersRequest ListOrdersQueryToModel(const contract::ListOrdersQuery& q);

models::VoidOrderRequest VoidOrderRequestToModel(const contract::VoidOrderRequest& req);
models::RefundOrderRequest RefundOrderRequestToModel(const contract::RefundOrderRequest& req);
models::SplitBillRequest SplitBillRequestToModel(const contract::SplitBillRequest& req);
contract::SetOrderCustomerResponse SetOrderCustomerModelToContract(const models::SetOrderCustomerResponse& resp);
contract::SplitBillResponse SplitBillModelToContract(const models::SplitBillResponse& resp);

contract::OrderItemResponse OrderItemModelToContract(const models::OrderItemResponse& item);
contract::PaymentResponse PaymentModelToContract(const models::PaymentResponse& payment);
contract::OrderResponse OrderModelToContract(const models::OrderResponse& order);
// The new lines without their printer type and with paid units 0.
contract::AddToOrderResponse AddToOrderModelToContract(const models::AddToOrderResponse& resp);
contract::ListOrdersResponse ListOrdersModelToContract(const models::ListOrdersResponse& resp);

}  // namespace pos::transformer
