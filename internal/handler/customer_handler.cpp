#include "internal/handler/customer_handler.hpp"

#include <optional>
#include <string>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/binding.hpp"
#include "internal/handler/request_reply.hpp"
#include "internal/logger/logger.hpp"
#include "internal/util/response.hpp"
#include "internal/util/shapes.hpp"

namespace pos::handler {

namespace {

constexpr const char* kCreate = "CustomerHandler::CreateCustomer";
constexpr const char* kList = "CustomerHandler::ListCustomers";
constexpr const char* kGet = "CustomerHandler::GetCustomer";
constexpr const char* kUpdate = "CustomerHandler::UpdateCustomer";
constexpr const char* kDelete = "CustomerHandler::DeleteCustomer";
constexpr const char* kSetDefault = "CustomerHandler::SetDefaultCustomer";
constexpr const char* kGetDefault = "CustomerHandler::GetDefaultCustomer";

std::string step(const char* method, const char* what) { return std::string(method) + " -> " + what; }

std::optional<util::Uuid> customer_id(web::Context& c, const char* method) {
    auto id = util::parse_uuid(c.param("id"));
    if (!id) {
        LogHandlerError(c, Error::invalid(util::uuid_parse_error(c.param("id"))), step(method, "Invalid customer ID"));
        ReplyRequestError(c, "310", "Invalid customer ID", method);
    }
    return id;
}

template <class Shape>
std::optional<Shape> bind(web::Context& c, const char* method) {
    auto body = contract::DecodeBody(c);
    auto req = body ? Shape::FromJson(*body) : Result<Shape>(fail(body.error()));
    if (!req) {
        LogHandlerError(c, req.error(), step(method, "request binding failed"));
        ReplyRequestError(c, "303", req.error().text(), method);
        return std::nullopt;
    }
    return std::move(*req);
}

bool passes(web::Context& c, const std::optional<validator::CheckFailure>& bad, const char* method) {
    if (!bad) return true;
    LogHandlerError(c, Error::invalid(bad->message), step(method, "request validation failed"));
    ReplyRequestError(c, bad->code, bad->message, method);
    return false;
}

// A failure of the rules: logged, and answered "900" with entity "customer_service".
void service_failed(web::Context& c, const Error& err, const char* method, const char* failure_log) {
    LogHandlerError(c, err, step(method, failure_log));
    util::HandleResponse(c, util::BuildErrorResponse({util::NewResponseError("900", "customer_service", err.text())}),
                         method);
}

template <class T>
void reply(web::Context& c, const Result<T>& result, const char* method, const char* failure_log) {
    if (!result) return service_failed(c, result.error(), method, failure_log);
    util::HandleResponse(c, util::BuildSuccessResponse(result->to_json()), method);
}

}  // namespace

void CustomerHandler::CreateCustomer(web::Context& c) {
    const auto info = appcontext::FromGinContext(c);
    auto req = bind<contract::CreateCustomerRequest>(c, kCreate);
    if (!req || !passes(c, customerValidator_->ValidateCreateCustomerRequest(*req), kCreate)) return;
    auto created = customerService_->CreateCustomer(c.app_context(), *req, info.OrganizationID);
    if (!created) return service_failed(c, created.error(), kCreate, "Failed to create customer from service");
    logger::FromContext(c.app_context()).info(step(kCreate, "Successfully created customer = ") + created->ToLogText());
    util::HandleResponse(c, util::BuildSuccessResponse(created->to_json()), kCreate);
}

void CustomerHandler::ListCustomers(web::Context& c) {
    const auto info = appcontext::FromGinContext(c);
    contract::ListCustomersRequest req;
    req.page = QueryInt(c, "page", 1);
    req.limit = QueryInt(c, "limit", 10);
    req.search = c.query_or("search", "");
    req.sort_by = c.query_or("sort_by", "");
    req.sort_order = c.query_or("sort_order", "");
    if (auto v = c.query("is_active")) req.is_active = util::parse_bool(*v);
    if (auto v = c.query("is_default")) req.is_default = util::parse_bool(*v);
    if (!passes(c, customerValidator_->ValidateListCustomersRequest(req), kList)) return;
    reply(c, customerService_->ListCustomers(c.app_context(), req, info.OrganizationID), kList,
          "Failed to list customers from service");
}

void CustomerHandler::GetCustomer(web::Context& c) {
    const auto info = appcontext::FromGinContext(c);
    auto id = customer_id(c, kGet);
    if (!id) return;
    reply(c, customerService_->GetCustomer(c.app_context(), *id, info.OrganizationID), kGet,
          "Failed to get customer from service");
}

void CustomerHandler::UpdateCustomer(web::Context& c) {
    const auto info = appcontext::FromGinContext(c);
    auto id = customer_id(c, kUpdate);
    if (!id) return;
    auto req = bind<contract::UpdateCustomerRequest>(c, kUpdate);
    if (!req || !passes(c, customerValidator_->ValidateUpdateCustomerRequest(*req), kUpdate)) return;
    reply(c, customerService_->UpdateCustomer(c.app_context(), *id, info.OrganizationID, *req), kUpdate,
          "Failed to update customer from service");
}

void CustomerHandler::DeleteCustomer(web::Context& c) {
    const auto info = appcontext::FromGinContext(c);
    auto id = customer_id(c, kDelete);
    if (!id) return;
    if (auto st = customerService_->DeleteCustomer(c.app_context(), *id, info.OrganizationID); !st) {
        return service_failed(c, st.error(), kDelete, "Failed to delete customer from service");
    }
    util::Json data = util::Json::object();
    data["message"] = "Customer deleted successfully";
    util::HandleResponse(c, util::BuildSuccessResponse(std::move(data)), kDelete);
}

void CustomerHandler::SetDefaultCustomer(web::Context& c) {
    const auto info = appcontext::FromGinContext(c);
    auto req = bind<contract::SetDefaultCustomerRequest>(c, kSetDefault);
    if (!req || !passes(c, customerValidator_->ValidateSetDefaultCustomerRequest(*req), kSetDefault)) return;
    reply(c, customerService_->SetDefaultCustomer(c.app_context(), req->customer_id, info.OrganizationID), kSetDefault,
          "Failed to set default customer from service");
}

void CustomerHandler::GetDefaultCustomer(web::Context& c) {
    const auto info = appcontext::FromGinContext(c);
    reply(c, customerService_->GetDefaultCustomer(c.app_context(), info.OrganizationID), kGetDefault,
          "Failed to get default customer from service");
}

}  // namespace pos::handler
