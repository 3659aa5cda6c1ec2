/*
 * Turns organization requests into models, hands them to the processor and wraps each outcome in a
 * util::Response through util::ServiceEnvelope. Each method gives that helper the processor's
 * result, the entity name and what to answer on success: a converter to JSON or a fixed message.
 * Create and update map the request to a model first, while the list passes its paging and filter
 * fields one by one.
 */
#include "internal/service/organization_service.hpp"

#include "internal/mappers/organization_mapper.hpp"

namespace pos::service {

namespace {

constexpr const char* kEntity = "organization_service";

// Shared by get and update, so both render an organization the same way. Create needs its own
// converter because its processor call yields a CreateOrganizationResponse.
util::Json organization_data(const models::OrganizationResponse& o) {
    return mappers::OrganizationResponseToContract(o).to_json();
}

}  // namespace

util::Response OrganizationServiceImpl::CreateOrganization(const appcontext::Context& ctx,
                                                           const contract::CreateOrganizationRequest& req) {
    return util::ServiceEnvelope(organizationProcessor_->CreateOrganization(ctx, mappers::CreateOrganizationRequestToModel(req)),
                                 kEntity, [](const models::CreateOrganizationResponse& created) {
                                     return mappers::CreateOrganizationResponseToContract(created).to_json();
                                 });
}

util::Response OrganizationServiceImpl::DeleteOrganization(const appcontext::Context& ctx, const util::Uuid& id) {
    // A successful delete answers with a fixed message, not with the removed organization.
    return util::ServiceEnvelope(organizationProcessor_->DeleteOrganization(ctx, id), kEntity,
                                 util::MessageData("Organization deleted successfully"));
}

util::Response OrganizationServiceImpl::GetOrganizationByID(const appcontext::Context& ctx, const util::Uuid& id) {
    return util::ServiceEnvelope(organizationProcessor_->GetOrganizationByID(ctx, id), kEntity, organization_data);
}

util::Response OrganizationServiceImpl::ListOrganizations(const appcontext::Context& ctx,
                                                          const contract::ListOrganizationsRequest& req) {
    // Page and limit go to the processor as received; this method does not clamp them.
    return util::ServiceEnvelope(
        organizationProcessor_->ListOrganizations(ctx, req.page, req.limit, req.search, req.plan_type), kEntity,
        [&](const processor::OrganizationList& list) {
            // Rows and total come from the processor, page and limit from the request. The lambda
            // holds req by reference, so it has to run before this method returns.
            return contract::ListOrganizationsResponse{
                contract::MakePagedList(mappers::OrganizationResponsesToContract(list.organizations), req.page,
                                        req.limit, list.total)}
                .to_json();
        });
}

util::Response OrganizationServiceImpl::UpdateOrganization(const appcontext::Context& ctx, const util::Uuid& id,
                                                           const contract::UpdateOrganizationRequest& req) {
    return util::ServiceEnvelope(organizationProcessor_->UpdateOrganization(ctx, id, mappers::UpdateOrganizationRequestToModel(req)),
                                 kEntity, organization_data);
}

}  // namespace pos::service
