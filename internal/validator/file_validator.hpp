#pragma once
// Checks of the file requests: the declared field rules that the routes run,
// and the explicit checks of each request.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "internal/models/file_model.hpp"
#include "internal/util/error.hpp"

namespace pos::validator {

class FileValidator {
public:
    virtual ~FileValidator() = default;
    // The declared rules of the request; a failure's text is the rule engine's own
    // ("Key: 'UploadFileRequest.FileType' Error:Field validation for 'FileType' failed on the 'required' tag").
    virtual Status Validate(const models::UploadFileRequest& req) const = 0;
    // The change request declares no rules.
    virtual Status Validate(const models::UpdateFileRequest& req) const = 0;
};

class FileValidatorImpl : public FileValidator {
public:
    // Registers the custom rule "file_type" (one of the six file types); no
    // field of the file requests names it.
    FileValidatorImpl();

    Status Validate(const models::UploadFileRequest& req) const override;
    Status Validate(const models::UpdateFileRequest& req) const override;

    // "file type is required", "invalid file type: <type>".
    Status ValidateUploadFileRequest(const models::UploadFileRequest& req) const;
    Status ValidateUpdateFileRequest(const models::UpdateFileRequest& req) const;
    // "page must be greater than 0", "limit must be between 1 and 100", "invalid file type: <type>".
    Status ValidateListFilesRequest(const models::ListFilesRequest& req) const;

private:
    std::map<std::string, std::function<bool(std::string_view)>, std::less<>> customRules_;
};

}  // namespace pos::validator
