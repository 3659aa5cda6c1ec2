#pragma once
// The files table: one row per object written to the object store.

#include <cstdint>
#include <string>

#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::entities {

// The free-form "metadata" column (sorted keys). An absent map is JSON null
// and is written as the JSON text null; a NULL column reads as {}.
using Metadata = util::JsonMap;

// No BeforeCreate: the database default gives the id, read back on insert.
struct File {
    util::Uuid id{};
    util::Uuid organization_id{};
    util::Uuid user_id{};
    std::string file_name;       // the object key
    std::string original_name;   // the file name the client sent
    std::string file_url;        // public URL of the object
    std::int64_t file_size = 0;
    std::string mime_type;
    std::string file_type;
    std::string upload_path;     // the object key again
    bool is_public = true;
    Metadata metadata;           // null when absent
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    static constexpr const char* TableName() { return "files"; }
};

}  // namespace pos::entities
