#pragma once
// Reply and request shapes of the file routes.

#include <nlohmann/json.hpp>

#include "internal/models/file_model.hpp"
#include "internal/util/error.hpp"
#include "internal/util/json.hpp"

namespace pos::contract {

// "id", "organization_id", "user_id", "file_name", "original_name", "file_url",
// "file_size", "mime_type", "file_type", "upload_path", "is_public", "metadata"
// (left out when empty), "created_at", "updated_at".
util::Json FileResponseJson(const models::FileResponse& file);
// "files" ([] when none), "total_count", "page", "limit", "total_pages".
util::Json ListFilesResponseJson(const models::ListFilesResponse& list);

// The body of the change route: "is_public" (boolean) and "metadata" (object),
// both optional; other keys are ignored, a value of another type fails with
// the decoder's text.
Result<models::UpdateFileRequest> DecodeUpdateFileRequest(const nlohmann::json& body);

}  // namespace pos::contract
