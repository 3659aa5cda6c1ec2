#pragma once
// The file-type vocabulary of stored files and the table that maps a MIME type
// to one of them.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace pos::constants {

// A text type: one of the values below.
using FileType = std::string;

inline constexpr std::string_view FileTypeImage = "image";
inline constexpr std::string_view FileTypeDocument = "document";
inline constexpr std::string_view FileTypeVideo = "video";
inline constexpr std::string_view FileTypeAudio = "audio";
inline constexpr std::string_view FileTypeArchive = "archive";
inline constexpr std::string_view FileTypeOther = "other";

// The largest upload accepted: 10 MiB.
inline constexpr std::int64_t MaxFileSize = 10485760;

// The six file types, in this order.
const std::array<std::string_view, 6>& GetAllFileTypes();
// Exact, case-sensitive comparison ("Image" is not a file type).
bool IsValidFileType(std::string_view value);

// MIME type -> file type, 28 entries, built once when the process starts.
const std::map<std::string, std::string_view, std::less<>>& MimeTypeToFileType();
// The file type of a MIME type written exactly as in the table; "other" otherwise.
FileType GetFileTypeFromMimeType(std::string_view mime_type);

}  // namespace pos::constants
