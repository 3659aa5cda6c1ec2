#pragma once
// The file routes: upload, read and change one file, the caller's files.

#include <memory>

#include "internal/service/file_service.hpp"
#include "internal/validator/file_validator.hpp"
#include "internal/web/context.hpp"

namespace pos::handler {

// The largest upload request body: the 10 MiB file limit and room for the
// form's other parts. A larger body is refused while it is read.
inline constexpr std::size_t kUploadBodyLimit = 10485760 + 1024 * 1024;

// Every reply is of the family with a "success" flag (util::WriteSuccessFlagData,
// and the routes' refusals and failures); nothing is logged.
class FileHandler {
public:
    FileHandler(std::shared_ptr<service::FileService> service, std::shared_ptr<validator::FileValidator> validator)
        : fileService_(std::move(service)), fileValidator_(std::move(validator)) {}

    void UploadFile(web::Context& c);
    void GetFilesByOrganization(web::Context& c);
    void GetFilesByUser(web::Context& c);
    void GetFileByID(web::Context& c);
    void UpdateFile(web::Context& c);

private:
    std::shared_ptr<service::FileService> fileService_;
    std::shared_ptr<validator::FileValidator> fileValidator_;
};

}  // namespace pos::handler
