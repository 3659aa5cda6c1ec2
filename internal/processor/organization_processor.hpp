/*
 * Declares the operations for signing up, reading, listing, changing and deleting organizations,
 * as an interface and one implementation built on three repositories and a transaction manager.
 * Sign-up is the operation that touches all of them, while the others need only the organization
 * repository. No operation takes a caller's organization to narrow its reach, so deciding who may
 * call them belongs to the code in front of this class.
 */
#pragma once
// The rules of sign-up and of the organization administration routes (which
// reach every organization: they are platform administration).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/tx_manager.hpp"
#include "internal/models/organization_model.hpp"
#include "internal/repository/organization_repository.hpp"
#include "internal/repository/outlet_repository.hpp"
#include "internal/repository/user_repository.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::processor {

// One page of results together with the overall count, which a caller needs to work out how many
// pages there are.
struct OrganizationList {
    std::vector<models::OrganizationResponse> organizations;
    // Counts what the repository reports for the filters, not the entries in the vector above. A
    // page of 10 out of 25 matches holds 10 organizations and a total of 25.
    std::int64_t total = 0;
};

// Callers depend on this interface alone, so they need no knowledge of the repositories behind it.
class OrganizationProcessor {
public:
    virtual ~OrganizationProcessor() = default;
    // Creates the organization, its administrator and its first outlet as one
    // unit: either all three rows are stored or none.
    virtual Result<models::CreateOrganizationResponse> CreateOrganization(
        const appcontext::Context& ctx, const models::CreateOrganizationRequest& req) = 0;
    // Removes the organization row only.
    virtual Status DeleteOrganization(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // An id that cannot be loaded gives an error prefixed with "organization not found", whatever
    // the reason the repository had.
    virtual Result<models::OrganizationResponse> GetOrganizationByID(const appcontext::Context& ctx,
                                                                     const util::Uuid& id) = 0;
    // search: an exact match of the whole name; both filters apply only when not empty.
    virtual Result<OrganizationList> ListOrganizations(const appcontext::Context& ctx, std::int64_t page,
                                                       std::int64_t limit, const std::string& search,
                                                       const std::string& plan_type) = 0;
    // A partial update: fields missing from the request keep their stored values. An email held by
    // another organization is refused as a conflict before anything is written.
    virtual Result<models::OrganizationResponse> UpdateOrganization(const appcontext::Context& ctx,
                                                                    const util::Uuid& id,
                                                                    const models::UpdateOrganizationRequest& req) = 0;
};

class OrganizationProcessorImpl : public OrganizationProcessor {
public:
    // The pointers are taken by value and moved into the members, so each handover costs no extra
    // reference count. All four must be non-null, because the methods call through them directly.
    OrganizationProcessorImpl(std::shared_ptr<repository::OrganizationRepository> organizationRepo,
                              std::shared_ptr<repository::OutletRepository> outletRepo,
                              std::shared_ptr<repository::UserRepository> userRepo,
                              std::shared_ptr<db::TxManager> txManager)
        : organizationRepo_(std::move(organizationRepo)),
          outletRepo_(std::move(outletRepo)),
          userRepo_(std::move(userRepo)),
          txManager_(std::move(txManager)) {}

    Result<models::CreateOrganizationResponse> CreateOrganization(
        const appcontext::Context& ctx, const models::CreateOrganizationRequest& req) override;
    Status DeleteOrganization(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<models::OrganizationResponse> GetOrganizationByID(const appcontext::Context& ctx,
                                                             const util::Uuid& id) override;
    Result<OrganizationList> ListOrganizations(const appcontext::Context& ctx, std::int64_t page, std::int64_t limit,
                                               const std::string& search, const std::string& plan_type) override;
    Result<models::OrganizationResponse> UpdateOrganization(const appcontext::Context& ctx, const util::Uuid& id,
                                                            const models::UpdateOrganizationRequest& req) override;

private:
    std::shared_ptr<repository::OrganizationRepository> organizationRepo_;
    std::shared_ptr<repository::OutletRepository> outletRepo_;
    std::shared_ptr<repository::UserRepository> userRepo_;
    // Used by sign-up alone, the one operation here that writes more than one row.
    std::shared_ptr<db::TxManager> txManager_;
};

}  // namespace pos::processor
