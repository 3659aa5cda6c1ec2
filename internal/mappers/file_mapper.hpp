#pragma once
// Conversions of stored files and the object keys they are stored under.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/entities/file_entity.hpp"
#include "internal/models/file_model.hpp"
#include "internal/util/uuid.hpp"

namespace pos::mappers {

// "/public/<organization id>_<file name without its space characters>"; no
// other character is changed. The user takes no part in the key.
std::string GenerateFileName(std::string_view file_name, const util::Uuid& organization_id,
                             const util::Uuid& user_id);

// The last element of a client's file name: trailing "/" removed, then the
// text after the last "/" ("/" when only slashes remain; "." for "").
std::string FileNameBase(std::string_view file_name);

// The extension of a key: from the last "." of its last "/"-separated
// element, the dot included; "" when that element has no dot.
std::string_view KeyExtension(std::string_view key);

// The key with "_<unix nanoseconds>" put before its extension.
std::string AddUniqueSuffix(std::string_view key, std::int64_t unix_nanos);

models::FileResponse FileEntityToResponse(const entities::File& file);
std::vector<models::FileResponse> FileEntitiesToResponses(const std::vector<entities::File>& files);

}  // namespace pos::mappers
