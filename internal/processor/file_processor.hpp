#pragma once
// The rules of stored files: upload into the object store, read, change, list.

#include <memory>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/client/file_client.hpp"
#include "internal/models/file_model.hpp"
#include "internal/repository/file_repository.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::processor {

// The object-store client the file rules (and the daily report) write through.
using FileClient = client::FileClient;

// The by-id operations work inside the caller's organization (request
// context): a file of another organization fails exactly as a missing one.
class FileProcessor {
public:
    virtual ~FileProcessor() = default;
    virtual Result<models::FileResponse> GetFileByID(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Result<std::vector<models::FileResponse>> GetFileByOrganizationID(const appcontext::Context& ctx) = 0;
    virtual Result<std::vector<models::FileResponse>> GetFileByUserID(const appcontext::Context& ctx,
                                                                      const util::Uuid& user_id) = 0;
    virtual Result<models::ListFilesResponse> ListFiles(const appcontext::Context& ctx,
                                                        const models::ListFilesRequest& req) = 0;
    virtual Result<models::FileResponse> UpdateFile(const appcontext::Context& ctx, const util::Uuid& id,
                                                    const models::UpdateFileRequest& req) = 0;
    // part is null when the form had no file.
    virtual Result<models::FileResponse> UploadFile(const appcontext::Context& ctx, const models::FilePart* part,
                                                    const models::UploadFileRequest& req,
                                                    const util::Uuid& user_id) = 0;
};

class FileProcessorImpl : public FileProcessor {
public:
    FileProcessorImpl(std::shared_ptr<repository::FileRepository> repo, std::shared_ptr<FileClient> client)
        : fileRepo_(std::move(repo)), client_(std::move(client)) {}

    Result<models::FileResponse> GetFileByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<std::vector<models::FileResponse>> GetFileByOrganizationID(const appcontext::Context& ctx) override;
    Result<std::vector<models::FileResponse>> GetFileByUserID(const appcontext::Context& ctx,
                                                              const util::Uuid& user_id) override;
    Result<models::ListFilesResponse> ListFiles(const appcontext::Context& ctx,
                                                const models::ListFilesRequest& req) override;
    Result<models::FileResponse> UpdateFile(const appcontext::Context& ctx, const util::Uuid& id,
                                            const models::UpdateFileRequest& req) override;
    Result<models::FileResponse> UploadFile(const appcontext::Context& ctx, const models::FilePart* part,
                                            const models::UploadFileRequest& req,
                                            const util::Uuid& user_id) override;

private:
    // The caller's file by id, or "failed to get file: record not found".
    Result<entities::File> callerFile(const appcontext::Context& ctx, const util::Uuid& id);
    // The key itself, or with a time suffix until no row records it.
    Result<std::string> uniqueKey(const appcontext::Context& ctx, std::string key);

    std::shared_ptr<repository::FileRepository> fileRepo_;
    std::shared_ptr<FileClient> client_;
};

}  // namespace pos::processor
