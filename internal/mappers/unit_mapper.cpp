/*
 * Copies unit records to domain units, singly or as a list in the same order. Nothing is filtered:
 * a unit with deleted_at set is converted too and keeps that mark, so callers must exclude such
 * units themselves.
 */
#include "internal/mappers/unit_mapper.hpp"

namespace pos::mappers {

models::Unit MapUnitEntityToModel(const entities::Unit& u) {
    models::Unit m;
    m.id = u.id;
    m.organization_id = u.organization_id;
    m.outlet_id = u.outlet_id;
    m.name = u.name;
    m.abbreviation = u.abbreviation;
    m.is_active = u.is_active;
    m.deleted_at = u.deleted_at;
    m.created_at = u.created_at;
    m.updated_at = u.updated_at;
    return m;
}

std::vector<models::Unit> MapUnitEntitiesToModels(const std::vector<entities::Unit>& units) {
    std::vector<models::Unit> out;
    out.reserve(units.size());
    for (const auto& u : units) out.push_back(MapUnitEntityToModel(u));
    return out;
}

}  // namespace pos::mappers
