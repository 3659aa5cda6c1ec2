/*
 * Writes file records and pages of them as JSON, and reads the body that changes a file. The list
 * writer reuses the single-file writer, so both replies show a file in the same form. The change
 * request is read in two ways: is_public through RequestFields, metadata directly from the body.
 */
#include "internal/contract/file_contract.hpp"

#include "internal/contract/request_fields.hpp"
#include "internal/contract/json_fields.hpp"
#include "internal/util/shapes.hpp"

namespace pos::contract {

namespace {

// Shared by the reader and the hand-built metadata error, so both name the same shape.
constexpr const char* kUpdateFileRequest = "UpdateFileRequest";

}  // namespace

util::Json FileResponseJson(const models::FileResponse& f) {
    util::Json j = util::Json::object();
    j["id"] = util::json_uuid(f.id);
    j["organization_id"] = util::json_uuid(f.organization_id);
    j["user_id"] = util::json_uuid(f.user_id);
    j["file_name"] = f.file_name;
    j["original_name"] = f.original_name;
    j["file_url"] = f.file_url;
    j["file_size"] = f.file_size;
    j["mime_type"] = f.mime_type;
    j["file_type"] = f.file_type;
    j["upload_path"] = f.upload_path;
    j["is_public"] = f.is_public;
    // Metadata that is null, {} or not an object leaves the key out.
    if (f.metadata.is_object() && !f.metadata.empty()) j["metadata"] = util::Json(f.metadata);
    j["created_at"] = util::json_time(f.created_at);
    j["updated_at"] = util::json_time(f.updated_at);
    return j;
}

util::Json ListFilesResponseJson(const models::ListFilesResponse& list) {
    // Starts as an array because a default Json is null, which an empty list would then show
    // instead of [].
    util::Json files = util::Json::array();
    for (const auto& f : list.files) files.push_back(FileResponseJson(f));
    util::Json j = util::Json::object();
    j["files"] = std::move(files);
    j["total_count"] = list.total_count;
    j["page"] = list.page;
    j["limit"] = list.limit;
    j["total_pages"] = list.total_pages;
    return j;
}

Result<models::UpdateFileRequest> DecodeUpdateFileRequest(const nlohmann::json& body) {
    auto reader = RequestFields::Of(body, "contract", kUpdateFileRequest);
    if (!reader) return fail(reader.error());
    models::UpdateFileRequest req;
    if (auto st = reader->OptBool("is_public", req.is_public); !st) return fail(st.error());
    // Null counts as not sent, but {} is an object and is stored. An array such as [1] fails with
    // an error naming UpdateFileRequest.metadata.
    if (const auto* m = fields::Find(body, "metadata"); m && !m->is_null()) {
        if (!m->is_object()) {
            return fail(Error::invalid(fields::FieldTypeErrorText(*m, std::string(kUpdateFileRequest) + ".metadata",
                                                                  "map[string]interface {}")));
        }
        req.metadata = *m;
    }
    return req;
}

}  // namespace pos::contract
