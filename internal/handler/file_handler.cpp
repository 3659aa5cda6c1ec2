#include "internal/handler/file_handler.hpp"

#include <optional>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/handler/handler_helpers.hpp"
#include "internal/contract/file_contract.hpp"
#include "internal/mappers/file_mapper.hpp"
#include "internal/util/shapes.hpp"
#include "internal/util/uuid.hpp"

namespace pos::handler {

namespace {

// The form has no file part under the name.
constexpr const char* kNoSuchFile = "http: no such file";

// The path id, or the 400 reply "Invalid file ID" with the parser's text.
std::optional<util::Uuid> file_id(web::Context& c, const util::SuccessFlagReplier& t) {
    const std::string text = c.param("id");
    if (auto id = util::parse_uuid(text)) return id;
    t.Error(c, 400, "Invalid file ID", util::uuid_parse_error(text));
    return std::nullopt;
}

// All of the caller's files as one page: page 1 of 1, the limit their number.
models::ListFilesResponse unpaged(std::vector<models::FileResponse> files) {
    models::ListFilesResponse list;
    list.total_count = static_cast<std::int64_t>(files.size());
    list.files = std::move(files);
    list.page = 1;
    list.limit = list.total_count;
    list.total_pages = 1;
    return list;
}

}  // namespace

void FileHandler::UploadFile(web::Context& c) {
    const auto info = appcontext::FromGinContext(c);

    auto form = c.multipart();
    if (!form) {
        replier_->Error(c, 400, "File is required", form.error().text());
        return;
    }
    const web::FormPart* upload = (*form)->file("file");
    if (!upload || !upload->filename || upload->filename->empty()) {
        replier_->Error(c, 400, "File is required", std::string(kNoSuchFile));
        return;
    }

    models::UploadFileRequest req;
    if (auto type = (*form)->value("file_type"); type && !type->empty()) req.file_type = *type;
    if (auto flag = (*form)->value("is_public")) req.is_public = util::parse_bool(*flag);

    if (auto st = fileValidator_->Validate(req); !st) {
        replier_->Error(c, 400, "Validation failed", st.error().text());
        return;
    }

    models::FilePart part;
    part.filename = mappers::FileNameBase(*upload->filename);
    part.content_type = upload->content_type;
    part.content = upload->data;

    auto file = fileService_->UploadFile(c.app_context(), &part, req, info.UserID);
    if (!file) {
        replier_->Error(c, 500, "Failed to upload file", file.error().text());
        return;
    }
    replier_->Success(c, 201, "File uploaded successfully", contract::FileResponseJson(*file));
}

void FileHandler::GetFilesByOrganization(web::Context& c) {
    auto files = fileService_->GetFileByOrganizationID(c.app_context());
    if (!files) {
        replier_->Error(c, 500, "Failed to get files by organization", files.error().text());
        return;
    }
    replier_->Success(c, 200, "Files retrieved successfully",
                          contract::ListFilesResponseJson(unpaged(std::move(*files))));
}

void FileHandler::GetFilesByUser(web::Context& c) {
    const auto info = appcontext::FromGinContext(c);
    auto files = fileService_->GetFileByUserID(c.app_context(), info.UserID);
    if (!files) {
        replier_->Error(c, 500, "Failed to get files by user", files.error().text());
        return;
    }
    replier_->Success(c, 200, "Files retrieved successfully",
                          contract::ListFilesResponseJson(unpaged(std::move(*files))));
}

void FileHandler::GetFileByID(web::Context& c) {
    auto id = file_id(c, *replier_);
    if (!id) return;
    auto file = fileService_->GetFileByID(c.app_context(), *id);
    if (!file) {
        replier_->Error(c, 500, "Failed to get file", file.error().text());
        return;
    }
    replier_->Success(c, 200, "File retrieved successfully", contract::FileResponseJson(*file));
}

void FileHandler::UpdateFile(web::Context& c) {
    auto id = file_id(c, *replier_);
    if (!id) return;

    auto body = ReadJsonBody(c);
    if (!body) {
        replier_->Error(c, 400, "Invalid request body", body.error().text());
        return;
    }
    auto req = contract::DecodeUpdateFileRequest(*body);
    if (!req) {
        replier_->Error(c, 400, "Invalid request body", req.error().text());
        return;
    }
    if (auto st = fileValidator_->Validate(*req); !st) {
        replier_->Error(c, 400, "Validation failed", st.error().text());
        return;
    }

    auto file = fileService_->UpdateFile(c.app_context(), *id, *req);
    if (!file) {
        replier_->Error(c, 500, "Failed to update file", file.error().text());
        return;
    }
    replier_->Success(c, 200, "File updated successfully", contract::FileResponseJson(*file));
}

}  // namespace pos::handler
