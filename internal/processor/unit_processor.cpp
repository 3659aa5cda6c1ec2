#include "internal/processor/unit_processor.hpp"

#include "internal/mappers/unit_mapper.hpp"

namespace pos::processor {

Result<models::UnitResponse> UnitProcessorImpl::CreateUnit(const appcontext::Context& ctx,
                                                           const models::CreateUnitRequest& req) {
    entities::Unit unit;
    unit.id = util::new_uuid();
    unit.organization_id = req.organization_id;
    unit.outlet_id = req.outlet_id;
    unit.name = req.name;
    unit.abbreviation = req.abbreviation;
    unit.is_active = req.is_active;
    if (auto st = unitRepo_->Create(ctx, unit); !st) return fail(st.error());
    return mappers::MapUnitEntityToModel(unit);
}

Status UnitProcessorImpl::DeleteUnit(const appcontext::Context& ctx, const util::Uuid& id) {
    const auto info = appcontext::FromGinContext(ctx);
    return unitRepo_->Delete(ctx, id, info.OrganizationID);
}

Result<models::UnitResponse> UnitProcessorImpl::GetUnitByID(const appcontext::Context& ctx, const util::Uuid& id) {
    const auto info = appcontext::FromGinContext(ctx);
    auto unit = unitRepo_->GetByID(ctx, id, info.OrganizationID);
    if (!unit) return fail(unit.error());
    return mappers::MapUnitEntityToModel(*unit);
}

Result<models::PaginatedResponse<models::UnitResponse>> UnitProcessorImpl::ListUnits(
    const appcontext::Context& ctx, const util::Uuid& organization_id, const std::optional<util::Uuid>& outlet_id,
    std::int64_t page, std::int64_t limit, const std::string& search) {
    const auto paging = models::ClampPageRequest(page, limit);
    auto rows = unitRepo_->GetAll(ctx, organization_id, outlet_id, paging.page, paging.limit, search);
    if (!rows) return fail(rows.error());
    models::PaginatedResponse<models::UnitResponse> out;
    out.data = mappers::MapUnitEntitiesToModels(rows->rows);
    out.pagination = models::MakePagination(paging.page, paging.limit, rows->total);
    return out;
}

Result<models::UnitResponse> UnitProcessorImpl::UpdateUnit(const appcontext::Context& ctx, const util::Uuid& id,
                                                           const models::UpdateUnitRequest& req) {
    const auto info = appcontext::FromGinContext(ctx);
    auto unit = unitRepo_->GetByID(ctx, id, info.OrganizationID);
    if (!unit) return fail(unit.error());
    // Every field is replaced, also by an empty or false value.
    unit->outlet_id = req.outlet_id;
    unit->name = req.name;
    unit->abbreviation = req.abbreviation;
    unit->is_active = req.is_active;
    if (auto st = unitRepo_->Update(ctx, *unit); !st) return fail(st.error());
    return mappers::MapUnitEntityToModel(*unit);
}

}  // namespace pos::processor
