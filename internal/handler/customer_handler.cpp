/*
 * Serves the customer requests by passing each one through up to four stages: path id, JSON body
 * or query, validator, service. Every stage that refuses has already written the response, so a
 * handler must return at once or it would answer twice. The service call receives the request's
 * app context, and its result goes to a reply helper together with kCustomerFailure. The handlers
 * keep no state of their own between requests.
 */
#include "internal/handler/customer_handler.hpp"

#include "internal/appcontext/appcontext.hpp"
#include "internal/handler/handler_helpers.hpp"
#include "internal/util/shapes.hpp"

namespace pos::handler {

namespace {

constexpr Route kCreate{"CustomerHandler::CreateCustomer"};
constexpr Route kList{"CustomerHandler::ListCustomers"};
constexpr Route kGet{"CustomerHandler::GetCustomer"};
constexpr Route kUpdate{"CustomerHandler::UpdateCustomer"};
constexpr Route kDelete{"CustomerHandler::DeleteCustomer"};
constexpr Route kSetDefault{"CustomerHandler::SetDefaultCustomer"};
constexpr Route kGetDefault{"CustomerHandler::GetDefaultCustomer"};

constexpr const char* kInvalidID = "Invalid customer ID";
constexpr const char* kRefusedLog = "request validation failed";
// Every failure of the customer rules answers "900", whatever its kind.
constexpr OnError kCustomerFailure{.code = util::kCodeInternal, .entity = "customer_service"};

}  // namespace

void CustomerHandler::CreateCustomer(web::Context& c) {
    auto req = BindBody<contract::CreateCustomerRequest>(c, kCreate);
    // The order matters: a body that did not bind leaves req empty, and the short circuit keeps
    // the validator from dereferencing it.
    if (!req || Refused(c, kCreate, customerValidator_->ValidateCreateCustomerRequest(*req), kRefusedLog)) return;
    auto created = customerService_->CreateCustomer(c.app_context(), *req);
    // A failed create skips this line and is logged by ReplyResult instead, so each outcome gets
    // its own entry.
    if (created) LogHandlerInfo(c, LogStep(kCreate, "Successfully created customer = " + created->ToLogText()));
    ReplyResult(c, kCreate, created, "Failed to create customer from service", kCustomerFailure);
}

void CustomerHandler::ListCustomers(web::Context& c) {
    contract::ListCustomersRequest req;
    // Paging is lenient, so the validator sees the default instead of unreadable text: page=abc
    // arrives as 1. A number such as -3 parses and reaches the validator unchanged.
    const auto paging = ReadPaging(c);
    req.page = paging.page;
    req.limit = paging.limit;
    // An absent parameter and an empty one both become "", so the validator and the service cannot
    // tell them apart.
    req.search = QueryText(c, "search").value_or("");
    req.sort_by = QueryText(c, "sort_by").value_or("");
    req.sort_order = QueryText(c, "sort_order").value_or("");
    // An absent or empty flag leaves the request field at its initial value.
    if (auto v = QueryText(c, "is_active")) req.is_active = util::parse_bool(*v);
    if (auto v = QueryText(c, "is_default")) req.is_default = util::parse_bool(*v);
    if (Refused(c, kList, customerValidator_->ValidateListCustomersRequest(req), kRefusedLog)) return;
    // The items sit under a second "data" key inside the envelope's own "data", next to the
    // totals.
    ReplyPage(c, kList, customerService_->ListCustomers(c.app_context(), req), "data",
              "Failed to list customers from service", kCustomerFailure);
}

void CustomerHandler::GetCustomer(web::Context& c) {
    auto id = ReadPathID(c, kGet, kInvalidID);
    if (!id) return;
    ReplyResult(c, kGet, customerService_->GetCustomer(c.app_context(), *id),
                "Failed to get customer from service", kCustomerFailure);
}

void CustomerHandler::UpdateCustomer(web::Context& c) {
    // The id is read first, so a malformed id is answered without decoding the body.
    auto id = ReadPathID(c, kUpdate, kInvalidID);
    if (!id) return;
    auto req = BindBody<contract::UpdateCustomerRequest>(c, kUpdate);
    if (!req || Refused(c, kUpdate, customerValidator_->ValidateUpdateCustomerRequest(*req), kRefusedLog)) return;
    ReplyResult(c, kUpdate, customerService_->UpdateCustomer(c.app_context(), *id, *req),
                "Failed to update customer from service", kCustomerFailure);
}

void CustomerHandler::DeleteCustomer(web::Context& c) {
    auto id = ReadPathID(c, kDelete, kInvalidID);
    if (!id) return;
    ReplyStatus(c, kDelete, customerService_->DeleteCustomer(c.app_context(), *id),
                MessageData("Customer deleted successfully"), "Failed to delete customer from service",
                kCustomerFailure);
}

void CustomerHandler::SetDefaultCustomer(web::Context& c) {
    auto req = BindBody<contract::SetDefaultCustomerRequest>(c, kSetDefault);
    if (!req || Refused(c, kSetDefault, customerValidator_->ValidateSetDefaultCustomerRequest(*req), kRefusedLog)) {
        return;
    }
    // The customer to mark comes from the body, not from a path id, so req must have bound and
    // passed its check before this point.
    ReplyResult(c, kSetDefault,
                customerService_->SetDefaultCustomer(c.app_context(), req->customer_id),
                "Failed to set default customer from service", kCustomerFailure);
}

void CustomerHandler::GetDefaultCustomer(web::Context& c) {
    ReplyResult(c, kGetDefault, customerService_->GetDefaultCustomer(c.app_context()),
                "Failed to get default customer from service", kCustomerFailure);
}

}  // namespace pos::handler
