/*
 * Declares the user operations as an interface plus the class that forwards them to a user
 * processor. Three kinds of answer occur: a bare Status for changes that give no user back, a user
 * response for lookups and updates, and a list response that carries pagination with the users.
 * Failures travel in those return values, and the implementation shares one processor among its
 * methods.
 */
#pragma once
// The user service: contract shapes in and out, the user processor behind.

#include <memory>
#include <string>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/user_contract.hpp"
#include "internal/processor/user_processor.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::service {

// Depends on contract types for requests and replies, so callers do not handle the user models.
// The context is passed explicitly on each call and not stored, which lets one service object work
// for many requests.
class UserService {
public:
    // Lets an owner holding only a UserService pointer destroy the implementation correctly.
    virtual ~UserService() = default;
    // Activation and its counterpart DeactivateUser answer no user; a caller that wants to show
    // the new state has to fetch the user again.
    virtual Status ActivateUser(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // The id says whose password changes and the body carries the rest. Success is a plain Status,
    // so no user data comes back.
    virtual Status ChangePassword(const appcontext::Context& ctx, const util::Uuid& id,
                                  const contract::ChangePasswordRequest& req) = 0;
    virtual Result<contract::UserResponse> CreateUser(const appcontext::Context& ctx,
                                                      const contract::CreateUserRequest& req) = 0;
    virtual Status DeactivateUser(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Status DeleteUser(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // The email is passed on exactly as given, with no trimming or change of case in this service.
    virtual Result<contract::UserResponse> GetUserByEmail(const appcontext::Context& ctx, const std::string& email) = 0;
    // The user within the caller's organization (request context).
    virtual Result<contract::UserResponse> GetUserByID(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // The page and limit in the reply may differ from those in the request, because out-of-range
    // values are clamped first. Read the paging from the reply.
    virtual Result<contract::ListUsersResponse> ListUsers(const appcontext::Context& ctx,
                                                          const contract::ListUsersRequest& req) = 0;
    virtual Result<contract::UserResponse> UpdateUser(const appcontext::Context& ctx, const util::Uuid& id,
                                                      const contract::UpdateUserRequest& req) = 0;
    // Unlike UpdateUser it has no id parameter, so what it acts on is settled by the context and
    // the body alone.
    virtual Result<contract::UserResponse> UpdateUserOutlet(const appcontext::Context& ctx,
                                                            const contract::UpdateUserOutletRequest& req) = 0;
};

// Adds no caching or locking; two calls meet only in the processor they share.
class UserServiceImpl : public UserService {
public:
    // Needs a non-null processor, because the pointer is used later without a test. The argument
    // is moved in, which saves a reference count change.
    explicit UserServiceImpl(std::shared_ptr<processor::UserProcessor> userProcessor)
        : userProcessor_(std::move(userProcessor)) {}

    Status ActivateUser(const appcontext::Context& ctx, const util::Uuid& id) override;
    Status ChangePassword(const appcontext::Context& ctx, const util::Uuid& id,
                          const contract::ChangePasswordRequest& req) override;
    Result<contract::UserResponse> CreateUser(const appcontext::Context& ctx,
                                              const contract::CreateUserRequest& req) override;
    Status DeactivateUser(const appcontext::Context& ctx, const util::Uuid& id) override;
    Status DeleteUser(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<contract::UserResponse> GetUserByEmail(const appcontext::Context& ctx, const std::string& email) override;
    Result<contract::UserResponse> GetUserByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<contract::ListUsersResponse> ListUsers(const appcontext::Context& ctx,
                                                  const contract::ListUsersRequest& req) override;
    Result<contract::UserResponse> UpdateUser(const appcontext::Context& ctx, const util::Uuid& id,
                                              const contract::UpdateUserRequest& req) override;
    Result<contract::UserResponse> UpdateUserOutlet(const appcontext::Context& ctx,
                                                    const contract::UpdateUserOutletRequest& req) override;

private:
    // Co-owned with whoever else holds the processor, and set once in the constructor.
    std::shared_ptr<processor::UserProcessor> userProcessor_;
};

}  // namespace pos::service
