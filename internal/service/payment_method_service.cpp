#include "internal/service/payment_method_service.hpp"

#include "internal/mappers/payment_method_mapper.hpp"

namespace pos::service {

namespace {

util::Response failed(const char* code, const Error& err) {
    return util::BuildErrorResponse({util::NewResponseError(code, "payment_method", err.text())});
}

util::Response method_reply(const char* code, const Result<models::PaymentMethodResponse>& m) {
    if (!m) return failed(code, m.error());
    return util::BuildSuccessResponse(mappers::PaymentMethodResponseToContract(*m).to_json());
}

util::Uuid caller_organization(const appcontext::Context& ctx) {
    return appcontext::FromGinContext(ctx).OrganizationID;
}

}  // namespace

util::Response PaymentMethodServiceImpl::CreatePaymentMethod(const appcontext::Context& ctx,
                                                             const appcontext::ContextInfo& info,
                                                             const contract::CreatePaymentMethodRequest& req) {
    auto m = mappers::CreatePaymentMethodRequestToModel(req);
    m.organization_id = info.OrganizationID;
    return method_reply("PAYMENT_METHOD_CREATE_ERROR", paymentMethodProcessor_->CreatePaymentMethod(ctx, m));
}

util::Response PaymentMethodServiceImpl::DeletePaymentMethod(const appcontext::Context& ctx, const util::Uuid& id) {
    if (auto st = paymentMethodProcessor_->DeletePaymentMethod(ctx, id, caller_organization(ctx)); !st) {
        return failed("PAYMENT_METHOD_DELETE_ERROR", st.error());
    }
    util::Json data = util::Json::object();
    data["message"] = "Payment method deleted successfully";
    return util::BuildSuccessResponse(std::move(data));
}

util::Response PaymentMethodServiceImpl::GetActivePaymentMethodsByOrganization(const appcontext::Context& ctx,
                                                                               const util::Uuid& organization_id) {
    auto methods =
        paymentMethodProcessor_->GetActivePaymentMethodsByOrganization(ctx, organization_id, caller_organization(ctx));
    if (!methods) return failed("PAYMENT_METHOD_LIST_ERROR", methods.error());
    return util::BuildSuccessResponse(
        contract::PaymentMethodsToJson(mappers::PaymentMethodResponsesToContract(*methods)));
}

util::Response PaymentMethodServiceImpl::GetPaymentMethodByID(const appcontext::Context& ctx, const util::Uuid& id) {
    return method_reply("PAYMENT_METHOD_NOT_FOUND",
                        paymentMethodProcessor_->GetPaymentMethodByID(ctx, id, caller_organization(ctx)));
}

util::Response PaymentMethodServiceImpl::ListPaymentMethods(const appcontext::Context& ctx,
                                                            const contract::ListPaymentMethodsRequest& req) {
    auto page = paymentMethodProcessor_->ListPaymentMethods(ctx, mappers::ListPaymentMethodsRequestToModel(req));
    if (!page) return failed("PAYMENT_METHOD_LIST_ERROR", page.error());
    return util::BuildSuccessResponse(mappers::ListPaymentMethodsResponseToContract(*page).to_json());
}

util::Response PaymentMethodServiceImpl::UpdatePaymentMethod(const appcontext::Context& ctx, const util::Uuid& id,
                                                             const contract::UpdatePaymentMethodRequest& req) {
    return method_reply("PAYMENT_METHOD_UPDATE_ERROR",
                        paymentMethodProcessor_->UpdatePaymentMethod(ctx, id, caller_organization(ctx),
                                                                     mappers::UpdatePaymentMethodRequestToModel(req)));
}

}  // namespace pos::service
