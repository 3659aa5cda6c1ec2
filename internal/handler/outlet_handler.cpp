#include "internal/handler/outlet_handler.hpp"

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/binding.hpp"
#include "internal/handler/request_reply.hpp"
#include "internal/util/shapes.hpp"
#include "internal/util/uuid.hpp"

namespace pos::handler {

namespace {

constexpr const char* kList = "OutletHandler::ListOutlets";
constexpr const char* kGet = "OutletHandler::GetOutlet";
constexpr const char* kUpdate = "OutletHandler::UpdateOutlet";

}  // namespace

void OutletHandler::ListOutlets(web::Context& c) {
    auto info = appcontext::FromGinContext(c);
    contract::ListOutletsRequest req;
    req.organization_id = info.OrganizationID;
    req.page = QueryInt(c, "page", 1);
    req.limit = QueryInt(c, "limit", 10);
    if (auto v = c.query("search"); v && !v->empty()) req.search = *v;
    if (auto v = c.query("business_type"); v && !v->empty()) req.business_type = *v;
    if (auto v = c.query("is_active")) req.is_active = util::parse_bool(*v);

    if (auto bad = outletValidator_->ValidateListOutletsRequest(req)) {
        LogHandlerError(c, Error::invalid(bad->message), "OutletHandler::ListOutlets -> request validation failed");
        return ReplyRequestError(c, bad->code, bad->message, kList);
    }

    auto resp = outletService_->ListOutlets(c.app_context(), req);
    LogEnvelopeError(c, resp, "OutletHandler::ListOutlets -> Failed to list outlets from service");
    util::HandleResponse(c, resp, kList);
}

void OutletHandler::GetOutlet(web::Context& c) {
    auto info = appcontext::FromGinContext(c);
    auto id = util::parse_uuid(c.param("id"));
    if (!id) {
        LogHandlerError(c, Error::invalid("invalid UUID: " + c.param("id")), "OutletHandler::GetOutlet -> Invalid outlet ID");
        return ReplyRequestError(c, "310", "Invalid outlet ID", kGet);
    }

    auto resp = outletService_->GetOutletByID(c.app_context(), info.OrganizationID, *id);
    LogEnvelopeError(c, resp, "OutletHandler::GetOutlet -> Failed to get outlet from service");
    util::HandleResponse(c, resp, kGet);
}

void OutletHandler::UpdateOutlet(web::Context& c) {
    auto info = appcontext::FromGinContext(c);
    auto id = util::parse_uuid(c.param("id"));
    if (!id) {
        LogHandlerError(c, Error::invalid("invalid UUID: " + c.param("id")),
                        "OutletHandler::UpdateOutlet -> Invalid outlet ID");
        return ReplyRequestError(c, "310", "Invalid outlet ID", kUpdate);
    }

    auto body = contract::DecodeBody(c);
    auto req = body ? contract::UpdateOutletRequest::FromJson(*body) : Result<contract::UpdateOutletRequest>(fail(body.error()));
    if (!req) {
        LogHandlerError(c, req.error(), "OutletHandler::UpdateOutlet -> Failed to bind JSON");
        return ReplyRequestError(c, "310", "Invalid request body", kUpdate);
    }
    req->organization_id = info.OrganizationID;

    if (auto bad = outletValidator_->ValidateUpdateOutletRequest(*req)) {
        LogHandlerError(c, Error::invalid(bad->message), "OutletHandler::UpdateOutlet -> request validation failed");
        return ReplyRequestError(c, bad->code, bad->message, kUpdate);
    }

    auto resp = outletService_->UpdateOutlet(c.app_context(), *id, *req);
    LogEnvelopeError(c, resp, "OutletHandler::UpdateOutlet -> Failed to update outlet from service");
    util::HandleResponse(c, resp, kUpdate);
}

}  // namespace pos::handler
