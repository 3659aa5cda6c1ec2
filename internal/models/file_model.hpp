#pragma once
// Domain shapes of stored files.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/constants/file_type.hpp"
#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::models {

// A stored file: the fourteen columns of its row.
struct FileResponse {
    util::Uuid id{};
    util::Uuid organization_id{};
    util::Uuid user_id{};
    std::string file_name;
    std::string original_name;
    std::string file_url;
    std::int64_t file_size = 0;
    std::string mime_type;
    constants::FileType file_type;
    std::string upload_path;
    bool is_public = true;
    util::JsonMap metadata = util::JsonMap::object();
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
};

// One uploaded file part of a multipart form, as the client sent it.
struct FilePart {
    std::string filename;       // the last element of the name the client sent
    std::string content_type;   // the part's Content-Type header; may be empty
    std::string_view content;   // the part's bytes, owned by the request
    std::int64_t size() const { return static_cast<std::int64_t>(content.size()); }
};

struct UploadFileRequest {
    constants::FileType file_type;           // required
    std::optional<bool> is_public;
    std::optional<util::JsonMap> metadata;
};

struct UpdateFileRequest {
    std::optional<bool> is_public;
    std::optional<util::JsonMap> metadata;
};

struct ListFilesRequest {
    std::optional<util::Uuid> organization_id;
    std::optional<util::Uuid> user_id;
    std::optional<constants::FileType> file_type;
    std::optional<bool> is_public;
    std::optional<util::Timestamp> date_from;
    std::optional<util::Timestamp> date_to;
    std::string search;
    std::int64_t page = 0;    // required, at least 1
    std::int64_t limit = 0;   // required, 1 to 100
};

struct ListFilesResponse {
    std::vector<FileResponse> files;
    std::int64_t total_count = 0;
    std::int64_t page = 0;
    std::int64_t limit = 0;
    std::int64_t total_pages = 0;
};

}  // namespace pos::models
