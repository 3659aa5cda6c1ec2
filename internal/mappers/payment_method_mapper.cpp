/*
 * Copies payment methods between the record, domain and route shapes by listing values in braces.
 * The values are matched by position, so their order must follow the target type's; swapping two
 * of the same type would still compile but mix up the data.
 */
#include "internal/mappers/payment_method_mapper.hpp"

namespace pos::mappers {

models::PaymentMethodResponse PaymentMethodEntityToResponse(const entities::PaymentMethod& m) {
    return {m.id,           m.organization_id, m.name, m.type, m.processor, m.configuration, m.is_active,
            m.created_at, m.updated_at};
}

models::CreatePaymentMethodRequest CreatePaymentMethodRequestToModel(const contract::CreatePaymentMethodRequest& req) {
    return {req.organization_id, req.name, req.type, req.processor, req.configuration, req.is_active};
}

// No organization_id is passed on, unlike in the create and list requests, so the caller has to
// supply the scope of an update separately.
models::UpdatePaymentMethodRequest UpdatePaymentMethodRequestToModel(const contract::UpdatePaymentMethodRequest& req) {
    return {req.name, req.type, req.processor, req.configuration, req.is_active};
}

models::ListPaymentMethodsRequest ListPaymentMethodsRequestToModel(const contract::ListPaymentMethodsRequest& req) {
    return {req.organization_id, req.type, req.is_active, req.search, req.page, req.limit};
}

contract::PaymentMethodResponse PaymentMethodResponseToContract(const models::PaymentMethodResponse& m) {
    return {m.id,           m.organization_id, m.name, m.type, m.processor, m.configuration, m.is_active,
            m.created_at, m.updated_at};
}

std::vector<contract::PaymentMethodResponse> PaymentMethodResponsesToContract(
    const std::vector<models::PaymentMethodResponse>& resps) {
    std::vector<contract::PaymentMethodResponse> out;
    out.reserve(resps.size());
    for (const auto& r : resps) out.push_back(PaymentMethodResponseToContract(r));
    return out;
}

// Converts the methods and copies the paging numbers without recomputing them: a total of 45 with
// limit 20 and 3 pages is passed on as those same numbers.
contract::PagedList<contract::PaymentMethodResponse> ListPaymentMethodsResponseToContract(const models::ListPaymentMethodsResponse& m) {
    return {PaymentMethodResponsesToContract(m.payment_methods), m.total_count, m.page, m.limit, m.total_pages};
}

}  // namespace pos::mappers
