/*
 * Builds and takes apart the object keys of uploaded files, and copies file rows into replies. The
 * key functions depend on their arguments alone: AddUniqueSuffix gets the time from its caller and
 * uses KeyExtension to find where the suffix goes. GenerateFileName keeps slashes, so a client
 * name with directories has to go through FileNameBase first if only its last element should enter
 * the key.
 */
#include "internal/mappers/file_mapper.hpp"

namespace pos::mappers {

std::string GenerateFileName(std::string_view file_name, const util::Uuid& organization_id,
                             const util::Uuid& /*user_id*/) {
    std::string key = "/public/";
    key += util::to_string(organization_id);
    key += '_';
    for (char ch : file_name) {
        if (ch != ' ') key += ch;
    }
    return key;
}

std::string FileNameBase(std::string_view file_name) {
    // Tested before the slashes are stripped, because afterwards an empty name and one made only
    // of slashes would look the same.
    if (file_name.empty()) return ".";
    while (!file_name.empty() && file_name.back() == '/') file_name.remove_suffix(1);
    if (file_name.empty()) return "/";
    const auto slash = file_name.rfind('/');
    if (slash != std::string_view::npos) file_name.remove_prefix(slash + 1);
    return std::string(file_name);
}

// The result is a view into the key, so the key's characters must outlive it.
std::string_view KeyExtension(std::string_view key) {
    // Counting from size down to 1 and reading i - 1 keeps the unsigned index from wrapping, also
    // for an empty key. "x.tar.gz" gives ".gz"; "a.b/c" meets the slash first and gives nothing.
    for (std::size_t i = key.size(); i > 0; --i) {
        const char ch = key[i - 1];
        if (ch == '/') break;
        if (ch == '.') return key.substr(i - 1);
    }
    return {};
}

std::string AddUniqueSuffix(std::string_view key, std::int64_t unix_nanos) {
    const std::string_view ext = KeyExtension(key);
    // "/public/a.png" with 5 becomes "/public/a_5.png"; a key without an extension gets the suffix
    // at its end.
    std::string out(key.substr(0, key.size() - ext.size()));
    out += '_';
    out += std::to_string(unix_nanos);
    out += ext;
    return out;
}

models::FileResponse FileEntityToResponse(const entities::File& f) {
    models::FileResponse r;
    r.id = f.id;
    r.organization_id = f.organization_id;
    r.user_id = f.user_id;
    r.file_name = f.file_name;
    r.original_name = f.original_name;
    r.file_url = f.file_url;
    r.file_size = f.file_size;
    r.mime_type = f.mime_type;
    r.file_type = f.file_type;
    r.upload_path = f.upload_path;
    r.is_public = f.is_public;
    r.metadata = f.metadata;
    r.created_at = f.created_at;
    r.updated_at = f.updated_at;
    return r;
}

std::vector<models::FileResponse> FileEntitiesToResponses(const std::vector<entities::File>& files) {
    std::vector<models::FileResponse> out;
    out.reserve(files.size());
    for (const auto& f : files) out.push_back(FileEntityToResponse(f));
    return out;
}

}  // namespace pos::mappers
