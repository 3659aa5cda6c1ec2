/*
 * Handles payment methods: create, list, read, change, delete, and the active ones of an
 * organization. Requests are read and, where they carry a body or list filters, validated before
 * the single service call. Each reply helper receives an error setting made by failure(), so the
 * operation, not the service's own error, selects the code a client sees.
 */
#include "internal/handler/payment_method_handler.hpp"

#include <vector>

#include "internal/handler/handler_helpers.hpp"
#include "internal/util/shapes.hpp"

namespace pos::handler {

namespace {

// These constants set only the method name and leave the rest of Route at its defaults.
constexpr Route kCreate{"PaymentMethodHandler::CreatePaymentMethod"};
constexpr Route kList{"PaymentMethodHandler::ListPaymentMethods"};
constexpr Route kGet{"PaymentMethodHandler::GetPaymentMethod"};
constexpr Route kUpdate{"PaymentMethodHandler::UpdatePaymentMethod"};
constexpr Route kDelete{"PaymentMethodHandler::DeletePaymentMethod"};
constexpr Route kActive{"PaymentMethodHandler::GetActivePaymentMethodsByOrganization"};

constexpr const char* kInvalidID = "Invalid payment method ID";

// Each operation answers every failure of the rules with its one code (status 500).
constexpr OnError failure(const util::ErrorCode& code) { return {.code = code, .entity = "payment_method"}; }

}  // namespace

void PaymentMethodHandler::CreatePaymentMethod(web::Context& c) {
    // The service is reached only if the body binds and the validator accepts it; the test on req
    // comes first so that an empty one is never dereferenced.
    auto req = BindBody<contract::CreatePaymentMethodRequest>(c, kCreate);
    // Failed checks are answered without a log line.
    if (!req || Refused(c, kCreate, paymentMethodValidator_->ValidateCreatePaymentMethodRequest(*req))) return;
    ReplyResult(c, kCreate, paymentMethodService_->CreatePaymentMethod(c.app_context(), *req),
                "Failed to create payment method from service", failure(util::kCodePaymentMethodCreate));
}

// Collects paging and filters from the query, validates them together and answers a page. Paging
// values are taken as ReadPaging gives them, so their limits are the validator's concern.
void PaymentMethodHandler::ListPaymentMethods(web::Context& c) {
    contract::ListPaymentMethodsRequest req;
    const auto paging = ReadPaging(c);
    req.page = paging.page;
    req.limit = paging.limit;
    req.search = QueryText(c, "search").value_or("");
    req.type = QueryText(c, "type");
    // Three states are kept apart: without the parameter the field stays at its default, otherwise
    // it takes the parsed value.
    if (auto active = QueryText(c, "is_active")) req.is_active = util::parse_bool(*active);
    if (Refused(c, kList, paymentMethodValidator_->ValidateListPaymentMethodsRequest(req), "request validation failed")) {
        return;
    }
    ReplyPage(c, kList, paymentMethodService_->ListPaymentMethods(c.app_context(), req), "payment_methods",
              "Failed to list payment methods from service", failure(util::kCodePaymentMethodList));
}

// A lookup that fails is answered with the not-found code whatever the service's reason was,
// because the code is fixed per operation.
void PaymentMethodHandler::GetPaymentMethod(web::Context& c) {
    auto id = ReadPathID(c, kGet, kInvalidID);
    if (!id) return;
    ReplyResult(c, kGet, paymentMethodService_->GetPaymentMethodByID(c.app_context(), *id),
                "Failed to get payment method from service", failure(util::kCodePaymentMethodNotFound));
}

// Checks run in the order id, body, validator, and the first to refuse decides the reply.
void PaymentMethodHandler::UpdatePaymentMethod(web::Context& c) {
    auto id = ReadPathID(c, kUpdate, kInvalidID);
    if (!id) return;
    auto req = BindBody<contract::UpdatePaymentMethodRequest>(c, kUpdate, "Invalid request body");
    if (!req || Refused(c, kUpdate, paymentMethodValidator_->ValidateUpdatePaymentMethodRequest(*req))) return;
    ReplyResult(c, kUpdate, paymentMethodService_->UpdatePaymentMethod(c.app_context(), *id, *req),
                "Failed to update payment method from service", failure(util::kCodePaymentMethodUpdate));
}

void PaymentMethodHandler::DeletePaymentMethod(web::Context& c) {
    auto id = ReadPathID(c, kDelete, kInvalidID);
    if (!id) return;
    // Deletion yields a status without a row, so a fixed message serves as the data of the
    // successful reply.
    ReplyStatus(c, kDelete, paymentMethodService_->DeletePaymentMethod(c.app_context(), *id),
                MessageData("Payment method deleted successfully"), "Failed to delete payment method from service",
                failure(util::kCodePaymentMethodDelete));
}

// The organization comes from the path parameter "organization_id", which must match the route's
// placeholder. The result is a plain list without paging, converted by PaymentMethodsToJson, and
// its failures share the code of ListPaymentMethods.
void PaymentMethodHandler::GetActivePaymentMethodsByOrganization(web::Context& c) {
    auto org = ReadPathID(c, kActive, "Invalid organization ID", "organization_id");
    if (!org) return;
    ReplyResultWith(c, kActive, paymentMethodService_->GetActivePaymentMethodsByOrganization(c.app_context(), *org),
                    contract::PaymentMethodsToJson, "Failed to get active payment methods from service",
                    failure(util::kCodePaymentMethodList));
}

}  // namespace pos::handler
