#pragma once
// The rules of user administration, and the user lookups of authentication.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/entities/user_entity.hpp"
#include "internal/models/user_model.hpp"
#include "internal/repository/organization_repository.hpp"
#include "internal/repository/outlet_repository.hpp"
#include "internal/repository/user_repository.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::processor {

// The refusal of an address another user holds: given by the check before a
// write and by a write that loses its race to the unique index alike.
inline Error EmailTaken(const std::string& email) {
    return Error::conflict("user with email " + email + " already exists");
}

struct UserList {
    std::vector<models::UserResponse> users;
    std::int64_t total = 0;
};

// The by-id operations (activate, change password, deactivate, delete, update)
// work inside the caller's organization (request context): a user of another
// organization fails exactly as a missing one. The lookups GetUserByEmail,
// GetUserEntityByEmail and GetUserByID make no such comparison (authentication
// uses them before any caller is known).
class UserProcessor {
public:
    virtual ~UserProcessor() = default;
    virtual Status ActivateUser(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Status ChangePassword(const appcontext::Context& ctx, const util::Uuid& id,
                                  const models::ChangePasswordRequest& req) = 0;
    virtual Result<models::UserResponse> CreateUser(const appcontext::Context& ctx,
                                                    const models::CreateUserRequest& req) = 0;
    virtual Status DeactivateUser(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Status DeleteUser(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Result<models::UserResponse> GetUserByEmail(const appcontext::Context& ctx, const std::string& email) = 0;
    virtual Result<models::UserResponse> GetUserByID(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // The user with this id in the caller's organization (the user routes' read).
    virtual Result<models::UserResponse> GetOrganizationUserByID(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Result<entities::User> GetUserEntityByEmail(const appcontext::Context& ctx, const std::string& email) = 0;
    virtual Result<UserList> ListUsers(const appcontext::Context& ctx, const util::Uuid& organizationID,
                                       std::int64_t page, std::int64_t limit, const std::optional<std::string>& role,
                                       const std::optional<util::Uuid>& outletID,
                                       const std::optional<bool>& isActive) = 0;
    virtual Result<models::UserResponse> UpdateUser(const appcontext::Context& ctx, const util::Uuid& id,
                                                    const models::UpdateUserRequest& req) = 0;
    // The user is the caller (the user id of the request context).
    virtual Result<models::UserResponse> UpdateUserOutlet(const appcontext::Context& ctx,
                                                          const models::UpdateUserOutletRequest& req) = 0;
};


class UserProcessorImpl : public UserProcessor {
public:
    UserProcessorImpl(std::shared_ptr<repository::UserRepository> userRepo,
                      std::shared_ptr<repository::OrganizationRepository> organizationRepo,
                      std::shared_ptr<repository::OutletRepository> outletRepo)
        : userRepo_(std::move(userRepo)), organizationRepo_(std::move(organizationRepo)),
          outletRepo_(std::move(outletRepo)) {}

    Status ActivateUser(const appcontext::Context& ctx, const util::Uuid& id) override;
    Status ChangePassword(const appcontext::Context& ctx, const util::Uuid& id,
                          const models::ChangePasswordRequest& req) override;
    Result<models::UserResponse> CreateUser(const appcontext::Context& ctx, const models::CreateUserRequest& req) override;
    Status DeactivateUser(const appcontext::Context& ctx, const util::Uuid& id) override;
    Status DeleteUser(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<models::UserResponse> GetUserByEmail(const appcontext::Context& ctx, const std::string& email) override;
    Result<models::UserResponse> GetUserByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<models::UserResponse> GetOrganizationUserByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<entities::User> GetUserEntityByEmail(const appcontext::Context& ctx, const std::string& email) override;
    Result<UserList> ListUsers(const appcontext::Context& ctx, const util::Uuid& organizationID, std::int64_t page,
                               std::int64_t limit, const std::optional<std::string>& role,
                               const std::optional<util::Uuid>& outletID,
                               const std::optional<bool>& isActive) override;
    Result<models::UserResponse> UpdateUser(const appcontext::Context& ctx, const util::Uuid& id,
                                            const models::UpdateUserRequest& req) override;
    Result<models::UserResponse> UpdateUserOutlet(const appcontext::Context& ctx,
                                                  const models::UpdateUserOutletRequest& req) override;

private:
    // The user by id within the caller's organization, or "user not found: ...".
    Result<entities::User> loadOwnedUser(const appcontext::Context& ctx, const util::Uuid& id);
    // The outlet by id within the organization, or "outlet not found: ...".
    Status requireOutletOf(const appcontext::Context& ctx, const util::Uuid& outletID, const util::Uuid& organizationID);

    std::shared_ptr<repository::UserRepository> userRepo_;
    std::shared_ptr<repository::OrganizationRepository> organizationRepo_;
    std::shared_ptr<repository::OutletRepository> outletRepo_;
};

}  // namespace pos::processor
