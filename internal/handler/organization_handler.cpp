#include "internal/handler/organization_handler.hpp"

#include "internal/contract/binding.hpp"
#include "internal/handler/request_reply.hpp"
#include "internal/util/shapes.hpp"
#include "internal/util/uuid.hpp"

namespace pos::handler {

namespace {

constexpr const char* kCreate = "OrganizationHandler::CreateOrganization";
constexpr const char* kList = "OrganizationHandler::ListOrganizations";
constexpr const char* kGet = "OrganizationHandler::GetOrganization";
constexpr const char* kUpdate = "OrganizationHandler::UpdateOrganization";
constexpr const char* kDelete = "OrganizationHandler::DeleteOrganization";

// The path id, or nothing after logging and answering "Invalid organization ID".
std::optional<util::Uuid> path_id(web::Context& c, const char* method, const char* log_msg) {
    auto id = util::parse_uuid(c.param("id"));
    if (!id) {
        LogHandlerError(c, Error::invalid("invalid UUID: " + c.param("id")), log_msg);
        ReplyRequestError(c, "310", "Invalid organization ID", method);
    }
    return id;
}

}  // namespace

void OrganizationHandler::CreateOrganization(web::Context& c) {
    auto body = contract::DecodeBody(c);
    auto req = body ? contract::CreateOrganizationRequest::FromJson(*body)
                    : Result<contract::CreateOrganizationRequest>(fail(body.error()));
    if (!req) {
        LogHandlerError(c, req.error(), "OrganizationHandler::CreateOrganization -> request binding failed");
        return ReplyRequestError(c, "303", req.error().text(), kCreate);
    }
    if (auto bad = organizationValidator_->ValidateCreateOrganizationRequest(&*req)) {
        return ReplyRequestError(c, bad->code, bad->message, kCreate);
    }

    auto resp = organizationService_->CreateOrganization(c.app_context(), *req);
    LogEnvelopeError(c, resp, "OrganizationHandler::CreateOrganization -> Failed to create organization from service");
    util::HandleResponse(c, resp, kCreate);
}

void OrganizationHandler::ListOrganizations(web::Context& c) {
    contract::ListOrganizationsRequest req;
    req.page = QueryInt(c, "page", 1);
    req.limit = QueryInt(c, "limit", 10);
    req.search = c.query_or("search", "");
    req.plan_type = c.query_or("plan_type", "");

    if (auto bad = organizationValidator_->ValidateListOrganizationsRequest(req)) {
        LogHandlerError(c, Error::invalid(bad->message), "OrganizationHandler::ListOrganizations -> request validation failed");
        return ReplyRequestError(c, bad->code, bad->message, kList);
    }

    auto resp = organizationService_->ListOrganizations(c.app_context(), req);
    LogEnvelopeError(c, resp, "OrganizationHandler::ListOrganizations -> Failed to list organizations from service");
    util::HandleResponse(c, resp, kList);
}

void OrganizationHandler::GetOrganization(web::Context& c) {
    auto id = path_id(c, kGet, "OrganizationHandler::GetOrganization -> Invalid organization ID");
    if (!id) return;

    auto resp = organizationService_->GetOrganizationByID(c.app_context(), *id);
    LogEnvelopeError(c, resp, "OrganizationHandler::GetOrganization -> Failed to get organization from service");
    util::HandleResponse(c, resp, kGet);
}

void OrganizationHandler::UpdateOrganization(web::Context& c) {
    auto id = path_id(c, kUpdate, "OrganizationHandler::UpdateOrganization -> Invalid organization ID");
    if (!id) return;

    auto body = contract::DecodeBody(c);
    auto req = body ? contract::UpdateOrganizationRequest::FromJson(*body)
                    : Result<contract::UpdateOrganizationRequest>(fail(body.error()));
    if (!req) {
        LogHandlerError(c, req.error(), "OrganizationHandler::UpdateOrganization -> request binding failed");
        return ReplyRequestError(c, "303", "Invalid request body", kUpdate);
    }
    if (auto bad = organizationValidator_->ValidateUpdateOrganizationRequest(&*req)) {
        return ReplyRequestError(c, bad->code, bad->message, kUpdate);
    }

    auto resp = organizationService_->UpdateOrganization(c.app_context(), *id, *req);
    LogEnvelopeError(c, resp, "OrganizationHandler::UpdateOrganization -> Failed to update organization from service");
    util::HandleResponse(c, resp, kUpdate);
}

void OrganizationHandler::DeleteOrganization(web::Context& c) {
    auto id = path_id(c, kDelete, "OrganizationHandler::DeleteOrganization -> Invalid organization ID");
    if (!id) return;

    auto resp = organizationService_->DeleteOrganization(c.app_context(), *id);
    LogEnvelopeError(c, resp, "OrganizationHandler::DeleteOrganization -> Failed to delete organization from service");
    util::HandleResponse(c, resp, kDelete);
}

}  // namespace pos::handler
