/*
 * Splits the checks into an abstract interface and a single implementation, so callers can depend
 * on the interface alone. Each check takes its request by const reference and reports through the
 * returned CheckResult, leaving the request unchanged. An empty result means success, so `if (auto
 * bad = ...)` enters its branch on failure.
 */
#pragma once
// Request checks of user administration.

#include <optional>
#include <string>

#include "internal/contract/user_contract.hpp"
#include "internal/util/uuid.hpp"
#include "internal/validator/check_failure.hpp"

namespace pos::validator {

// Nothing when the check passed, else the failure ("303" or "310").
using CheckResult = std::optional<CheckFailure>;

// A new check must be added here as a pure virtual and in UserValidatorImpl as an override, or the
// latter becomes abstract and can no longer be created.
class UserValidator {
public:
    virtual ~UserValidator() = default;
    virtual CheckResult ValidateChangePasswordRequest(const contract::ChangePasswordRequest& r) const = 0;
    virtual CheckResult ValidateCreateUserRequest(const contract::CreateUserRequest& r) const = 0;
    virtual CheckResult ValidateListUsersRequest(const contract::ListUsersRequest& r) const = 0;
    virtual CheckResult ValidateUpdateUserOutletRequest(const contract::UpdateUserOutletRequest& r) const = 0;
    virtual CheckResult ValidateUpdateUserRequest(const contract::UpdateUserRequest& r) const = 0;
    virtual CheckResult ValidateUserID(const util::Uuid& id) const = 0;
};

class UserValidatorImpl : public UserValidator {
public:
    CheckResult ValidateChangePasswordRequest(const contract::ChangePasswordRequest& r) const override;
    CheckResult ValidateCreateUserRequest(const contract::CreateUserRequest& r) const override;
    CheckResult ValidateListUsersRequest(const contract::ListUsersRequest& r) const override;
    CheckResult ValidateUpdateUserOutletRequest(const contract::UpdateUserOutletRequest& r) const override;
    CheckResult ValidateUpdateUserRequest(const contract::UpdateUserRequest& r) const override;
    CheckResult ValidateUserID(const util::Uuid& id) const override;
};

}  // namespace pos::validator
