#pragma once
// The wire forms of the unit routes. They carry exactly the fields of the
// domain shapes, so they are those shapes; this file reads the bodies into them
// and writes the replies from them.
//
// Reading: unknown keys are ignored, a missing key leaves the zero value, a
// value of the wrong type fails with the decoder's text
// ("json: cannot unmarshal ... models.<Shape> ...").

#include <nlohmann/json.hpp>

#include "internal/models/paginated_response.hpp"
#include "internal/models/unit_model.hpp"
#include "internal/util/error.hpp"
#include "internal/util/json.hpp"

namespace pos::contract {

Result<models::CreateUnitRequest> DecodeCreateUnitRequest(const nlohmann::json& body);
Result<models::UpdateUnitRequest> DecodeUpdateUnitRequest(const nlohmann::json& body);

// {"id","organization_id","outlet_id","name","abbreviation","is_active",
//  "deleted_at" (left out when null),"created_at","updated_at"}
util::Json UnitToJson(const models::UnitResponse& unit);
// {"data":[units],"pagination":{"page","limit","total_count","total_pages"}}
util::Json UnitPageToJson(const models::PaginatedResponse<models::UnitResponse>& page);

}  // namespace pos::contract
