/*
 * Carries out sign-up and the upkeep of organizations on top of the repositories. Sign-up runs in
 * three stages: refuse addresses already in use, prepare the password hash and the three entities
 * in memory, then write them in one transaction. The order of the writes matters, since the
 * administrator and the outlet both need the id of the organization. The remaining operations work
 * on organization rows alone, and those that name one load it first, so an unknown id is reported
 * before anything is changed.
 */
#include "internal/processor/organization_processor.hpp"

#include "internal/mappers/organization_mapper.hpp"
#include "internal/processor/user_processor.hpp"
#include "internal/util/password.hpp"
#include "internal/util/shapes.hpp"

namespace pos::processor {

Result<models::CreateOrganizationResponse> OrganizationProcessorImpl::CreateOrganization(
    const appcontext::Context& ctx, const models::CreateOrganizationRequest& req) {
    // Duplicate checks: only a lookup that finds a row refuses.
    if (req.organization_email && !req.organization_email->empty()) {
        // The organization email is optional. Without one, or with an empty one, this lookup is
        // skipped, so organizations that have no address do not collide with each other here.
        if (organizationRepo_->GetByEmail(ctx, *req.organization_email)) {
            return fail(Error::conflict("organization with email " + *req.organization_email + " already exists"));
        }
    }
    // The administrator's address is looked up without an organization, so it must be unused
    // across all of them and not just within the new one.
    if (userRepo_->GetByEmail(ctx, req.admin_email)) {
        return fail(EmailTaken(req.admin_email));
    }

    // Hashing writes nothing, so it runs before the transaction opens.
    auto hash = util::HashPassword(req.admin_password);
    if (!hash) return fail(hash.error().wrap("failed to hash password"));

    // The entities are filled completely here except for the organization id, which the
    // transaction adds once it is known.
    entities::Organization org;
    org.name = req.organization_name;
    org.email = req.organization_email;
    org.phone_number = req.organization_phone_number;
    org.plan_type = req.plan_type;

    entities::User admin;
    admin.name = req.admin_name;
    admin.email = req.admin_email;
    admin.password_hash = *hash;
    admin.role = std::string(entities::roles::Admin);
    admin.is_active = true;
    // Starts as an empty object, so no individual permission is recorded and the admin role stands
    // alone.
    admin.permissions = entities::Permissions::object();

    entities::Outlet outlet;
    outlet.name = req.outlet_name;
    outlet.address = req.outlet_address;
    outlet.timezone = req.outlet_timezone;
    outlet.currency = req.outlet_currency;
    outlet.tax_rate = 0;
    outlet.is_active = true;

    // The three rows commit together or not at all.
    auto st = txManager_->WithTransaction(ctx, [&](const appcontext::Context& tx) -> Status {
        // Repository calls in this block must use tx and not ctx. A call given the outer context
        // would not be tied to this transaction. Returning a failure makes the whole unit roll
        // back.
        if (auto s = organizationRepo_->Create(tx, org); !s) return fail(s.error().wrap("failed to create organization"));
        // Read only after the organization has been created, because its id is not set by the code
        // above. The outlet takes the same id further down.
        admin.organization_id = org.id;
        if (auto s = userRepo_->Create(tx, admin); !s) {
            // Another sign-up took the address after the check above: the same refusal.
            if (s.error().is(ErrorKind::Conflict)) {
                return fail(EmailTaken(req.admin_email));
            }
            return fail(s.error().wrap("failed to create admin user"));
        }
        outlet.organization_id = org.id;
        if (auto s = outletRepo_->Create(tx, outlet); !s) {
            return fail(s.error().wrap("failed to create default outlet"));
        }
        return ok();
    });
    // Passed on unchanged, since the callback has already wrapped its errors with the step that
    // failed.
    if (!st) return fail(st.error());

    models::CreateOrganizationResponse out;
    out.organization = mappers::OrganizationEntityToResponse(org);
    // The callback captured these entities by reference, so they now hold the organization id set
    // inside it. Moving them is fine at this point because nothing reads them afterwards.
    out.admin_user = std::move(admin);
    out.default_outlet = std::move(outlet);
    return out;
}

Status OrganizationProcessorImpl::DeleteOrganization(const appcontext::Context& ctx, const util::Uuid& id) {
    // Loading first lets a missing organization be told apart from a delete that fails, as the two
    // get different messages.
    if (auto org = organizationRepo_->GetByID(ctx, id); !org) return fail(org.error().wrap("organization not found"));
    if (auto st = organizationRepo_->Delete(ctx, id); !st) return fail(st.error().wrap("failed to delete organization"));
    return ok();
}

Result<models::OrganizationResponse> OrganizationProcessorImpl::GetOrganizationByID(const appcontext::Context& ctx,
                                                                                    const util::Uuid& id) {
    auto org = organizationRepo_->GetByID(ctx, id);
    if (!org) return fail(org.error().wrap("organization not found"));
    return mappers::OrganizationEntityToResponse(*org);
}

Result<OrganizationList> OrganizationProcessorImpl::ListOrganizations(const appcontext::Context& ctx,
                                                                      std::int64_t page, std::int64_t limit,
                                                                      const std::string& search,
                                                                      const std::string& plan_type) {
    // An empty filter set means no restriction. With both arguments given, both entries are passed
    // to the repository.
    repository::Filters filters;
    if (!plan_type.empty()) filters["plan_type"] = plan_type;
    if (!search.empty()) filters["name"] = search;
    auto rows = organizationRepo_->List(ctx, filters, limit, util::page_offset(page, limit));
    if (!rows) return fail(rows.error().wrap("failed to get organizations"));
    OrganizationList out;
    // The total comes from the repository and not from the size of the page, so it can exceed the
    // number of organizations returned.
    out.total = rows->total;
    out.organizations.reserve(rows->rows.size());
    for (const auto& o : rows->rows) out.organizations.push_back(mappers::OrganizationEntityToResponse(o));
    return out;
}

Result<models::OrganizationResponse> OrganizationProcessorImpl::UpdateOrganization(
    const appcontext::Context& ctx, const util::Uuid& id, const models::UpdateOrganizationRequest& req) {
    auto org = organizationRepo_->GetByID(ctx, id);
    if (!org) return fail(org.error().wrap("organization not found"));

    if (req.email && (!org->email || *org->email != *req.email)) {
        auto other = organizationRepo_->GetByEmail(ctx, *req.email);
        // A match counts as a conflict only if it belongs to a different organization, so finding
        // the organization's own row does not block the update.
        if (other && other->id != org->id) {
            return fail(Error::conflict("organization with email " + *req.email + " already exists"));
        }
    }

    // Only fields present in the request overwrite the loaded row. The full entity is then written
    // back, which keeps the stored value for the rest.
    if (req.name) org->name = *req.name;
    if (req.email) org->email = *req.email;
    if (req.phone_number) org->phone_number = *req.phone_number;
    if (req.plan_type) org->plan_type = *req.plan_type;
    if (auto st = organizationRepo_->Update(ctx, *org); !st) return fail(st.error().wrap("failed to update organization"));
    return mappers::OrganizationEntityToResponse(*org);
}

}  // namespace pos::processor
