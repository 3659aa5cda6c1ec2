/*
 * Carries out the vendor operations by combining calls to the vendor repository with the mappers
 * that turn entities into responses. Each method takes the caller's organization from the context
 * and passes it to the repository, so the request never chooses the organization. Creating and
 * updating look up the name and e-mail address first and write only when no conflict was found.
 * Repository errors are wrapped with a short text saying which step failed, while the conflict
 * errors are built here. No state is kept between calls.
 */
#include "internal/processor/vendor_processor.hpp"

#include <string>

#include "internal/mappers/vendor_mapper.hpp"
#include "internal/util/shapes.hpp"

namespace pos::processor {

namespace {

// Creating and updating share these two builders, so a duplicate gives the same conflict text on
// both paths.
Error name_taken(const std::string& name) {
    return Error::conflict("vendor with name " + name + " already exists in this organization");
}
Error email_taken(const std::string& email) {
    return Error::conflict("vendor with email " + email + " already exists in this organization");
}

}  // namespace

Result<models::VendorResponse> VendorProcessorImpl::CreateVendor(const appcontext::Context& ctx,
                                                                 const models::CreateVendorRequest& req) {
    // Read once, so that the duplicate lookups and the new row use the same organization.
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    // A lookup that fails for any reason counts as no conflict.
    if (!req.name.empty() && vendorRepo_->GetByName(ctx, req.name, organization_id)) {
        return fail(name_taken(req.name));
    }
    // The address is optional. An absent or empty one skips the lookup, so any number of vendors
    // may go without an address.
    if (req.email && !req.email->empty() && vendorRepo_->GetByEmail(ctx, *req.email, organization_id)) {
        return fail(email_taken(*req.email));
    }
    entities::Vendor v;
    v.organization_id = organization_id;
    v.name = req.name;
    v.email = req.email;
    v.phone_number = req.phone_number;
    v.address = req.address;
    v.contact_person = req.contact_person;
    v.tax_number = req.tax_number;
    v.payment_terms = req.payment_terms;
    v.notes = req.notes;
    // An absent flag makes the vendor active; an explicit false is kept, since value_or looks at
    // presence and not at the value.
    v.is_active = req.is_active.value_or(true);
    if (auto st = vendorRepo_->Create(ctx, v); !st) return fail(st.error().wrap("failed to create vendor"));
    return mappers::VendorEntityToResponse(v);
}

Status VendorProcessorImpl::DeleteVendor(const appcontext::Context& ctx, const util::Uuid& id) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    // The lookup comes first so that an unknown id, or one from another organization, ends as
    // "vendor not found" before Delete is called.
    auto v = vendorRepo_->GetByIDAndOrganizationID(ctx, id, organization_id);
    if (!v) return fail(v.error().wrap("vendor not found"));
    if (auto st = vendorRepo_->Delete(ctx, id, organization_id); !st) {
        return fail(st.error().wrap("failed to delete vendor"));
    }
    return ok();
}

Result<std::vector<models::VendorResponse>> VendorProcessorImpl::GetActiveVendors(const appcontext::Context& ctx) {
    auto rows = vendorRepo_->GetActiveVendors(ctx, appcontext::CallerOrganizationID(ctx));
    if (!rows) return fail(rows.error().wrap("failed to get active vendors"));
    return mappers::VendorEntitiesToResponses(*rows);
}

Result<models::VendorResponse> VendorProcessorImpl::GetVendorByID(const appcontext::Context& ctx, const util::Uuid& id) {
    auto v = vendorRepo_->GetByIDAndOrganizationID(ctx, id, appcontext::CallerOrganizationID(ctx));
    if (!v) return fail(v.error().wrap("vendor not found"));
    return mappers::VendorEntityToResponse(*v);
}

Result<VendorPage> VendorProcessorImpl::ListVendors(const appcontext::Context& ctx,
                                                    const models::VendorFilters& filters, std::int64_t page,
                                                    std::int64_t limit) {
    auto rows = vendorRepo_->List(ctx, appcontext::CallerOrganizationID(ctx), filters, page, limit);
    if (!rows) return fail(rows.error().wrap("failed to list vendors"));
    // The page count comes from the total the repository reports with the rows, not from the
    // number of rows on this page.
    return VendorPage{mappers::VendorEntitiesToResponses(rows->rows), util::total_pages(rows->total, limit)};
}

Result<models::VendorResponse> VendorProcessorImpl::UpdateVendor(const appcontext::Context& ctx, const util::Uuid& id,
                                                                 const models::UpdateVendorRequest& req) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    auto found = vendorRepo_->GetByIDAndOrganizationID(ctx, id, organization_id);
    if (!found) return fail(found.error().wrap("vendor not found"));
    // The stored vendor is moved out and becomes the working copy; found must not be read after
    // this.
    auto v = std::move(*found);
    // The lookup runs only for a name that really changes: sending "North" for a vendor already
    // called "North" skips it. A match on the vendor's own id is no conflict.
    if (req.name && !req.name->empty() && *req.name != v.name) {
        if (auto other = vendorRepo_->GetByName(ctx, *req.name, organization_id); other && other->id != v.id) {
            return fail(name_taken(*req.name));
        }
    }
    // The test for a missing stored address comes first, so the comparison never dereferences an
    // empty optional.
    if (req.email && !req.email->empty() && (!v.email || *v.email != *req.email)) {
        if (auto other = vendorRepo_->GetByEmail(ctx, *req.email, organization_id); other && other->id != v.id) {
            return fail(email_taken(*req.email));
        }
    }
    // Fields are copied only after both checks, which compare the request with the stored values.
    // An absent field keeps its stored value.
    if (req.name) v.name = *req.name;
    if (req.email) v.email = req.email;
    if (req.phone_number) v.phone_number = req.phone_number;
    if (req.address) v.address = req.address;
    if (req.contact_person) v.contact_person = req.contact_person;
    if (req.tax_number) v.tax_number = req.tax_number;
    if (req.payment_terms) v.payment_terms = req.payment_terms;
    if (req.notes) v.notes = req.notes;
    // This tests whether the flag was sent, not its value, so a request with false does deactivate
    // the vendor.
    if (req.is_active) v.is_active = *req.is_active;
    if (auto st = vendorRepo_->Update(ctx, v); !st) return fail(st.error().wrap("failed to update vendor"));
    return mappers::VendorEntityToResponse(v);
}

}  // namespace pos::processor
