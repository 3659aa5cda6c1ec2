/*
 * Serves the creation, listing, reading, changing and deletion of organizations. Input passes
 * through fixed stages: path id, then body or query, then the validator, then one service call
 * whose result ReplyEnvelope writes. A stage that refuses ends the method at once, so the service
 * never sees a request that failed an earlier check.
 */
#include "internal/handler/organization_handler.hpp"

#include "internal/handler/handler_helpers.hpp"

namespace pos::handler {

namespace {

// Only the method name is given; the other members of Route keep their defaults, unlike routes
// that set their own refusal function.
constexpr Route kCreate{"OrganizationHandler::CreateOrganization"};
constexpr Route kList{"OrganizationHandler::ListOrganizations"};
constexpr Route kGet{"OrganizationHandler::GetOrganization"};
constexpr Route kUpdate{"OrganizationHandler::UpdateOrganization"};
constexpr Route kDelete{"OrganizationHandler::DeleteOrganization"};

constexpr const char* kInvalidID = "Invalid organization ID";

}  // namespace

void OrganizationHandler::CreateOrganization(web::Context& c) {
    auto req = BindBody<contract::CreateOrganizationRequest>(c, kCreate);
    // The empty test must come first: || stops there, so &*req is formed only when a body was
    // bound.
    if (!req || Refused(c, kCreate, organizationValidator_->ValidateCreateOrganizationRequest(&*req))) return;
    ReplyEnvelope(c, kCreate, organizationService_->CreateOrganization(c.app_context(), *req),
                  "Failed to create organization from service");
}

// Builds the request from the query alone. ReadPaging returns plain values and refuses nothing
// here, so limits on page and limit are left to the validator.
void OrganizationHandler::ListOrganizations(web::Context& c) {
    contract::ListOrganizationsRequest req;
    const auto paging = ReadPaging(c);
    req.page = paging.page;
    req.limit = paging.limit;
    req.search = c.query_or("search", "");
    req.plan_type = c.query_or("plan_type", "");
    if (Refused(c, kList, organizationValidator_->ValidateListOrganizationsRequest(req), "request validation failed")) {
        return;
    }
    ReplyEnvelope(c, kList, organizationService_->ListOrganizations(c.app_context(), req),
                  "Failed to list organizations from service");
}

void OrganizationHandler::GetOrganization(web::Context& c) {
    auto id = ReadPathID(c, kGet, kInvalidID);
    if (!id) return;
    ReplyEnvelope(c, kGet, organizationService_->GetOrganizationByID(c.app_context(), *id),
                  "Failed to get organization from service");
}

// The id is settled before the body is bound, so a bad id is reported even when the body is bad
// too.
void OrganizationHandler::UpdateOrganization(web::Context& c) {
    auto id = ReadPathID(c, kUpdate, kInvalidID);
    if (!id) return;
    auto req = BindBody<contract::UpdateOrganizationRequest>(c, kUpdate, "Invalid request body");
    if (!req || Refused(c, kUpdate, organizationValidator_->ValidateUpdateOrganizationRequest(&*req))) return;
    ReplyEnvelope(c, kUpdate, organizationService_->UpdateOrganization(c.app_context(), *id, *req),
                  "Failed to update organization from service");
}

// Needs only the id, so there is no validator step.
void OrganizationHandler::DeleteOrganization(web::Context& c) {
    auto id = ReadPathID(c, kDelete, kInvalidID);
    if (!id) return;
    ReplyEnvelope(c, kDelete, organizationService_->DeleteOrganization(c.app_context(), *id),
                  "Failed to delete organization from service");
}

}  // namespace pos::handler
