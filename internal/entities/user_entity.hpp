#pragma once
// The users table: one row per person who logs in.

#include <optional>
#include <string>
#include <string_view>

#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::entities {

// Role names, compared exactly.
using UserRole = std::string;
namespace roles {
inline constexpr std::string_view SuperAdmin = "superadmin";
inline constexpr std::string_view Admin = "admin";
inline constexpr std::string_view Manager = "manager";
inline constexpr std::string_view Cashier = "cashier";
inline constexpr std::string_view Waiter = "waiter";
}  // namespace roles

// True for the roles that sign-up and user administration may give:
// "admin", "manager", "cashier", "waiter".
bool IsAssignableRole(std::string_view role);

// Free-form JSON object of the "permissions" column (sorted keys).
using Permissions = util::JsonMap;

struct User {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::optional<util::Uuid> outlet_id;   // NULL when the user has no outlet
    std::string name;
    std::string email;
    std::string password_hash;             // never written to JSON
    UserRole role;
    Permissions permissions = Permissions::object();
    bool is_active = true;
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    static constexpr const char* TableName() { return "users"; }

    // Gives an all-zero id a fresh random UUID; keeps any other id.
    void BeforeCreate();

    // True for "admin"; otherwise only when permissions[key] is the JSON value true.
    bool HasPermission(std::string_view key) const;
    // True for "admin"; otherwise only when outlet_id is set and equals the id.
    bool CanAccessOutlet(const util::Uuid& outletID) const;
};

}  // namespace pos::entities
