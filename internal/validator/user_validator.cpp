/*
 * Tests each user request field by field and returns at the first broken rule, so a caller gets
 * one message at a time and the order of the checks decides which. Absent or blank input is tested
 * before format, so the later tests work on text that has content. Two codes divide the failures:
 * one for something missing, one for a value that is present but not acceptable. Nothing is looked
 * up or stored here.
 */
#include "internal/validator/user_validator.hpp"

#include "internal/validator/paging.hpp"
#include "internal/util/error_codes.hpp"
#include "internal/entities/user_entity.hpp"
#include "internal/util/text.hpp"
#include "internal/validator/common.hpp"

namespace pos::validator {

namespace {

// Both names are references bound at compile time, so they alias the shared codes and copy
// nothing.
constexpr const util::ErrorCode& kRequired = util::kCodeBinding;
constexpr const util::ErrorCode& kInvalid = util::kCodeInvalid;

CheckResult failure(std::string message, const util::ErrorCode& code) { return CheckFailed(std::move(message), code); }

}  // namespace

CheckResult UserValidatorImpl::ValidateChangePasswordRequest(const contract::ChangePasswordRequest& r) const {
    if (util::IsBlank(r.current_password)) return failure("current_password is required", kRequired);
    if (util::IsBlank(r.new_password)) return failure("new_password is required", kRequired);
    if (r.new_password.size() < 8) return failure("new_password must be at least 8 characters", kInvalid);
    // Compares the two texts exactly as sent. Whether current_password is really the user's
    // password is not tested here.
    if (r.new_password == r.current_password)
        return failure("new password must be different from current password", kInvalid);
    return std::nullopt;
}

CheckResult UserValidatorImpl::ValidateCreateUserRequest(const contract::CreateUserRequest& r) const {
    if (util::is_nil(r.organization_id)) return failure("organization_id is required", kRequired);
    if (util::IsBlank(r.email)) return failure("email is required", kRequired);
    if (!isValidEmail(r.email)) return failure("email format is invalid", kInvalid);
    if (util::IsBlank(r.password)) return failure("password is required", kRequired);
    if (r.password.size() < 6) return failure("password must be at least 6 characters", kInvalid);
    if (util::IsBlank(r.role)) return failure("role is required", kRequired);
    if (!entities::IsAssignableRole(r.role)) return failure("invalid user role", kInvalid);
    return std::nullopt;
}

CheckResult UserValidatorImpl::ValidateListUsersRequest(const contract::ListUsersRequest& r) const {
    if (auto bad = CheckPaging(r.page, r.limit, kInvalid, kPagingGreaterThanZero)) return bad;
    // Without a role there is no filter to check, so the request passes.
    if (r.role && !entities::IsAssignableRole(*r.role)) return failure("invalid user role filter", kInvalid);
    return std::nullopt;
}

CheckResult UserValidatorImpl::ValidateUpdateUserOutletRequest(const contract::UpdateUserOutletRequest& r) const {
    if (util::is_nil(r.outlet_id)) return failure("outlet_id is required", kRequired);
    return std::nullopt;
}

CheckResult UserValidatorImpl::ValidateUpdateUserRequest(const contract::UpdateUserRequest& r) const {
    // Tests presence only: an update carrying just a name gets past this line and then meets no
    // further rule.
    if (!r.name && !r.email && !r.role && !r.outlet_id && !r.is_active && !r.permissions)
        return failure("at least one field must be provided for update", kRequired);
    if (r.email) {
        // A blank email was still sent, so it counts as invalid here, while creation reports it as
        // missing. The role below follows the same split.
        if (util::IsBlank(*r.email)) return failure("email cannot be empty", kInvalid);
        if (!isValidEmail(*r.email)) return failure("email format is invalid", kInvalid);
    }
    if (r.role) {
        if (util::IsBlank(*r.role)) return failure("role cannot be empty", kInvalid);
        if (!entities::IsAssignableRole(*r.role)) return failure("invalid user role", kInvalid);
    }
    return std::nullopt;
}

CheckResult UserValidatorImpl::ValidateUserID(const util::Uuid& id) const {
    if (util::is_nil(id)) return failure("user_id is required", kRequired);
    return std::nullopt;
}

}  // namespace pos::validator
