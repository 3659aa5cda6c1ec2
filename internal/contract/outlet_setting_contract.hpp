#pragma once
// Reply and request shapes of the printer-setting routes.

#include <nlohmann/json.hpp>

#include "internal/models/outlet_setting_model.hpp"
#include "internal/util/error.hpp"
#include "internal/util/json.hpp"

namespace pos::contract {

// "outlet_name", "address", "phone_number", "paper_size", "footer",
// "footer_hashtag": every key always present.
util::Json OutletPrinterSettingsJson(const models::OutletPrinterSettings& settings);

// The body of the change route: each of the six keys an optional text; an
// absent key (or null) leaves its setting untouched, other keys are ignored,
// a value that is not a text fails with the decoder's text.
Result<models::UpdateOutletPrinterSettingsRequest> DecodeUpdateOutletPrinterSettingsRequest(
    const nlohmann::json& body);

}  // namespace pos::contract
