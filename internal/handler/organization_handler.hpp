#pragma once
// HTTP handlers of sign-up (public) and of the organization administration
// routes (superadmin only).

#include <memory>

#include "internal/service/organization_service.hpp"
#include "internal/validator/organization_validator.hpp"
#include "internal/web/context.hpp"

namespace pos::handler {

class OrganizationHandler {
public:
    OrganizationHandler(std::shared_ptr<service::OrganizationService> organizationService,
                        std::shared_ptr<validator::OrganizationValidator> organizationValidator)
        : organizationService_(std::move(organizationService)),
          organizationValidator_(std::move(organizationValidator)) {}

    void CreateOrganization(web::Context& c);   // POST /organizations (sign-up)
    void ListOrganizations(web::Context& c);    // GET /organizations
    void GetOrganization(web::Context& c);      // GET /organizations/:id
    void UpdateOrganization(web::Context& c);   // PUT /organizations/:id
    void DeleteOrganization(web::Context& c);   // DELETE /organizations/:id

private:
    std::shared_ptr<service::OrganizationService> organizationService_;
    std::shared_ptr<validator::OrganizationValidator> organizationValidator_;
};

}  // namespace pos::handler
