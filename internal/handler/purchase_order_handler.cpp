/*
 * Serves the purchase order routes: inputs are read from the path, body or query, request structs
 * pass through purchaseOrderValidator_, and one call of purchaseOrderService_ produces the reply.
 * An input that fails ends the handler before the service is called, so a refused request changes
 * nothing. Service errors go through kServiceFailure, which sets the entity but leaves the code to
 * the error. The two plain list routes share reply_list, and the two routes with a status in their
 * path share path_status.
 */
#include "internal/handler/purchase_order_handler.hpp"

#include <optional>
#include <string>

#include "internal/appcontext/appcontext.hpp"
#include "internal/handler/handler_helpers.hpp"
#include "internal/util/calendar_date.hpp"

namespace pos::handler {

namespace {

// One Route per handler. The helpers receive it to know which operation they answer for, so a new
// handler needs its own constant rather than a borrowed one.
constexpr Route kCreate{"PurchaseOrderHandler::CreatePurchaseOrder"};
constexpr Route kList{"PurchaseOrderHandler::ListPurchaseOrders"};
constexpr Route kByStatus{"PurchaseOrderHandler::GetPurchaseOrdersByStatus"};
constexpr Route kOverdue{"PurchaseOrderHandler::GetOverduePurchaseOrders"};
constexpr Route kGet{"PurchaseOrderHandler::GetPurchaseOrder"};
constexpr Route kUpdate{"PurchaseOrderHandler::UpdatePurchaseOrder"};
constexpr Route kUpdateStatus{"PurchaseOrderHandler::UpdatePurchaseOrderStatus"};
constexpr Route kDelete{"PurchaseOrderHandler::DeletePurchaseOrder"};

constexpr const char* kInvalidID = "Invalid purchase order ID";
// The code follows the error's kind: "900" for the rules, "310" for a date.
constexpr OnError kServiceFailure{.entity = "purchase_order_service"};

// The path status, or a refusal when it is empty.
std::optional<std::string> path_status(web::Context& c, const Route& route) {
    // Only emptiness is checked here. Whether the text names a known status is not decided in this
    // function, so the callers hand it to the service as it came.
    auto status = c.param("status");
    if (status.empty()) {
        // The refusal goes through the route's own refuse function, so it takes the same form as
        // other refusals of that route. The reply is written before nullopt is returned, which is
        // why callers just return and must not answer again.
        route.refuse(c, route, {.code = util::kCodeBinding.code, .cause = "Status parameter is required"});
        return std::nullopt;
    }
    // Copied into a string so that the result owns its text and does not depend on what param
    // returned.
    return std::string(status);
}

// Shared end of the handlers whose service call yields a bare vector, which needs
// PurchaseOrdersToJson to become a reply. On an error it answers and returns before r is
// dereferenced.
void reply_list(web::Context& c, const Route& route, const Result<std::vector<contract::PurchaseOrderResponse>>& r,
                std::string_view failure_log) {
    if (!r) return ReplyFailure(c, route, r.error(), failure_log, kServiceFailure);
    ReplyData(c, route, contract::PurchaseOrdersToJson(*r));
}

}  // namespace

void PurchaseOrderHandler::CreatePurchaseOrder(web::Context& c) {
    auto req = BindBody<contract::CreatePurchaseOrderRequest>(c, kCreate);
    // The order of the two tests matters: when req is empty the || stops there, so the validator
    // never dereferences it. Either way the handler ends without calling the service.
    if (!req || Refused(c, kCreate, purchaseOrderValidator_->ValidateCreatePurchaseOrderRequest(*req))) return;
    ReplyResult(c, kCreate,
                purchaseOrderService_->CreatePurchaseOrder(c.app_context(), *req),
                "Failed to create purchase order from service", kServiceFailure);
}

void PurchaseOrderHandler::ListPurchaseOrders(web::Context& c) {
    // A value that does not read is left out, never refused.
    contract::ListPurchaseOrdersRequest req;
    // The request is filled field by field from the query and validated once at the end, so a new
    // filter must be set before the Refused call.
    const auto paging = ReadPaging(c);
    req.page = paging.page;
    req.limit = paging.limit;
    // An absent search or status becomes an empty string, so later code cannot tell a missing
    // parameter from an empty one.
    req.search = QueryText(c, "search").value_or("");
    req.status = QueryText(c, "status").value_or("");
    if (auto v = QueryText(c, "vendor_id")) {
        // vendor_id is assigned only when the text parses. With ?page=2&vendor_id=abc the page is
        // read as given, while vendor_id keeps its initial value and the request goes on to
        // validation.
        if (auto id = util::parse_uuid(*v)) req.vendor_id = *id;
    }
    // The parse result is stored as it is, so a date that does not read leaves the field without a
    // day instead of ending the request.
    if (auto v = QueryText(c, "start_date")) req.start_date = util::ParseCalendarDate(*v);
    if (auto v = QueryText(c, "end_date")) req.end_date = util::ParseCalendarDate(*v);
    if (Refused(c, kList, purchaseOrderValidator_->ValidateListPurchaseOrdersRequest(req))) return;
    ReplyResult(c, kList, purchaseOrderService_->ListPurchaseOrders(c.app_context(), req),
                "Failed to list purchase orders from service", kServiceFailure);
}

void PurchaseOrderHandler::GetPurchaseOrdersByStatus(web::Context& c) {
    // The status comes from the path and there is no request struct, so this route makes no
    // validator call.
    auto status = path_status(c, kByStatus);
    if (!status) return;
    reply_list(c, kByStatus,
               purchaseOrderService_->GetPurchaseOrdersByStatus(c.app_context(), *status),
               "Failed to get purchase orders by status from service");
}

void PurchaseOrderHandler::GetOverduePurchaseOrders(web::Context& c) {
    // Takes no input from the request, so there is nothing to refuse and the only failure is one
    // from the service.
    reply_list(c, kOverdue,
               purchaseOrderService_->GetOverduePurchaseOrders(c.app_context()),
               "Failed to get overdue purchase orders from service");
}

void PurchaseOrderHandler::GetPurchaseOrder(web::Context& c) {
    auto id = ReadPathID(c, kGet, kInvalidID);
    if (!id) return;
    ReplyResult(c, kGet, purchaseOrderService_->GetPurchaseOrderByID(c.app_context(), *id),
                "Failed to get purchase order from service", kServiceFailure);
}

void PurchaseOrderHandler::UpdatePurchaseOrder(web::Context& c) {
    auto id = ReadPathID(c, kUpdate, kInvalidID);
    if (!id) return;
    // The body is read only after the path ID is accepted, so a request with both wrong is
    // answered for the ID alone. The last argument gives this route its own text for a body that
    // cannot be bound.
    auto req = BindBody<contract::UpdatePurchaseOrderRequest>(c, kUpdate, "Invalid request body");
    if (!req || Refused(c, kUpdate, purchaseOrderValidator_->ValidateUpdatePurchaseOrderRequest(*req))) return;
    ReplyResult(c, kUpdate,
                purchaseOrderService_->UpdatePurchaseOrder(c.app_context(), *id, *req),
                "Failed to update purchase order from service", kServiceFailure);
}

void PurchaseOrderHandler::UpdatePurchaseOrderStatus(web::Context& c) {
    auto id = ReadPathID(c, kUpdateStatus, kInvalidID);
    if (!id) return;
    // Both inputs come from the path and no body is read. The ID is checked first, so path_status
    // can write its refusal only if ReadPathID has succeeded, which keeps it to one reply.
    auto status = path_status(c, kUpdateStatus);
    if (!status) return;
    ReplyResult(c, kUpdateStatus,
                purchaseOrderService_->UpdatePurchaseOrderStatus(c.app_context(), *id,
                                                                 *status),
                "Failed to update purchase order status from service", kServiceFailure);
}

void PurchaseOrderHandler::DeletePurchaseOrder(web::Context& c) {
    auto id = ReadPathID(c, kDelete, kInvalidID);
    if (!id) return;
    // Deletion yields a status without a value, so the success body has to be supplied here
    // through MessageData.
    ReplyStatus(c, kDelete,
                purchaseOrderService_->DeletePurchaseOrder(c.app_context(), *id),
                MessageData("Purchase order deleted successfully"), "Failed to delete purchase order from service",
                kServiceFailure);
}

}  // namespace pos::handler
