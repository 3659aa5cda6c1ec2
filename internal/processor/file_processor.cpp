/*
 * Validates an upload, writes its content to the object store and then records a row for it, and
 * reads, lists and changes those rows. An upload runs in a fixed order: input checks, choice of a
 * free key, length checks, store write, row insert, so a refused request leaves nothing behind.
 * The by-id operations load the row through callerFile, which supplies both the organization check
 * and the error text. Responses are mapped from the entity in memory, without a second read after
 * a write.
 */
#include "internal/processor/file_processor.hpp"

#include <chrono>

#include "internal/constants/file_type.hpp"
#include "internal/mappers/file_mapper.hpp"
#include "internal/util/shapes.hpp"
#include "internal/util/text.hpp"

namespace pos::processor {

namespace {

// Recorded and returned when the upload part names no content type.
constexpr const char* kDefaultMimeType = "application/octet-stream";
// Column sizes of the row (characters): a name or type that cannot be recorded
// is refused before anything is written to the store.
constexpr std::size_t kMaxFileNameChars = 255;
// The texts of the two length errors in UploadFile repeat these limits as plain numbers, so a
// changed limit needs its message changed too.
constexpr std::size_t kMaxMimeTypeChars = 100;

// Wall-clock time since the epoch, used only to vary a taken key. The clock may be set back and a
// value may repeat, which uniqueKey tolerates because it checks every new key again.
std::int64_t unix_nanos_now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// The error is wrapped here once, so GetFileByID and UpdateFile pass it on as it is; wrapping it
// again would double the prefix.
Result<entities::File> FileProcessorImpl::callerFile(const appcontext::Context& ctx, const util::Uuid& id) {
    auto file = fileRepo_->GetByID(ctx, id, appcontext::CallerOrganizationID(ctx));
    if (!file) return fail(file.error().wrap("failed to get file"));
    return file;
}

// Each round adds a suffix to the key of the round before, not to the first one, so the key can
// grow. If "a" is taken, the suffixed "a" is checked next, and if that is taken too it gets a
// further suffix. A failed lookup ends the loop with an error and does not count as a free key.
// The lookup takes no organization.
Result<std::string> FileProcessorImpl::uniqueKey(const appcontext::Context& ctx, std::string key) {
    for (;;) {
        auto exists = fileRepo_->ExistsByFileName(ctx, key);
        if (!exists) return fail(exists.error().wrap("failed to check filename uniqueness"));
        if (!*exists) return key;
        key = mappers::AddUniqueSuffix(key, unix_nanos_now());
    }
}

Result<models::FileResponse> FileProcessorImpl::GetFileByID(const appcontext::Context& ctx, const util::Uuid& id) {
    auto file = callerFile(ctx, id);
    if (!file) return fail(file.error());
    return mappers::FileEntityToResponse(*file);
}

Result<std::vector<models::FileResponse>> FileProcessorImpl::GetFileByOrganizationID(
    const appcontext::Context& ctx) {
    auto files = fileRepo_->GetByOrganizationID(ctx, appcontext::CallerOrganizationID(ctx));
    if (!files) return fail(files.error().wrap("failed to get files by organization"));
    return mappers::FileEntitiesToResponses(*files);
}

Result<std::vector<models::FileResponse>> FileProcessorImpl::GetFileByUserID(const appcontext::Context& ctx,
                                                                             const util::Uuid& user_id) {
    auto files = fileRepo_->GetByUserID(ctx, user_id);
    if (!files) return fail(files.error().wrap("failed to get files by user"));
    return mappers::FileEntitiesToResponses(*files);
}

Result<models::ListFilesResponse> FileProcessorImpl::ListFiles(const appcontext::Context& ctx,
                                                               const models::ListFilesRequest& req) {
    repository::Filters filters;
    if (req.organization_id) filters["organization_id"] = util::to_string(*req.organization_id);
    if (req.user_id) filters["user_id"] = util::to_string(*req.user_id);
    // An empty file type counts as not given, since it would otherwise ask for rows whose type is
    // empty.
    if (req.file_type && !req.file_type->empty()) filters["file_type"] = *req.file_type;
    // The test is for presence, not for truth: a given false still filters, as "false", while an
    // absent value leaves both kinds in.
    if (req.is_public) filters["is_public"] = *req.is_public ? "true" : "false";

    auto page = fileRepo_->List(ctx, filters, req.limit, util::page_offset(req.page, req.limit));
    if (!page) return fail(page.error().wrap("failed to list files"));
    models::ListFilesResponse out;
    out.files = mappers::FileEntitiesToResponses(page->rows);
    out.total_count = page->total;
    // Page and limit are echoed as requested, and the page count uses the same limit as the query,
    // so the reply describes the rows it carries.
    out.page = req.page;
    out.limit = req.limit;
    out.total_pages = util::total_pages(page->total, req.limit);
    return out;
}

Result<models::FileResponse> FileProcessorImpl::UpdateFile(const appcontext::Context& ctx, const util::Uuid& id,
                                                           const models::UpdateFileRequest& req) {
    auto file = callerFile(ctx, id);
    if (!file) return fail(file.error());
    // Only the public flag and the metadata can change, and an absent one keeps its stored value.
    // Metadata is replaced as a whole, not merged key by key.
    if (req.is_public) file->is_public = *req.is_public;
    if (req.metadata) file->metadata = *req.metadata;
    if (auto st = fileRepo_->Update(ctx, *file); !st) return fail(st.error().wrap("failed to update file"));
    return mappers::FileEntityToResponse(*file);
}

Result<models::FileResponse> FileProcessorImpl::UploadFile(const appcontext::Context& ctx,
                                                           const models::FilePart* part,
                                                           const models::UploadFileRequest& req,
                                                           const util::Uuid& user_id) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    // The null check must come first, because the checks below read through the pointer.
    if (!part) return fail(Error::invalid("file is required"));
    if (part->size() == 0) return fail(Error::invalid("file cannot be empty"));
    // A file of exactly MaxFileSize bytes is accepted; one byte more is refused.
    if (part->size() > constants::MaxFileSize) return fail(Error::invalid("file size exceeds maximum limit of 10MB"));
    if (!constants::IsValidFileType(req.file_type)) return fail(Error::invalid("invalid file type: " + req.file_type));

