#pragma once
// Conversions of outlet setting rows.

#include "internal/entities/outlet_setting_entity.hpp"
#include "internal/models/outlet_setting_model.hpp"

namespace pos::mappers {

models::OutletSettingResponse OutletSettingEntityToResponse(const entities::OutletSetting& setting);

}  // namespace pos::mappers
