/*
 * Copies a stored outlet setting to its domain reply; key and value pass through unchanged, with
 * no parsing or defaults.
 */
#include "internal/mappers/outlet_setting_mapper.hpp"

namespace pos::mappers {

models::OutletSettingResponse OutletSettingEntityToResponse(const entities::OutletSetting& s) {
    models::OutletSettingResponse r;
    r.id = s.id;
    r.outlet_id = s.outlet_id;
    r.key = s.key;
    r.value = s.value;
    r.created_at = s.created_at;
    r.updated_at = s.updated_at;
    return r;
}

}  // namespace pos::mappers
