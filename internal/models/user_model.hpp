#pragma once
// The domain user (the stored row without its password hash) and the requests
// of user administration.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "internal/entities/user_entity.hpp"
#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::models {

struct User {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::optional<util::Uuid> outlet_id;
    std::string name;
    std::string email;
    entities::UserRole role;
    entities::Permissions permissions = entities::Permissions::object();
    bool is_active = false;
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    // Role levels: waiter 1, cashier 2, manager 3, admin 4, anything else 0;
    // true when this user's level reaches the required role's level.
    bool HasPermission(std::string_view requiredRole) const;
    bool IsManager() const;
    bool IsAdmin() const;
    bool CanAccessOutlet(const util::Uuid& outletID) const;
};

using UserResponse = User;

struct CreateUserRequest {
    util::Uuid organization_id{};
    std::optional<util::Uuid> outlet_id;
    std::string name;
    std::string email;
    std::string password;
    std::string role;
    std::optional<util::JsonMap> permissions;
};

struct UpdateUserRequest {
    std::optional<std::string> name;
    std::optional<std::string> email;
    std::optional<std::string> role;
    std::optional<util::Uuid> outlet_id;
    std::optional<bool> is_active;
    std::optional<util::JsonMap> permissions;
};

struct ChangePasswordRequest {
    std::string current_password;
    std::string new_password;
};

struct UpdateUserOutletRequest {
    util::Uuid outlet_id{};
};

struct ListUsersRequest {
    std::int64_t page = 1;
    std::int64_t limit = 10;
    std::optional<std::string> role;
    std::optional<util::Uuid> outlet_id;
    std::optional<bool> is_active;
    util::Uuid organization_id{};
};

}  // namespace pos::models
