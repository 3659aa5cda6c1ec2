/*
 * Guards the file processor with argument checks and adds context to the errors it returns. Each
 * method first rejects bad input without calling the processor, then makes one call, then either
 * wraps the error or returns the result as it stands. The models types are used on both sides, so
 * no conversion takes place.
 */
#include "internal/service/file_service.hpp"

#include "internal/validator/paging.hpp"

namespace pos::service {

// Looks at page and limit only; other fields of the request go to the processor unexamined.
Status FileServiceImpl::validateListFilesRequest(const models::ListFilesRequest& req) {
    return validator::CheckPagingStatus(req.page, req.limit, validator::kPagingPageGreaterThanZero);
}

Result<models::FileResponse> FileServiceImpl::GetFileByID(const appcontext::Context& ctx, const util::Uuid& id) {
    // A nil id is answered with a plain invalid error, without the "failed to get file" wrapping,
    // so the two causes can be told apart.
    if (util::is_nil(id)) return fail(Error::invalid("invalid file ID"));
    auto file = fileProcessor_->GetFileByID(ctx, id);
    if (!file) return fail(file.error().wrap("failed to get file"));
    return file;
}

Result<std::vector<models::FileResponse>> FileServiceImpl::GetFileByOrganizationID(
    const appcontext::Context& ctx) {
    // The organization comes from the context, not from an argument, so a context without one
    // stops here.
    if (util::is_nil(appcontext::CallerOrganizationID(ctx))) return fail(Error::invalid("invalid organization ID"));
    auto files = fileProcessor_->GetFileByOrganizationID(ctx);
    if (!files) return fail(files.error().wrap("failed to get files by organization"));
    return files;
}

Result<std::vector<models::FileResponse>> FileServiceImpl::GetFileByUserID(const appcontext::Context& ctx,
                                                                           const util::Uuid& user_id) {
    if (util::is_nil(user_id)) return fail(Error::invalid("invalid user ID"));
    auto files = fileProcessor_->GetFileByUserID(ctx, user_id);
    if (!files) return fail(files.error().wrap("failed to get files by user"));
    return files;
}

Result<models::ListFilesResponse> FileServiceImpl::ListFiles(const appcontext::Context& ctx,
                                                             const models::ListFilesRequest& req) {
    // Wraps the paging error under its own label, which separates a rejected request from the
    // "failed to list files" case below. The status exists only within this if.
    if (auto st = validateListFilesRequest(req); !st) return fail(st.error().wrap("validation error"));
    auto list = fileProcessor_->ListFiles(ctx, req);
    if (!list) return fail(list.error().wrap("failed to list files"));
    return list;
}

Result<models::FileResponse> FileServiceImpl::UpdateFile(const appcontext::Context& ctx, const util::Uuid& id,
                                                         const models::UpdateFileRequest& req) {
    // Just the id is checked here; the content of req is left to the processor.
    if (util::is_nil(id)) return fail(Error::invalid("invalid file ID"));
    auto file = fileProcessor_->UpdateFile(ctx, id, req);
    if (!file) return fail(file.error().wrap("failed to update file"));
    return file;
}

Result<models::FileResponse> FileServiceImpl::UploadFile(const appcontext::Context& ctx, const models::FilePart* part,
                                                         const models::UploadFileRequest& req,
                                                         const util::Uuid& user_id) {
    // The order decides the message: when both ids are nil, the caller hears about the
    // organization first.
    if (util::is_nil(appcontext::CallerOrganizationID(ctx))) return fail(Error::invalid("organization ID is required"));
    if (util::is_nil(user_id)) return fail(Error::invalid("user ID is required"));
    // part is handed on as received, null included, so handling an absent part falls to the
    // processor.
    auto file = fileProcessor_->UploadFile(ctx, part, req, user_id);
    if (!file) return fail(file.error().wrap("failed to upload file"));
    return file;
}

}  // namespace pos::service
