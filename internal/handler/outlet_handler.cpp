/*
 * Lists outlets and reads or changes one by id, each through a single service call. Path ids,
 * bodies and validator results are checked first, and a refusal at one of these steps returns
 * before the service is reached.
 */
#include "internal/handler/outlet_handler.hpp"

#include "internal/appcontext/appcontext.hpp"
#include "internal/handler/handler_helpers.hpp"
#include "internal/util/shapes.hpp"

namespace pos::handler {

namespace {

constexpr Route kList{"OutletHandler::ListOutlets"};
constexpr Route kGet{"OutletHandler::GetOutlet"};
constexpr Route kUpdate{"OutletHandler::UpdateOutlet"};

constexpr const char* kInvalidID = "Invalid outlet ID";

}  // namespace

void OutletHandler::ListOutlets(web::Context& c) {
    contract::ListOutletsRequest req;
    const auto paging = ReadPaging(c);
    req.page = paging.page;
    req.limit = paging.limit;
    // An absent search becomes an empty string, while business_type below keeps its optional, so
    // the validator and service can still tell that it was not sent.
    req.search = QueryText(c, "search").value_or("");
    req.business_type = QueryText(c, "business_type");
    // Assigned only when the parameter is present; without it the field keeps the default of the
    // request type.
    if (auto v = c.query("is_active")) req.is_active = util::parse_bool(*v);
    if (Refused(c, kList, outletValidator_->ValidateListOutletsRequest(req), "request validation failed")) return;
    ReplyEnvelope(c, kList, outletService_->ListOutlets(c.app_context(), req), "Failed to list outlets from service");
}

void OutletHandler::GetOutlet(web::Context& c) {
    auto id = ReadPathID(c, kGet, kInvalidID);
    if (!id) return;
    ReplyEnvelope(c, kGet, outletService_->GetOutletByID(c.app_context(), *id),
                  "Failed to get outlet from service");
}

void OutletHandler::UpdateOutlet(web::Context& c) {
    auto id = ReadPathID(c, kUpdate, kInvalidID);
    if (!id) return;
    // This route answers a body that does not bind with "310".
    auto req = BindBody<contract::UpdateOutletRequest>(c, kUpdate, "Invalid request body", util::kCodeInvalid);
    if (!req) return;
    // Validation follows binding because it needs the decoded request, and it precedes the service
    // call so that a refused change is never passed on.
    if (Refused(c, kUpdate, outletValidator_->ValidateUpdateOutletRequest(*req), "request validation failed")) return;
    ReplyEnvelope(c, kUpdate, outletService_->UpdateOutlet(c.app_context(), *id, *req),
                  "Failed to update outlet from service");
}

}  // namespace pos::handler
