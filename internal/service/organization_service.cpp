#include "internal/service/organization_service.hpp"

#include "internal/mappers/organization_mapper.hpp"
#include "internal/util/shapes.hpp"

namespace pos::service {

namespace {

util::Response failed(const Error& err) {
    return util::BuildErrorResponse({util::NewResponseError("900", "organization_service", err.text())});
}

}  // namespace

util::Response OrganizationServiceImpl::CreateOrganization(const appcontext::Context& ctx,
                                                           const contract::CreateOrganizationRequest& req) {
    auto created = organizationProcessor_->CreateOrganization(ctx, mappers::CreateOrganizationRequestToModel(req));
    if (!created) return failed(created.error());
    return util::BuildSuccessResponse(mappers::CreateOrganizationResponseToContract(*created).to_json());
}

util::Response OrganizationServiceImpl::DeleteOrganization(const appcontext::Context& ctx, const util::Uuid& id) {
    if (auto st = organizationProcessor_->DeleteOrganization(ctx, id); !st) return failed(st.error());
    util::Json data = util::Json::object();
    data["message"] = "Organization deleted successfully";
    return util::BuildSuccessResponse(std::move(data));
}

util::Response OrganizationServiceImpl::GetOrganizationByID(const appcontext::Context& ctx, const util::Uuid& id) {
    auto org = organizationProcessor_->GetOrganizationByID(ctx, id);
    if (!org) return failed(org.error());
    return util::BuildSuccessResponse(mappers::OrganizationResponseToContract(*org).to_json());
}

util::Response OrganizationServiceImpl::ListOrganizations(const appcontext::Context& ctx,
                                                          const contract::ListOrganizationsRequest& req) {
    auto list = organizationProcessor_->ListOrganizations(ctx, req.page, req.limit, req.search, req.plan_type);
    if (!list) return failed(list.error());
    contract::ListOrganizationsResponse reply;
    reply.organizations = mappers::OrganizationResponsesToContract(list->organizations);
    reply.total_count = list->total;
    reply.page = req.page;
    reply.limit = req.limit;
    reply.total_pages = util::total_pages(list->total, req.limit);
    return util::BuildSuccessResponse(reply.to_json());
}

util::Response OrganizationServiceImpl::UpdateOrganization(const appcontext::Context& ctx, const util::Uuid& id,
                                                           const contract::UpdateOrganizationRequest& req) {
    auto org = organizationProcessor_->UpdateOrganization(ctx, id, mappers::UpdateOrganizationRequestToModel(req));
    if (!org) return failed(org.error());
    return util::BuildSuccessResponse(mappers::OrganizationResponseToContract(*org).to_json());
}

}  // namespace pos::service
