/*
 * Declares the organization operations as an abstract interface, together with the implementation
 * that forwards them to a processor. Requests arrive in contract types and every reply leaves as a
 * util::Response, so a caller handles neither the model types nor the processor's own results.
 */
#pragma once
// The organization service: maps the request and reply shapes and answers
// every operation as an envelope (failures with code "900", entity
// "organization_service").

#include <memory>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/organization_contract.hpp"
#include "internal/processor/organization_processor.hpp"
#include "internal/util/response.hpp"
#include "internal/util/uuid.hpp"

namespace pos::service {

// Code written against this interface can be given another implementation, such as a stub in a
// test. A new operation has to be added here and in the implementation.
class OrganizationService {
public:
    // Virtual so that deleting an implementation through a pointer to this interface runs the
    // derived destructor.
    virtual ~OrganizationService() = default;
    virtual util::Response CreateOrganization(const appcontext::Context& ctx,
                                              const contract::CreateOrganizationRequest& req) = 0;
    virtual util::Response DeleteOrganization(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual util::Response GetOrganizationByID(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual util::Response ListOrganizations(const appcontext::Context& ctx,
                                             const contract::ListOrganizationsRequest& req) = 0;
    // The id travels apart from the body, so the request type holds just the changes.
    virtual util::Response UpdateOrganization(const appcontext::Context& ctx, const util::Uuid& id,
                                              const contract::UpdateOrganizationRequest& req) = 0;
};

class OrganizationServiceImpl : public OrganizationService {
public:
    explicit OrganizationServiceImpl(std::shared_ptr<processor::OrganizationProcessor> organizationProcessor)
        : organizationProcessor_(std::move(organizationProcessor)) {}

    util::Response CreateOrganization(const appcontext::Context& ctx,
                                      const contract::CreateOrganizationRequest& req) override;
    util::Response DeleteOrganization(const appcontext::Context& ctx, const util::Uuid& id) override;
    util::Response GetOrganizationByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    util::Response ListOrganizations(const appcontext::Context& ctx,
                                     const contract::ListOrganizationsRequest& req) override;
    util::Response UpdateOrganization(const appcontext::Context& ctx, const util::Uuid& id,
                                      const contract::UpdateOrganizationRequest& req) override;

private:
    // Shared ownership keeps the processor alive as long as this service. The methods dereference
    // it unchecked, so the constructor must receive a non-null pointer.
    std::shared_ptr<processor::OrganizationProcessor> organizationProcessor_;
};

}  // namespace pos::service
