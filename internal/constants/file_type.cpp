/*
 * Classifies a MIME type as one of six coarse file types by exact lookup in a table. The listing
 * and the validity check share one constant array; the lookup and the map accessor share one map.
 * Both accessors return references to these internal objects, which callers may read but not
 * change.
 */
#include "internal/constants/file_type.hpp"

namespace pos::constants {

namespace {

constexpr std::array<std::string_view, 6> kAllFileTypes = {
    FileTypeImage, FileTypeDocument, FileTypeVideo, FileTypeAudio, FileTypeArchive, FileTypeOther,
};

// The transparent std::less<> lets find take a string_view without building a std::string key. The
// values view string literals, so they stay valid for the whole run.
std::map<std::string, std::string_view, std::less<>> build_mime_table() {
    return {
        {"image/jpeg", FileTypeImage},
        {"image/jpg", FileTypeImage},
        {"image/png", FileTypeImage},
        {"image/gif", FileTypeImage},
        {"image/webp", FileTypeImage},
        {"image/svg+xml", FileTypeImage},
        {"application/pdf", FileTypeDocument},
        {"application/msword", FileTypeDocument},
        {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", FileTypeDocument},
        {"application/vnd.ms-excel", FileTypeDocument},
        {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", FileTypeDocument},
        {"text/plain", FileTypeDocument},
        {"text/csv", FileTypeDocument},
        {"video/mp4", FileTypeVideo},
        {"video/avi", FileTypeVideo},
        {"video/mov", FileTypeVideo},
        {"video/wmv", FileTypeVideo},
        {"video/flv", FileTypeVideo},
        {"video/webm", FileTypeVideo},
        {"audio/mpeg", FileTypeAudio},
        {"audio/mp3", FileTypeAudio},
        {"audio/wav", FileTypeAudio},
        {"audio/ogg", FileTypeAudio},
        {"audio/aac", FileTypeAudio},
        {"application/zip", FileTypeArchive},
        {"application/x-rar-compressed", FileTypeArchive},
        {"application/x-7z-compressed", FileTypeArchive},
        {"application/gzip", FileTypeArchive},
    };
}

// Filled during static initialisation, before main runs; read-only afterwards.
const std::map<std::string, std::string_view, std::less<>> kMimeTypeToFileType = build_mime_table();

}  // namespace

const std::array<std::string_view, 6>& GetAllFileTypes() { return kAllFileTypes; }

bool IsValidFileType(std::string_view value) {
    for (auto t : kAllFileTypes) {
        if (t == value) return true;
    }
    return false;
}

// Must not be called from another source file's static initialiser, where the map may not be built
// yet.
const std::map<std::string, std::string_view, std::less<>>& MimeTypeToFileType() { return kMimeTypeToFileType; }

// Nothing is normalised before the lookup: "image/png" gives "image", but "IMAGE/PNG" and
// "text/plain; charset=utf-8" both miss the table and give "other".
FileType GetFileTypeFromMimeType(std::string_view mime_type) {
    auto it = kMimeTypeToFileType.find(mime_type);
    return FileType(it == kMimeTypeToFileType.end() ? FileTypeOther : it->second);
}

}  // namespace pos::constants
