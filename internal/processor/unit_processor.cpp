/*
 * Carries out the unit operations by handing them to the unit store together with the caller's
 * organization and mapping the result to reply models. Creating and updating write an entity and
 * then answer from that same entity, without reading it back. Deleting goes straight to the store.
 */
#include "internal/processor/unit_processor.hpp"

#include "internal/mappers/unit_mapper.hpp"

namespace pos::processor {

Result<models::UnitResponse> UnitProcessorImpl::CreateUnit(const appcontext::Context& ctx,
                                                           const models::CreateUnitRequest& req) {
    entities::Unit unit;
    // The id is made before the write, so the reply can be mapped from this object whatever the
    // store does with its argument.
    unit.id = util::new_uuid();
    unit.organization_id = appcontext::CallerOrganizationID(ctx);
    unit.outlet_id = req.outlet_id;
    unit.name = req.name;
    unit.abbreviation = req.abbreviation;
    unit.is_active = req.is_active;
    if (auto st = unitRepo_->Create(ctx, unit); !st) return fail(st.error());
    return mappers::MapUnitEntityToModel(unit);
}

Status UnitProcessorImpl::DeleteUnit(const appcontext::Context& ctx, const util::Uuid& id) {
    // No read comes first: whether a missing unit is an error is for the store to say.
    return unitRepo_->Delete(ctx, id, appcontext::CallerOrganizationID(ctx));
}

Result<models::UnitResponse> UnitProcessorImpl::GetUnitByID(const appcontext::Context& ctx, const util::Uuid& id) {
    auto unit = unitRepo_->GetByID(ctx, id, appcontext::CallerOrganizationID(ctx));
    if (!unit) return fail(unit.error());
    return mappers::MapUnitEntityToModel(*unit);
}

Result<models::PaginatedResponse<models::UnitResponse>> UnitProcessorImpl::ListUnits(
    const appcontext::Context& ctx, const std::optional<util::Uuid>& outlet_id, std::int64_t page, std::int64_t limit,
    const std::string& search) {
    // The query and the pagination block both use the clamped values, so the reply describes the
    // page that was fetched even when the request asked for another.
    const auto paging = models::ClampPageRequest(page, limit);
    auto rows = unitRepo_->GetAll(ctx, appcontext::CallerOrganizationID(ctx), outlet_id, paging, search);
    if (!rows) return fail(rows.error());
    models::PaginatedResponse<models::UnitResponse> out;
    out.data = mappers::MapUnitEntitiesToModels(rows->rows);
    out.pagination = models::MakePagination(paging.page, paging.limit, rows->total);
    return out;
}

Result<models::UnitResponse> UnitProcessorImpl::UpdateUnit(const appcontext::Context& ctx, const util::Uuid& id,
                                                           const models::UpdateUnitRequest& req) {
    // The row is read first because the write takes a whole entity: id and organization come from
    // the stored unit and cannot be changed by the request.
    auto unit = unitRepo_->GetByID(ctx, id, appcontext::CallerOrganizationID(ctx));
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