    auto key = uniqueKey(ctx, mappers::GenerateFileName(part->filename, organization_id, user_id));
    if (!key) return fail(key.error());
    const std::string mime_type = part->content_type.empty() ? kDefaultMimeType : part->content_type;
    // Measured on the final key, after any suffix was added, since that is what the row records.
    // The original name is stored as well and has the same limit: 255 characters pass, 256 are
    // refused.
    if (util::RuneCount(*key) > kMaxFileNameChars || util::RuneCount(part->filename) > kMaxFileNameChars) {
        return fail(Error::invalid("file name is too long (at most 255 characters)"));
    }
    if (util::RuneCount(mime_type) > kMaxMimeTypeChars) {
        return fail(Error::invalid("content type is too long (at most 100 characters)"));
    }

    // The content is already in memory: the whole part, as many bytes as its size.
    auto url = client_->UploadFile(ctx, *key, part->content);
    if (!url) return fail(url.error().wrap("failed to upload file to storage"));

    entities::File file;
    file.organization_id = organization_id;
    file.user_id = user_id;
    file.file_name = *key;
    file.original_name = part->filename;
    file.file_url = *url;
    file.file_size = part->size();
    file.mime_type = mime_type;
    file.file_type = req.file_type;
    // The same key serves as file name and upload path, so the name that uniqueKey checks is also
    // the name of the object in the store.
    file.upload_path = *key;
    // A file is public unless the request says otherwise.
    file.is_public = req.is_public.value_or(true);
    file.metadata = req.metadata ? *req.metadata : entities::Metadata();   // none from the route
    // A failed insert leaves the object already written in the store.
    if (auto st = fileRepo_->Create(ctx, file); !st) return fail(st.error().wrap("failed to save file metadata"));
    return mappers::FileEntityToResponse(file);
}

}  // namespace pos::processor
