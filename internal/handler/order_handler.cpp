#include "internal/handler/order_handler.hpp"

#include <optional>
#include <string>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/order_contract.hpp"
#include "internal/handler/handler_helpers.hpp"
#include "internal/transformer/order_transformer.hpp"
#include "internal/util/error_codes.hpp"
#include "internal/util/response.hpp"

namespace pos::handler {

namespace {

// The order routes name themselves as the entity of every error they answer.
void RefuseAsRoute(web::Context& c, const Route& route, std::string_view code, std::string cause) {
    util::HandleResponse(c,
                         util::BuildErrorResponse({util::NewResponseError(std::string(code), std::string(route.method),
                                                                          std::move(cause))}),
                         route.method);
}

constexpr Route kList{"OrderHandler::ListOrders", &RefuseAsRoute};
constexpr Route kGet{"OrderHandler::GetOrderByID", &RefuseAsRoute};
constexpr Route kCreate{"OrderHandler::CreateOrder", &RefuseAsRoute};
constexpr Route kAdd{"OrderHandler::AddToOrder", &RefuseAsRoute};
constexpr Route kUpdate{"OrderHandler::UpdateOrder", &RefuseAsRoute};
constexpr Route kCustomer{"OrderHandler::SetOrderCustomer", &RefuseAsRoute};
constexpr Route kVoid{"OrderHandler::VoidOrder", &RefuseAsRoute};
constexpr Route kRefundOrder{"OrderHandler::RefundOrder", &RefuseAsRoute};
constexpr Route kSplit{"OrderHandler::SplitBill", &RefuseAsRoute};
constexpr Route kPay{"OrderHandler::CreatePayment", &RefuseAsRoute};
constexpr Route kRefundPayment{"OrderHandler::RefundPayment", &RefuseAsRoute};

constexpr const char* kServiceFailed = "service call failed";

OnError service_failure(const Route& route) {
    return OnError{.code = util::kCodeInternalError, .entity = route.method, .cause = std::nullopt};
}

// The path id, or an "invalid_id" refusal with the parser's reason.
std::optional<util::Uuid> path_id(web::Context& c, const Route& route) {
    const auto text = c.param("id");
    auto id = util::parse_uuid(text);
    if (!id) {
        const auto reason = util::uuid_parse_error(text);
        Refuse(c, route, util::kCodeOrderInvalidID, reason, Error::invalid(reason), "invalid id");
    }
    return id;
}

// The body in the route's shape, or an "invalid_request" refusal with the decoder's text.
template <class Req>
std::optional<Req> body_of(web::Context& c, const Route& route) {
    auto body = ReadJsonBody(c);
    auto req = body ? Req::FromJson(*body) : Result<Req>(fail(body.error()));
    if (req) return std::move(*req);
    Refuse(c, route, util::kCodeInvalidRequest, req.error().text(), req.error(), "request binding failed");
    return std::nullopt;
}

// The service's result in its wire shape.
template <class T, class F>
auto to_wire(Result<T> r, F convert) -> Result<decltype(convert(*r))> {
    if (!r) return fail(r.error());
    return convert(*r);
}

bool refused(web::Context& c, const Route& route, const Status& check) {
    return Refused(c, route, check, util::kCodeOrderValidationFailed, "request validation failed");
}

}  // namespace

void OrderHandler::ListOrders(web::Context& c) {
    auto query = contract::ListOrdersQuery::FromQuery(c);
    if (!query) {
        return Refuse(c, kList, util::kCodeOrderInvalidQuery, query.error().text(), query.error(),
                      "invalid query parameters");
    }
    auto req = transformer::ListOrdersQueryToModel(*query);
    if (refused(c, kList, orderValidator_->Validate(req))) return;
    req.organization_id = appcontext::FromGinContext(c).OrganizationID;
    ReplyResult(c, kList, to_wire(orderService_->ListOrders(c.app_context(), req), transformer::ListOrdersModelToContract),
                kServiceFailed, service_failure(kList));
}

void OrderHandler::GetOrderByID(web::Context& c) {
    auto id = path_id(c, kGet);
    if (!id) return;
    ReplyResult(c, kGet, to_wire(orderService_->GetOrderByID(c.app_context(), *id), transformer::OrderModelToContract),
                kServiceFailed, service_failure(kGet));
}

void OrderHandler::CreateOrder(web::Context& c) {
    auto body = body_of<contract::CreateOrderRequest>(c, kCreate);
    if (!body) return;
    const auto info = appcontext::FromGinContext(c);
    body->user_id = info.UserID;
    ReplyResult(c, kCreate,
                to_wire(orderService_
                    ->CreateOrder(c.app_context(), transformer::CreateOrderRequestToModel(*body), info.OrganizationID), transformer::OrderModelToContract),
                kServiceFailed, service_failure(kCreate));
}

void OrderHandler::AddToOrder(web::Context& c) {
    auto id = path_id(c, kAdd);
    if (!id) return;
    auto body = body_of<contract::AddToOrderRequest>(c, kAdd);
    if (!body) return;
    ReplyResult(c, kAdd,
                to_wire(orderService_->AddToOrder(c.app_context(), *id, transformer::AddToOrderRequestToModel(*body)), transformer::AddToOrderModelToContract),
                kServiceFailed, service_failure(kAdd));
}

void OrderHandler::UpdateOrder(web::Context& c) {
    auto id = path_id(c, kUpdate);
    if (!id) return;
    auto body = body_of<contract::UpdateOrderRequest>(c, kUpdate);
    if (!body) return;
    ReplyResult(c, kUpdate,
                to_wire(orderService_->UpdateOrder(c.app_context(), *id, transformer::UpdateOrderRequestToModel(*body)), transformer::OrderModelToContract),
                kServiceFailed, service_failure(kUpdate));
}

void OrderHandler::SetOrderCustomer(web::Context& c) {
    const auto text = c.param("id");
    auto id = util::parse_uuid(text);
    if (!id) {
        return Refuse(c, kCustomer, util::kCodeOrderInvalidID, "Invalid order ID",
                      Error::invalid(util::uuid_parse_error(text)), "invalid id");
    }
    auto body = body_of<contract::SetOrderCustomerRequest>(c, kCustomer);
    if (!body) return;
    ReplyResult(c, kCustomer,
                to_wire(orderService_->SetOrderCustomer(c.app_context(), *id, {body->customer_id},
                                                        appcontext::FromGinContext(c).OrganizationID),
                        transformer::SetOrderCustomerModelToContract),
                kServiceFailed, service_failure(kCustomer));
}

void OrderHandler::VoidOrder(web::Context& c) {
    auto body = body_of<contract::VoidOrderRequest>(c, kVoid);
    if (!body || refused(c, kVoid, orderValidator_->Validate(*body))) return;
    ReplyStatus(c, kVoid,
                orderService_->VoidOrder(c.app_context(), transformer::VoidOrderRequestToModel(*body),
                                         appcontext::FromGinContext(c).UserID),
                MessageData("Order voided successfully"), kServiceFailed, service_failure(kVoid));
}

void OrderHandler::RefundOrder(web::Context& c) {
    auto id = path_id(c, kRefundOrder);
    if (!id) return;
    auto body = body_of<contract::RefundOrderRequest>(c, kRefundOrder);
    if (!body) return;
    auto req = transformer::RefundOrderRequestToModel(*body);
    if (refused(c, kRefundOrder, orderValidator_->Validate(req))) return;
    ReplyStatus(c, kRefundOrder,
                orderService_->RefundOrder(c.app_context(), *id, req, appcontext::FromGinContext(c).UserID),
                util::Json(nullptr), kServiceFailed, service_failure(kRefundOrder));
}

void OrderHandler::SplitBill(web::Context& c) {
    auto body = body_of<contract::SplitBillRequest>(c, kSplit);
    if (!body || refused(c, kSplit, orderValidator_->Validate(*body))) return;
    body->organization_id = appcontext::FromGinContext(c).OrganizationID;
    ReplyResult(c, kSplit,
                to_wire(orderService_->SplitBill(c.app_context(), transformer::SplitBillRequestToModel(*body)),
                        transformer::SplitBillModelToContract),
                kServiceFailed, service_failure(kSplit));
}

void OrderHandler::CreatePayment(web::Context& c) {
    auto body = body_of<contract::CreatePaymentRequest>(c, kPay);
    if (!body || refused(c, kPay, orderValidator_->Validate(*body))) return;
    ReplyResult(c, kPay,
                to_wire(orderService_->CreatePayment(c.app_context(), transformer::CreatePaymentRequestToModel(*body)), transformer::PaymentModelToContract),
                kServiceFailed, service_failure(kPay));
}

void OrderHandler::RefundPayment(web::Context& c) {
    auto id = path_id(c, kRefundPayment);
    if (!id) return;
    auto body = body_of<contract::RefundPaymentRequest>(c, kRefundPayment);
    if (!body) return;
    const auto user = appcontext::FromGinContext(c).UserID;
    if (util::is_nil(user)) {
        return Refuse(c, kRefundPayment, util::kCodeOrderUnauthorized, "Invalid User ID in context",
                      Error::unauthorized("Invalid User ID in context"), "no user in context");
    }
    if (refused(c, kRefundPayment, orderValidator_->Validate(*body))) return;
    ReplyStatus(c, kRefundPayment,
                orderService_->RefundPayment(c.app_context(), *id, body->refund_amount, body->reason, user),
                util::Json(nullptr), kServiceFailed, service_failure(kRefundPayment));
}

}  // namespace pos::handler
