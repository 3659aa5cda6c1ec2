/*
 * Presents file lookup, listing, update and upload as an interface with an implementation over one
 * shared processor. Requests and answers are models types throughout, and every operation returns
 * a Result that must be tested before its value is read. Some methods take the organization from
 * the context, while user ids are always explicit arguments.
 */
#pragma once
// The file service: checks its arguments, calls the file rules and wraps their errors.

#include <memory>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/models/file_model.hpp"
#include "internal/processor/file_processor.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::service {

// There is no delete operation in this interface, and unlike the customer service it exposes no
// contract types.
class FileService {
public:
    // Allows an implementation to be released through a FileService pointer.
    virtual ~FileService() = default;
    virtual Result<models::FileResponse> GetFileByID(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // Has no id parameter: the organization is the caller's own, read from ctx, and a nil one
    // gives an error instead of an empty list.
    virtual Result<std::vector<models::FileResponse>> GetFileByOrganizationID(const appcontext::Context& ctx) = 0;
    // user_id may differ from the user in ctx, and the implementation does not compare them.
    virtual Result<std::vector<models::FileResponse>> GetFileByUserID(const appcontext::Context& ctx,
                                                                      const util::Uuid& user_id) = 0;
    virtual Result<models::ListFilesResponse> ListFiles(const appcontext::Context& ctx,
                                                        const models::ListFilesRequest& req) = 0;
    virtual Result<models::FileResponse> UpdateFile(const appcontext::Context& ctx, const util::Uuid& id,
                                                    const models::UpdateFileRequest& req) = 0;
    // Needs an organization in ctx as well as a non-nil user_id. The part is a raw pointer that
    // this service neither stores nor deletes, so it stays the caller's to manage during the call.
    virtual Result<models::FileResponse> UploadFile(const appcontext::Context& ctx, const models::FilePart* part,
                                                    const models::UploadFileRequest& req,
                                                    const util::Uuid& user_id) = 0;
};

class FileServiceImpl : public FileService {
public:
    // The processor must be non-null; the checks in the methods cover request data, not this
    // pointer.
    explicit FileServiceImpl(std::shared_ptr<processor::FileProcessor> processor)
        : fileProcessor_(std::move(processor)) {}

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
    // Static because it reads nothing but the request, and private because ListFiles is its one
    // user and adds the error label.
    static Status validateListFilesRequest(const models::ListFilesRequest& req);

    // The sole member, held jointly with other owners so that it outlives every call made through
    // this service.
    std::shared_ptr<processor::FileProcessor> fileProcessor_;
};

}  // namespace pos::service
