#include "internal/handler/order_handler.hpp"

#include <optional>
#include <string>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/binding.hpp"
#include "internal/contract/order_contract.hpp"
#include "internal/handler/request_reply.hpp"
#include "internal/transformer/order_transformer.hpp"
#include "internal/util/response.hpp"

namespace pos::handler {

namespace {

constexpr const char* kList = "OrderHandler::ListOrders";
constexpr const char* kGet = "OrderHandler::GetOrderByID";
constexpr const char* kCreate = "OrderHandler::CreateOrder";
constexpr const char* kAdd = "OrderHandler::AddToOrder";
constexpr const char* kUpdate = "OrderHandler::UpdateOrder";
constexpr const char* kPay = "OrderHandler::CreatePayment";
constexpr const char* kRefundPayment = "OrderHandler::RefundPayment";

void reply_error(web::Context& c, const char* method, std::string code, std::string cause) {
    util::HandleResponse(c, util::BuildErrorResponse({util::NewResponseError(std::move(code), method, std::move(cause))}),
                         method);
}

// A service failure: logged, then answered as "internal_error" with its text.
void reply_failure(web::Context& c, const char* method, const Error& err) {
    LogHandlerError(c, err, std::string(method) + " -> service call failed");
    reply_error(c, method, "internal_error", err.text());
}

void reply_data(web::Context& c, const char* method, util::Json data) {
    util::HandleResponse(c, util::BuildSuccessResponse(std::move(data)), method);
}

// The path id, or an "invalid_id" answer with the parser's text and no value.
std::optional<util::Uuid> path_id(web::Context& c, const char* method) {
    const auto text = c.param("id");
    auto id = util::parse_uuid(text);
    if (!id) reply_error(c, method, "invalid_id", util::uuid_parse_error(text));
    return id;
}

// The body read into the route's shape, or an "invalid_request" answer and no value.
template <class Req>
std::optional<Req> body_of(web::Context& c, const char* method) {
    auto body = contract::DecodeBody(c);
    auto req = body ? Req::FromJson(*body) : Result<Req>(fail(body.error()));
    if (!req) {
        reply_error(c, method, "invalid_request", req.error().text());
        return std::nullopt;
    }
    return std::move(*req);
}

}  // namespace

void OrderHandler::ListOrders(web::Context& c) {
    auto query = contract::ListOrdersQuery::FromQuery(c);
    if (!query) return reply_error(c, kList, "invalid_query_parameters", query.error().text());
    auto req = transformer::ListOrdersQueryToModel(*query);
    if (auto st = orderValidator_->Validate(req); !st) {
        return reply_error(c, kList, "validation_failed", st.error().text());
    }
    req.organization_id = appcontext::FromGinContext(c).OrganizationID;
    auto list = orderService_->ListOrders(c.app_context(), req);
    if (!list) return reply_failure(c, kList, list.error());
    reply_data(c, kList, transformer::ListOrdersModelToContract(*list).to_json());
}

void OrderHandler::GetOrderByID(web::Context& c) {
    auto id = path_id(c, kGet);
    if (!id) return;
    auto order = orderService_->GetOrderByID(c.app_context(), *id);
    if (!order) return reply_failure(c, kGet, order.error());
    reply_data(c, kGet, transformer::OrderModelToContract(*order).to_json());
}

void OrderHandler::CreateOrder(web::Context& c) {
    auto body = body_of<contract::CreateOrderRequest>(c, kCreate);
    if (!body) return;
    const auto info = appcontext::FromGinContext(c);
    body->user_id = info.UserID;
    auto order = orderService_->CreateOrder(c.app_context(), transformer::CreateOrderRequestToModel(*body),
                                            info.OrganizationID);
    if (!order) return reply_failure(c, kCreate, order.error());
    reply_data(c, kCreate, transformer::OrderModelToContract(*order).to_json());
}

void OrderHandler::AddToOrder(web::Context& c) {
    auto id = path_id(c, kAdd);
    if (!id) return;
    auto body = body_of<contract::AddToOrderRequest>(c, kAdd);
    if (!body) return;
    auto added = orderService_->AddToOrder(c.app_context(), *id, transformer::AddToOrderRequestToModel(*body));
    if (!added) return reply_failure(c, kAdd, added.error());
    reply_data(c, kAdd, transformer::AddToOrderModelToContract(*added).to_json());
}

void OrderHandler::UpdateOrder(web::Context& c) {
    auto id = path_id(c, kUpdate);
    if (!id) return;
    auto body = body_of<contract::UpdateOrderRequest>(c, kUpdate);
    if (!body) return;
    auto order = orderService_->UpdateOrder(c.app_context(), *id, transformer::UpdateOrderRequestToModel(*body));
    if (!order) return reply_failure(c, kUpdate, order.error());
    reply_data(c, kUpdate, transformer::OrderModelToContract(*order).to_json());
}

void OrderHandler::CreatePayment(web::Context& c) {
    auto body = body_of<contract::CreatePaymentRequest>(c, kPay);
    if (!body) return;
    if (auto st = orderValidator_->Validate(*body); !st) {
        return reply_error(c, kPay, "validation_failed", st.error().text());
    }
    auto payment = orderService_->CreatePayment(c.app_context(), transformer::CreatePaymentRequestToModel(*body));
    if (!payment) return reply_failure(c, kPay, payment.error());
    reply_data(c, kPay, transformer::PaymentModelToContract(*payment).to_json());
}

void OrderHandler::RefundPayment(web::Context& c) {
    auto id = path_id(c, kRefundPayment);
    if (!id) return;
    auto body = body_of<contract::RefundPaymentRequest>(c, kRefundPayment);
    if (!body) return;
    const auto user = appcontext::FromGinContext(c).UserID;
    if (util::is_nil(user)) return reply_error(c, kRefundPayment, "unauthorized", "Invalid User ID in context");
    if (auto st = orderValidator_->Validate(*body); !st) {
        return reply_error(c, kRefundPayment, "validation_failed", st.error().text());
    }
    auto st = orderService_->RefundPayment(c.app_context(), *id, body->refund_amount, body->reason, user);
    if (!st) return reply_failure(c, kRefundPayment, st.error());
    reply_data(c, kRefundPayment, util::Json(nullptr));
}

}  // namespace pos::handler
