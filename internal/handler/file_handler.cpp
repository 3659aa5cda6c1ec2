/*
 * Handles file uploads, file lists, single reads and updates, answering in a body shape of its own
 * instead of the shared envelope. The routes carry a custom refuse function, so the shared helpers
 * for path ids, bodies and failures produce that same shape without knowing about it. Successful
 * results go through replyFile or replyFiles, which also turn a service error into a refusal.
 * Upload differs from the rest in reading a multipart form, which it checks before it builds the
 * part for the service.
 */
#include "internal/handler/file_handler.hpp"

#include <optional>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/file_contract.hpp"
#include "internal/handler/handler_helpers.hpp"
#include "internal/mappers/file_mapper.hpp"
#include "internal/util/response.hpp"
#include "internal/util/shapes.hpp"

namespace pos::handler {

namespace {

// The file routes answer {"error": reason, "message": cause, "success": false}
// with the status of the code.
void RefuseWithSuccessFlag(web::Context& c, const Route&, Refusal refusal) {
    // A Refusal carries only the code text, so the status has to be looked up again from it.
    util::WriteSuccessFlagError(c, util::StatusForCode(refusal.code), refusal.cause, refusal.reason);
}

constexpr Route route(std::string_view method) {
    // The quiet flag makes Refuse and RefuseFailure skip their log line; the response is still
    // written.
    return Route{.method = method, .refuse = &RefuseWithSuccessFlag, .quiet = true};
}

constexpr Route kUpload = route("FileHandler::UploadFile");
constexpr Route kByOrganization = route("FileHandler::GetFilesByOrganization");
constexpr Route kByUser = route("FileHandler::GetFilesByUser");
constexpr Route kGet = route("FileHandler::GetFileByID");
constexpr Route kUpdate = route("FileHandler::UpdateFile");

// Only the cause is fixed. The code stays at the default and the reason stays the parser's text,
// so the client gets both the fixed message and the detail.
constexpr PathIDRefusal kInvalidID{.cause = "Invalid file ID"};
constexpr const char* kFileRequired = "File is required";
constexpr const char* kValidationFailed = "Validation failed";
// The form has no file part under the name.
constexpr const char* kNoSuchFile = "http: no such file";

// All of the caller's files as one page: page 1 of 1, the limit their number.
models::ListFilesResponse unpaged(std::vector<models::FileResponse> files) {
    models::ListFilesResponse list;
    // The count must be read before the vector is moved away on the next line. Three files give
    // total_count 3 and limit 3; no files give 0 for both, with total_pages still 1.
    list.total_count = static_cast<std::int64_t>(files.size());
    list.files = std::move(files);
    list.page = 1;
    list.limit = list.total_count;
    list.total_pages = 1;
    return list;
}

// The file of a successful operation under message, or the failure.
void replyFile(web::Context& c, const Route& route, const Result<models::FileResponse>& file, int status,
               std::string_view message, std::string_view failure) {
    // No code is passed, so RefuseFailure uses its default "900" whatever the kind of error. The
    // failure text becomes "message" and the error's own text becomes "error".
    if (!file) return RefuseFailure(c, route, file.error(), failure);
    util::WriteSuccessFlagData(c, status, message, contract::FileResponseJson(*file));
}

// The files of a successful list as one page, or the failure.
void replyFiles(web::Context& c, const Route& route, Result<std::vector<models::FileResponse>> files,
                std::string_view failure) {
    if (!files) return RefuseFailure(c, route, files.error(), failure);
    // The result was taken by value so that its files can be moved into the page instead of
    // copied.
    util::WriteSuccessFlagData(c, 200, "Files retrieved successfully",
                               contract::ListFilesResponseJson(unpaged(std::move(*files))));
}

}  // namespace

void FileHandler::UploadFile(web::Context& c) {
    const auto info = appcontext::FromGinContext(c);

    auto form = c.multipart();
    if (!form) return Refuse(c, kUpload, util::kCodeInvalid, kFileRequired, form.error(), kFileRequired);
    const web::FormPart* upload = (*form)->file("file");
    // A part named "file" that has no filename, or an empty one, is refused exactly like a missing
    // part. The null test must stay first, as the other two dereference upload.
    if (!upload || !upload->filename || upload->filename->empty()) {
        return Refuse(c, kUpload, util::kCodeInvalid, kFileRequired, Error::invalid(kNoSuchFile), kFileRequired);
    }

    models::UploadFileRequest req;
    // An empty file_type counts as absent and keeps the request's initial value, whereas a present
    // is_public is parsed even when it is empty.
    if (auto type = (*form)->value("file_type"); type && !type->empty()) req.file_type = *type;
    if (auto flag = (*form)->value("is_public")) req.is_public = util::parse_bool(*flag);

    // Only the type and the flag are validated here; the filename and content are not part of req.
    if (auto st = fileValidator_->Validate(req); !st) {
        return Refuse(c, kUpload, util::kCodeInvalid, kValidationFailed, st.error(), kValidationFailed);
    }

    models::FilePart part;
    part.filename = mappers::FileNameBase(*upload->filename);
    part.content_type = upload->content_type;
    part.content = upload->data;

    // The part is a local of this handler, so the pointer is valid only until the handler returns.
    replyFile(c, kUpload, fileService_->UploadFile(c.app_context(), &part, req, info.UserID), 201,
              "File uploaded successfully", "Failed to upload file");
}

void FileHandler::GetFilesByOrganization(web::Context& c) {
    // No organization id is passed; the service has only the app context to take it from, while
    // the user list below passes its id explicitly.
    replyFiles(c, kByOrganization, fileService_->GetFileByOrganizationID(c.app_context()),
               "Failed to get files by organization");
}

void FileHandler::GetFilesByUser(web::Context& c) {
    const auto info = appcontext::FromGinContext(c);
    replyFiles(c, kByUser, fileService_->GetFileByUserID(c.app_context(), info.UserID), "Failed to get files by user");
}

void FileHandler::GetFileByID(web::Context& c) {
    auto id = ReadPathID(c, kGet, kInvalidID);
    if (!id) return;
    replyFile(c, kGet, fileService_->GetFileByID(c.app_context(), *id), 200, "File retrieved successfully",
              "Failed to get file");
}

void FileHandler::UpdateFile(web::Context& c) {
    auto id = ReadPathID(c, kUpdate, kInvalidID);
    if (!id) return;
    // The fixed text replaces the decoder's message as the cause, but the decoder's text still
    // reaches the client as the reason.
    auto req = BindBodyWith(c, kUpdate, &contract::DecodeUpdateFileRequest, "Invalid request body");
    if (!req) return;
    if (auto st = fileValidator_->Validate(*req); !st) {
        return Refuse(c, kUpdate, util::kCodeInvalid, kValidationFailed, st.error(), kValidationFailed);
    }
    replyFile(c, kUpdate, fileService_->UpdateFile(c.app_context(), *id, *req), 200, "File updated successfully",
              "Failed to update file");
}

}  // namespace pos::handler
