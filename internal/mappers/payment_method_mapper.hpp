#pragma once
// Conversions of payment methods: the record to its domain reply, and the
// field-for-field copies between the route shapes and the domain shapes.

#include "internal/contract/paged_list.hpp"
#include "internal/contract/payment_method_contract.hpp"
#include "internal/entities/payment_method_entity.hpp"
#include "internal/models/payment_method_model.hpp"

namespace pos::mappers {

models::PaymentMethodResponse PaymentMethodEntityToResponse(const entities::PaymentMethod& method);

models::CreatePaymentMethodRequest CreatePaymentMethodRequestToModel(const contract::CreatePaymentMethodRequest& req);
models::UpdatePaymentMethodRequest UpdatePaymentMethodRequestToModel(const contract::UpdatePaymentMethodRequest& req);
models::ListPaymentMethodsRequest ListPaymentMethodsRequestToModel(const contract::ListPaymentMethodsRequest& req);

contract::PaymentMethodResponse PaymentMethodResponseToContract(const models::PaymentMethodResponse& resp);
std::vector<contract::PaymentMethodResponse> PaymentMethodResponsesToContract(
    const std::vector<models::PaymentMethodResponse>& resps);
contract::PagedList<contract::PaymentMethodResponse> ListPaymentMethodsResponseToContract(const models::ListPaymentMethodsResponse& resp);

}  // namespace pos::mappers
