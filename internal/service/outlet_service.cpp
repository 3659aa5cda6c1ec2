#include "internal/service/outlet_service.hpp"

#include <algorithm>

#include "internal/mappers/outlet_mapper.hpp"
#include "internal/util/shapes.hpp"

namespace pos::service {

namespace {

util::Response failed(const Error& err) {
    return util::BuildErrorResponse({util::NewResponseError("900", "outlet_service", err.text())});
}

}  // namespace

util::Response OutletServiceImpl::CreateOutlet(const appcontext::Context& ctx, const contract::CreateOutletRequest& req) {
    auto outlet = outletProcessor_->CreateOutlet(ctx, mappers::CreateOutletRequestToModel(req));
    if (!outlet) return failed(outlet.error());
    return util::BuildSuccessResponse(mappers::OutletResponseToContract(*outlet).to_json());
}

util::Response OutletServiceImpl::DeleteOutlet(const appcontext::Context& ctx, const util::Uuid& id) {
    if (auto st = outletProcessor_->DeleteOutlet(ctx, id); !st) return failed(st.error());
    util::Json data = util::Json::object();
    data["message"] = "Outlet deleted successfully";
    return util::BuildSuccessResponse(std::move(data));
}

util::Response OutletServiceImpl::GetOutletByID(const appcontext::Context& ctx, const util::Uuid& organization_id,
                                                const util::Uuid& id) {
    auto outlet = outletProcessor_->GetOutletByID(ctx, organization_id, id);
    if (!outlet) return failed(outlet.error());
    return util::BuildSuccessResponse(mappers::OutletResponseToContract(*outlet).to_json());
}

util::Response OutletServiceImpl::ListOutlets(const appcontext::Context& ctx, const contract::ListOutletsRequest& req) {
    std::int64_t page = req.page <= 0 ? 1 : req.page;
    std::int64_t limit = req.limit <= 0 ? 10 : (req.limit > 100 ? 100 : req.limit);
    auto list = outletProcessor_->ListOutletsByOrganization(ctx, req.organization_id, page, limit);
    if (!list) return failed(list.error());
    contract::ListOutletsResponse reply;
    reply.outlets = mappers::OutletResponsesToContract(list->outlets);
    reply.total_count = list->total;
    reply.page = page;
    reply.limit = limit;
    // An organization without outlets still has one (empty) page.
    reply.total_pages = std::max<std::int64_t>(1, util::total_pages(list->total, limit));
    return util::BuildSuccessResponse(reply.to_json());
}

util::Response OutletServiceImpl::UpdateOutlet(const appcontext::Context& ctx, const util::Uuid& id,
                                               const contract::UpdateOutletRequest& req) {
    auto outlet = outletProcessor_->UpdateOutlet(ctx, id, mappers::UpdateOutletRequestToModel(req));
    if (!outlet) return failed(outlet.error());
    return util::BuildSuccessResponse(mappers::OutletResponseToContract(*outlet).to_json());
}

}  // namespace pos::service
