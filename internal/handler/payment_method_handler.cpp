#include "internal/handler/payment_method_handler.hpp"

#include <optional>
#include <string>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/binding.hpp"
#include "internal/handler/request_reply.hpp"
#include "internal/util/response.hpp"
#include "internal/util/shapes.hpp"

namespace pos::handler {

namespace {

constexpr const char* kCreate = "PaymentMethodHandler::CreatePaymentMethod";
constexpr const char* kList = "PaymentMethodHandler::ListPaymentMethods";
constexpr const char* kGet = "PaymentMethodHandler::GetPaymentMethod";
constexpr const char* kUpdate = "PaymentMethodHandler::UpdatePaymentMethod";
constexpr const char* kDelete = "PaymentMethodHandler::DeletePaymentMethod";
constexpr const char* kActive = "PaymentMethodHandler::GetActivePaymentMethodsByOrganization";

std::string step(const char* method, const char* what) { return std::string(method) + " -> " + what; }

std::optional<util::Uuid> path_id(web::Context& c, const char* key, const char* method, const char* cause) {
    auto id = util::parse_uuid(c.param(key));
    if (!id) {
        LogHandlerError(c, Error::invalid(util::uuid_parse_error(c.param(key))), step(method, cause));
        ReplyRequestError(c, "310", cause, method);
    }
    return id;
}

std::optional<util::Uuid> method_id(web::Context& c, const char* method) {
    return path_id(c, "id", method, "Invalid payment method ID");
}

void reply(web::Context& c, const util::Response& resp, const char* method, const char* failure_log) {
    LogEnvelopeError(c, resp, step(method, failure_log));
    util::HandleResponse(c, resp, method);
}

}  // namespace

void PaymentMethodHandler::CreatePaymentMethod(web::Context& c) {
    const auto info = appcontext::FromGinContext(c);
    auto body = contract::DecodeBody(c);
    auto req = body ? contract::CreatePaymentMethodRequest::FromJson(*body)
                    : Result<contract::CreatePaymentMethodRequest>(fail(body.error()));
    if (!req) {
        LogHandlerError(c, req.error(), step(kCreate, "request binding failed"));
        return ReplyRequestError(c, "303", req.error().text(), kCreate);
    }
    // Failed checks are answered without a log line.
    if (auto bad = paymentMethodValidator_->ValidateCreatePaymentMethodRequest(*req)) {
        return ReplyRequestError(c, bad->code, bad->message, kCreate);
    }
    req->organization_id = info.OrganizationID;
    req->outlet_id = info.OutletID;
    reply(c, paymentMethodService_->CreatePaymentMethod(c.app_context(), info, *req), kCreate,
          "Failed to create payment method from service");
}

void PaymentMethodHandler::ListPaymentMethods(web::Context& c) {
    const auto info = appcontext::FromGinContext(c);
    contract::ListPaymentMethodsRequest req;
    req.page = QueryInt(c, "page", 1);
    req.limit = QueryInt(c, "limit", 10);
    req.search = c.query_or("search", "");
    if (auto type = c.query_or("type", ""); !type.empty()) req.type = type;
    req.organization_id = info.OrganizationID;
    if (auto active = c.query("is_active")) req.is_active = util::parse_bool(*active);
    if (auto bad = paymentMethodValidator_->ValidateListPaymentMethodsRequest(req)) {
        LogHandlerError(c, Error::invalid(bad->message), step(kList, "request validation failed"));
        return ReplyRequestError(c, bad->code, bad->message, kList);
    }
    reply(c, paymentMethodService_->ListPaymentMethods(c.app_context(), req), kList,
          "Failed to list payment methods from service");
}

void PaymentMethodHandler::GetPaymentMethod(web::Context& c) {
    auto id = method_id(c, kGet);
    if (!id) return;
    reply(c, paymentMethodService_->GetPaymentMethodByID(c.app_context(), *id), kGet,
          "Failed to get payment method from service");
}

void PaymentMethodHandler::UpdatePaymentMethod(web::Context& c) {
    auto id = method_id(c, kUpdate);
    if (!id) return;
    auto body = contract::DecodeBody(c);
    auto req = body ? contract::UpdatePaymentMethodRequest::FromJson(*body)
                    : Result<contract::UpdatePaymentMethodRequest>(fail(body.error()));
    if (!req) {
        LogHandlerError(c, req.error(), step(kUpdate, "request binding failed"));
        return ReplyRequestError(c, "303", "Invalid request body", kUpdate);
    }
    if (auto bad = paymentMethodValidator_->ValidateUpdatePaymentMethodRequest(*req)) {
        return ReplyRequestError(c, bad->code, bad->message, kUpdate);
    }
    reply(c, paymentMethodService_->UpdatePaymentMethod(c.app_context(), *id, *req), kUpdate,
          "Failed to update payment method from service");
}

void PaymentMethodHandler::DeletePaymentMethod(web::Context& c) {
    auto id = method_id(c, kDelete);
    if (!id) return;
    reply(c, paymentMethodService_->DeletePaymentMethod(c.app_context(), *id), kDelete,
          "Failed to delete payment method from service");
}

void PaymentMethodHandler::GetActivePaymentMethodsByOrganization(web::Context& c) {
    auto org = path_id(c, "organization_id", kActive, "Invalid organization ID");
    if (!org) return;
    reply(c, paymentMethodService_->GetActivePaymentMethodsByOrganization(c.app_context(), *org), kActive,
          "Failed to get active payment methods from service");
}

}  // namespace pos::handler
