/*
 * Converts payment method requests to models, calls the processor and converts successful results
 * back to contract types. Errors are handed on as they came, and no result is dereferenced before
 * it has been tested. Single payment methods go through one shared helper, while the list and the
 * active methods repeat the same test for their own result types.
 */
#include "internal/service/payment_method_service.hpp"

#include "internal/mappers/payment_method_mapper.hpp"

namespace pos::service {

namespace {

// Lifts the mapper, which takes a plain model, to work on a Result. Create, get and update rely on
// it for their error handling.
Result<contract::PaymentMethodResponse> to_contract(const Result<models::PaymentMethodResponse>& m) {
    // This test must come first, because a failed result has no value for the dereference below.
    // The error is wrapped again since the two Result types differ.
    if (!m) return fail(m.error());
    return mappers::PaymentMethodResponseToContract(*m);
}

}  // namespace

Result<contract::PaymentMethodResponse> PaymentMethodServiceImpl::CreatePaymentMethod(
    const appcontext::Context& ctx, const contract::CreatePaymentMethodRequest& req) {
    return to_contract(paymentMethodProcessor_->CreatePaymentMethod(ctx, mappers::CreatePaymentMethodRequestToModel(req)));
}

// A Status carries no model, so nothing needs converting.
Status PaymentMethodServiceImpl::DeletePaymentMethod(const appcontext::Context& ctx, const util::Uuid& id) {
    return paymentMethodProcessor_->DeletePaymentMethod(ctx, id);
}

Result<std::vector<contract::PaymentMethodResponse>> PaymentMethodServiceImpl::GetActivePaymentMethodsByOrganization(
    const appcontext::Context& ctx, const util::Uuid& organization_id) {
    auto methods = paymentMethodProcessor_->GetActivePaymentMethodsByOrganization(ctx, organization_id);
    // to_contract accepts just a single method, so the vector result gets its own check.
    if (!methods) return fail(methods.error());
    return mappers::PaymentMethodResponsesToContract(*methods);
}

Result<contract::PaymentMethodResponse> PaymentMethodServiceImpl::GetPaymentMethodByID(const appcontext::Context& ctx,
                                                                                      const util::Uuid& id) {
    return to_contract(paymentMethodProcessor_->GetPaymentMethodByID(ctx, id));
}

Result<contract::PagedList<contract::PaymentMethodResponse>> PaymentMethodServiceImpl::ListPaymentMethods(
    const appcontext::Context& ctx, const contract::ListPaymentMethodsRequest& req) {
    auto page = paymentMethodProcessor_->ListPaymentMethods(ctx, mappers::ListPaymentMethodsRequestToModel(req));
    if (!page) return fail(page.error());
    // The mapper receives the whole page result, so rows and paging data are converted together.
    return mappers::ListPaymentMethodsResponseToContract(*page);
}

Result<contract::PaymentMethodResponse> PaymentMethodServiceImpl::UpdatePaymentMethod(
    const appcontext::Context& ctx, const util::Uuid& id, const contract::UpdatePaymentMethodRequest& req) {
    return to_contract(paymentMethodProcessor_->UpdatePaymentMethod(ctx, id, mappers::UpdatePaymentMethodRequestToModel(req)));
}

}  // namespace pos::service
