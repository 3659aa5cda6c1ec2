/*
 * Serves order, payment and refund requests by converting between three shapes: the contract read
 * from HTTP, the model the service works on, and the contract written back. A handler reads its
 * inputs, validates them on some routes, calls the service once and passes the outcome to
 * ReplyResultWith or, where there is no value to show, ReplyStatus. The small helpers body_of,
 * refused and in_wire_shape fix the codes and conversions these routes have in common. Where a
 * call passes the acting user, the id comes from the request context and not from the body.
 */
#include "internal/handler/order_handler.hpp"

#include <optional>
#include <string>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/order_contract.hpp"
#include "internal/handler/handler_helpers.hpp"
#include "internal/transformer/order_transformer.hpp"
#include "internal/util/error_codes.hpp"

namespace pos::handler {

namespace {

// The order routes name themselves as the entity of every error they answer.
constexpr Route kList{"OrderHandler::ListOrders", &RefuseNamingRoute};
constexpr Route kGet{"OrderHandler::GetOrderByID", &RefuseNamingRoute};
constexpr Route kCreate{"OrderHandler::CreateOrder", &RefuseNamingRoute};
constexpr Route kAdd{"OrderHandler::AddToOrder", &RefuseNamingRoute};
constexpr Route kUpdate{"OrderHandler::UpdateOrder", &RefuseNamingRoute};
constexpr Route kCustomer{"OrderHandler::SetOrderCustomer", &RefuseNamingRoute};
constexpr Route kVoid{"OrderHandler::VoidOrder", &RefuseNamingRoute};
constexpr Route kRefundOrder{"OrderHandler::RefundOrder", &RefuseNamingRoute};
constexpr Route kSplit{"OrderHandler::SplitBill", &RefuseNamingRoute};
constexpr Route kPay{"OrderHandler::CreatePayment", &RefuseNamingRoute};
constexpr Route kRefundPayment{"OrderHandler::RefundPayment", &RefuseNamingRoute};

constexpr const char* kServiceFailed = "service call failed";

// A path id that does not parse: "invalid_id" with the parser's reason.
constexpr PathIDRefusal kInvalidID{.code = util::kCodeOrderInvalidID, .log_what = "invalid id"};

// The reply form of a service value: its transformer's contract shape.
template <class F>
auto in_wire_shape(F convert) {
    // The returned lambda keeps its own copy of the converter and takes any model type; the type
    // the converter returns then picks the ToJson overload. One helper thus serves single orders,
    // lists and payments.
    return [convert](const auto& v) { return ToJson(convert(v)); };
}

// The body in the route's shape, or an "invalid_request" refusal with the decoder's text.
template <class Req>
std::optional<Req> body_of(web::Context& c, const Route& route) {
    // Req is spelled out at the call, as no argument names it, and must offer a FromJson that
    // BindBodyWith can call. The nullopt gives no fixed cause text.
    return BindBodyWith<Req>(c, route, &Req::FromJson, std::nullopt, util::kCodeInvalidRequest);
}

// True means the check failed and has been answered, so the caller must return at once. It adds
// the code and text shared by the order routes to Refused.
bool refused(web::Context& c, const Route& route, const Status& check) {
    return Refused(c, route, check, util::kCodeOrderValidationFailed, "request validation failed");
}

}  // namespace

void OrderHandler::ListOrders(web::Context& c) {
    auto query = contract::ListOrdersQuery::FromQuery(c);
    if (!query) {
        // query holds either a value or an error, so query.error() may be read only inside this
        // branch.
        return Refuse(c, kList, util::kCodeOrderInvalidQuery, query.error().text(), query.error(),
                      "invalid query parameters");
    }
    // Converted first because the validator is given the model here, while VoidOrder, SplitBill
    // and the payment routes hand it the body.
    auto req = transformer::ListOrdersQueryToModel(*query);
    if (refused(c, kList, orderValidator_->Validate(req))) return;
    ReplyResultWith(c, kList, orderService_->ListOrders(c.app_context(), req),
                    in_wire_shape(transformer::ListOrdersModelToContract), kServiceFailed,
                    FailNamingRoute(kList, util::kCodeInternalError));
}

void OrderHandler::GetOrderByID(web::Context& c) {
    auto id = ReadPathID(c, kGet, kInvalidID);
    if (!id) return;
    ReplyResultWith(c, kGet, orderService_->GetOrderByID(c.app_context(), *id),
                    in_wire_shape(transformer::OrderModelToContract), kServiceFailed,
                    FailNamingRoute(kGet, util::kCodeInternalError));
}

void OrderHandler::CreateOrder(web::Context& c) {
    auto body = body_of<contract::CreateOrderRequest>(c, kCreate);
    if (!body) return;
    // Must run before the conversion below, which reads body; whatever the decoder left in user_id
    // is replaced by the user in the context.
    body->user_id = appcontext::FromGinContext(c).UserID;
    ReplyResultWith(c, kCreate,
                    orderService_->CreateOrder(c.app_context(), transformer::CreateOrderRequestToModel(*body)),
                    in_wire_shape(transformer::OrderModelToContract), kServiceFailed,
                    FailNamingRoute(kCreate, util::kCodeInternalError));
}

void OrderHandler::AddToOrder(web::Context& c) {
    auto id = ReadPathID(c, kAdd, kInvalidID);
    if (!id) return;
    auto body = body_of<contract::AddToOrderRequest>(c, kAdd);
    if (!body) return;
    ReplyResultWith(c, kAdd,
                    orderService_->AddToOrder(c.app_context(), *id, transformer::AddToOrderRequestToModel(*body)),
                    in_wire_shape(transformer::AddToOrderModelToContract), kServiceFailed,
                    FailNamingRoute(kAdd, util::kCodeInternalError));
}

void OrderHandler::UpdateOrder(web::Context& c) {
    auto id = ReadPathID(c, kUpdate, kInvalidID);
    if (!id) return;
    auto body = body_of<contract::UpdateOrderRequest>(c, kUpdate);
    if (!body) return;
    ReplyResultWith(c, kUpdate,
                    orderService_->UpdateOrder(c.app_context(), *id, transformer::UpdateOrderRequestToModel(*body)),
                    in_wire_shape(transformer::OrderModelToContract), kServiceFailed,
                    FailNamingRoute(kUpdate, util::kCodeInternalError));
}

void OrderHandler::SetOrderCustomer(web::Context& c) {
    // Differs from kInvalidID by one field: a fixed cause takes the place of the parser's reason.
    auto id = ReadPathID(c, kCustomer,
                         {.code = util::kCodeOrderInvalidID, .cause = "Invalid order ID", .log_what = "invalid id"});
    if (!id) return;
    auto body = body_of<contract::SetOrderCustomerRequest>(c, kCustomer);
    if (!body) return;
    // The braces build the service's request from the customer id alone, so no transformer is
    // involved on the way in.
    ReplyResultWith(c, kCustomer,
                    orderService_->SetOrderCustomer(c.app_context(), *id, {body->customer_id}),
                    in_wire_shape(transformer::SetOrderCustomerModelToContract), kServiceFailed,
                    FailNamingRoute(kCustomer, util::kCodeInternalError));
}

void OrderHandler::VoidOrder(web::Context& c) {
    auto body = body_of<contract::VoidOrderRequest>(c, kVoid);
    // An empty body must stop the test before *body is read for validation.
    if (!body || refused(c, kVoid, orderValidator_->Validate(*body))) return;
    // Voiding returns no order, only a status, so the success reply is a message.
    ReplyStatus(c, kVoid,
                orderService_->VoidOrder(c.app_context(), transformer::VoidOrderRequestToModel(*body),
                                         appcontext::FromGinContext(c).UserID),
                MessageData("Order voided successfully"), kServiceFailed,
                FailNamingRoute(kVoid, util::kCodeInternalError));
}

void OrderHandler::RefundOrder(web::Context& c) {
    auto id = ReadPathID(c, kRefundOrder, kInvalidID);
    if (!id) return;
    auto body = body_of<contract::RefundOrderRequest>(c, kRefundOrder);
    if (!body) return;
    // Validate and RefundOrder both take this model, so what was checked is exactly what is sent.
    auto req = transformer::RefundOrderRequestToModel(*body);
    if (refused(c, kRefundOrder, orderValidator_->Validate(req))) return;
    // Success carries null as its data, where VoidOrder sends a message.
    ReplyStatus(c, kRefundOrder,
                orderService_->RefundOrder(c.app_context(), *id, req, appcontext::FromGinContext(c).UserID),
                util::Json(nullptr), kServiceFailed, FailNamingRoute(kRefundOrder, util::kCodeInternalError));
}

void OrderHandler::SplitBill(web::Context& c) {
    auto body = body_of<contract::SplitBillRequest>(c, kSplit);
    if (!body || refused(c, kSplit, orderValidator_->Validate(*body))) return;
    // The body is validated in contract form and converted only after it passes.
    ReplyResultWith(c, kSplit, orderService_->SplitBill(c.app_context(), transformer::SplitBillRequestToModel(*body)),
                    in_wire_shape(transformer::SplitBillModelToContract), kServiceFailed,
                    FailNamingRoute(kSplit, util::kCodeInternalError));
}

void OrderHandler::CreatePayment(web::Context& c) {
    auto body = body_of<contract::CreatePaymentRequest>(c, kPay);
    if (!body || refused(c, kPay, orderValidator_->Validate(*body))) return;
    ReplyResultWith(c, kPay,
                    orderService_->CreatePayment(c.app_context(), transformer::CreatePaymentRequestToModel(*body)),
                    in_wire_shape(transformer::PaymentModelToContract), kServiceFailed,
                    FailNamingRoute(kPay, util::kCodeInternalError));
}

void OrderHandler::RefundPayment(web::Context& c) {
    auto id = ReadPathID(c, kRefundPayment, kInvalidID);
    if (!id) return;
    auto body = body_of<contract::RefundPaymentRequest>(c, kRefundPayment);
    if (!body) return;
    // Read once, so the user tested below is the one passed to the service.
    const auto user = appcontext::FromGinContext(c).UserID;
    // Comes before validation: a request with no user and a body the validator would refuse is
    // answered as unauthorized. A bad path id or body shape is still reported ahead of it.
    if (util::is_nil(user)) {
        return Refuse(c, kRefundPayment, util::kCodeOrderUnauthorized, "Invalid User ID in context",
                      Error::unauthorized("Invalid User ID in context"), "no user in context");
    }
    if (refused(c, kRefundPayment, orderValidator_->Validate(*body))) return;
    // Amount and reason go as separate arguments straight from the body, with no model built.
    ReplyStatus(c, kRefundPayment,
                orderService_->RefundPayment(c.app_context(), *id, body->refund_amount, body->reason, user),
                util::Json(nullptr), kServiceFailed, FailNamingRoute(kRefundPayment, util::kCodeInternalError));
}

}  // namespace pos::handler
