/*
 * Checks file requests in two independent ways. The Validate overloads gather field-rule failures
 * and turn them into one error, testing an upload only for a missing file type; the longer-named
 * methods return at the first broken rule and also test whether the type is known. Update requests
 * pass both ways.
 */
#include "internal/validator/file_validator.hpp"

#include "internal/validator/paging.hpp"
#include "internal/constants/file_type.hpp"
#include "internal/validator/common.hpp"

namespace pos::validator {

FileValidatorImpl::FileValidatorImpl() {
    customRules_.emplace("file_type", [](std::string_view v) { return constants::IsValidFileType(v); });
}

Status FileValidatorImpl::Validate(const models::UploadFileRequest& req) const {
    ValidationErrors errs;
    if (req.file_type.empty()) errs.errors.push_back({"FileType", "required", ""});
    if (!errs.empty()) return fail(Error::invalid(errs.text("UploadFileRequest")));
    return ok();
}

Status FileValidatorImpl::Validate(const models::UpdateFileRequest&) const { return ok(); }

Status FileValidatorImpl::ValidateUploadFileRequest(const models::UploadFileRequest& req) const {
    if (req.file_type.empty()) return fail(Error::invalid("file type is required"));
    if (!constants::IsValidFileType(req.file_type)) return fail(Error::invalid("invalid file type: " + req.file_type));
    return ok();
}

Status FileValidatorImpl::ValidateUpdateFileRequest(const models::UpdateFileRequest&) const { return ok(); }

Status FileValidatorImpl::ValidateListFilesRequest(const models::ListFilesRequest& req) const {
    // Paging is tested first, so a request with a bad page and an unknown type reports only the
    // page.
    if (auto st = CheckPagingStatus(req.page, req.limit, kPagingPageGreaterThanZero); !st) return st;
    // An absent file type passes, so the list can be asked for without one.
    if (req.file_type && !constants::IsValidFileType(*req.file_type)) {
        return fail(Error::invalid("invalid file type: " + *req.file_type));
    }
    return ok();
}

}  // namespace pos::validator
