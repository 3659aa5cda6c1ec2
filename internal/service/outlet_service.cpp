/*
 * Runs the outlet operations through the processor and turns each result into a util::Response.
 * Create, get and update share one JSON converter, while delete answers with a fixed message. The
 * list differs from the rest: it normalizes the paging before the call and adjusts the page count
 * afterwards.
 */
#include "internal/service/outlet_service.hpp"

#include <algorithm>

#include "internal/mappers/outlet_mapper.hpp"
#include "internal/models/paginated_response.hpp"

namespace pos::service {

namespace {

constexpr const char* kEntity = "outlet_service";

// The one place where a single outlet becomes reply JSON, so a change here shows in create, get
// and update alike.
util::Json outlet_data(const models::OutletResponse& o) { return mappers::OutletResponseToContract(o).to_json(); }

}  // namespace

util::Response OutletServiceImpl::CreateOutlet(const appcontext::Context& ctx, const contract::CreateOutletRequest& req) {
    return util::ServiceEnvelope(outletProcessor_->CreateOutlet(ctx, mappers::CreateOutletRequestToModel(req)), kEntity,
                                 outlet_data);
}

util::Response OutletServiceImpl::DeleteOutlet(const appcontext::Context& ctx, const util::Uuid& id) {
    return util::ServiceEnvelope(outletProcessor_->DeleteOutlet(ctx, id), kEntity,
                                 util::MessageData("Outlet deleted successfully"));
}

util::Response OutletServiceImpl::GetOutletByID(const appcontext::Context& ctx, const util::Uuid& id) {
    return util::ServiceEnvelope(outletProcessor_->GetOutletByID(ctx, id), kEntity, outlet_data);
}

util::Response OutletServiceImpl::ListOutlets(const appcontext::Context& ctx, const contract::ListOutletsRequest& req) {
    // Clamping comes first so that the query and the reply use the same numbers. Reading req.page
    // or req.limit further down could report a page other than the one fetched.
    const auto paging = models::ClampPageRequest(req.page, req.limit);
    return util::ServiceEnvelope(
        outletProcessor_->ListOutletsByOrganization(ctx, paging.page, paging.limit), kEntity,
        [&](const processor::OutletList& list) {
            // Kept in a named variable because total_pages is changed before the reply is
            // serialized: a computed 0 becomes 1, while 3 stays 3.
            contract::ListOutletsResponse reply{contract::MakePagedList(mappers::OutletResponsesToContract(list.outlets),
                                                                        paging.page, paging.limit, list.total)};
            // An organization without outlets still has one (empty) page.
            reply.total_pages = std::max<std::int64_t>(1, reply.total_pages);
            return reply.to_json();
        });
}

util::Response OutletServiceImpl::UpdateOutlet(const appcontext::Context& ctx, const util::Uuid& id,
                                               const contract::UpdateOutletRequest& req) {
    return util::ServiceEnvelope(outletProcessor_->UpdateOutlet(ctx, id, mappers::UpdateOutletRequestToModel(req)),
                                 kEntity, outlet_data);
}

}  // namespace pos::service
