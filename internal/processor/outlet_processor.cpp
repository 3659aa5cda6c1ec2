/*
 * Manages the outlets of the organization found in the request context. Operations on a single
 * existing outlet go through loadOwned, which looks it up by outlet and organization together, so
 * one belonging to someone else never reaches the code that changes or returns it. Creating and
 * deleting additionally insist that the context names an organization before they touch the
 * repository. Entities are mapped to response models on the way out.
 */
#include "internal/processor/outlet_processor.hpp"

#include "internal/mappers/outlet_mapper.hpp"
#include "internal/util/shapes.hpp"

namespace pos::processor {

namespace {

// The caller's organization, or the failure of a context that carries none.
Result<util::Uuid> callerOrganization(const appcontext::Context& ctx) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    // A nil id means the context carries no organization. Stopping here keeps an outlet from being
    // created under a nil owner.
    if (util::is_nil(organization_id)) return fail(Error::unauthorized("organization ID not found in context"));
    return organization_id;
}

}  // namespace

Result<entities::Outlet> OutletProcessorImpl::loadOwned(const appcontext::Context& ctx,
                                                        const util::Uuid& organization_id,
                                                        const util::Uuid& id) const {
    // The ownership test is part of the query itself, not a comparison afterwards, so a foreign
    // outlet and a missing one take the same path and give the same message.
    auto outlet = outletRepo_->GetByID(ctx, id, organization_id);
    if (!outlet) return fail(outlet.error().wrap("outlet not found"));
    return outlet;
}

Result<models::OutletResponse> OutletProcessorImpl::CreateOutlet(const appcontext::Context& ctx,
                                                                 const models::CreateOutletRequest& req) {
    auto org = callerOrganization(ctx);
    if (!org) return fail(org.error());
    entities::Outlet outlet;
    // Taken from the context and never from the request, so a caller cannot place an outlet in
    // another organization.
    outlet.organization_id = *org;
    outlet.name = req.name;
    outlet.address = req.address;
    outlet.currency = req.currency;
    outlet.tax_rate = req.tax_rate;
    // New outlets start active. Switching one off is done later through UpdateOutlet.
    outlet.is_active = true;
    if (auto st = outletRepo_->Create(ctx, outlet); !st) return fail(st.error().wrap("failed to create outlet"));
    return mappers::OutletEntityToResponse(outlet);
}

Status OutletProcessorImpl::DeleteOutlet(const appcontext::Context& ctx, const util::Uuid& id) {
    auto org = callerOrganization(ctx);
    if (!org) return fail(org.error());
    // Only the outcome of this lookup matters, as it separates "outlet not found" from a failing
    // delete.
    auto outlet = loadOwned(ctx, *org, id);
    if (!outlet) return fail(outlet.error());
    // The organization is passed again, so the delete is bound to the same owner as the check
    // before it.
    if (auto st = outletRepo_->Delete(ctx, id, *org); !st) return fail(st.error().wrap("failed to delete outlet"));
    return ok();
}

Result<models::OutletResponse> OutletProcessorImpl::GetOutletByID(const appcontext::Context& ctx,
                                                                  const util::Uuid& id) {
    // The organization id goes directly into the lookup, without the separate test that creating
    // and deleting make.
    auto outlet = loadOwned(ctx, appcontext::CallerOrganizationID(ctx), id);
    if (!outlet) return fail(outlet.error());
    return mappers::OutletEntityToResponse(*outlet);
}

Result<OutletList> OutletProcessorImpl::ListOutletsByOrganization(const appcontext::Context& ctx, std::int64_t page,
                                                                  std::int64_t limit) {
    auto rows = outletRepo_->GetByOrganizationIDWithPagination(ctx, appcontext::CallerOrganizationID(ctx), limit,
                                                               util::page_offset(page, limit));
    if (!rows) return fail(rows.error().wrap("failed to get outlets"));
    OutletList out;
    // The count reported by the repository, which may be larger than the page of outlets copied
    // below.
    out.total = rows->total;
    out.outlets.reserve(rows->rows.size());
    for (const auto& o : rows->rows) out.outlets.push_back(mappers::OutletEntityToResponse(o));
    return out;
}

Result<models::OutletResponse> OutletProcessorImpl::UpdateOutlet(const appcontext::Context& ctx, const util::Uuid& id,
                                                                 const models::UpdateOutletRequest& req) {
    auto outlet = loadOwned(ctx, appcontext::CallerOrganizationID(ctx), id);
    if (!outlet) return fail(outlet.error());
    // These tests ask whether a field was sent, not whether its value is true or non-zero. A
    // request with tax_rate 0 and is_active false therefore stores 0 and false, while a request
    // without them leaves both as loaded.
    if (req.name) outlet->name = *req.name;
    if (req.address) outlet->address = *req.address;
    if (req.tax_rate) outlet->tax_rate = *req.tax_rate;
    if (req.is_active) outlet->is_active = *req.is_active;
    // Writes the whole entity, so the fields not named above go back exactly as loadOwned returned
    // them.
    if (auto st = outletRepo_->Update(ctx, *outlet); !st) return fail(st.error().wrap("failed to update outlet"));
    return mappers::OutletEntityToResponse(*outlet);
}

}  // namespace pos::processor
