/*
 * Answers role, permission and outlet questions from the values already held in the user record,
 * and fills in a missing id.
 */
#include "internal/entities/user_entity.hpp"

namespace pos::entities {

bool IsAssignableRole(std::string_view role) {
    return role == roles::Admin || role == roles::Manager || role == roles::Cashier || role == roles::Waiter;
}

void User::BeforeCreate() {
    if (util::is_nil(id)) id = util::new_uuid();
}

bool User::HasPermission(std::string_view key) const {
    if (role == roles::Admin) return true;
    if (!permissions.is_object()) return false;
    auto it = permissions.find(std::string(key));
    // The type test comes before the read, so a stored 1 or "true" text counts as not granted.
    return it != permissions.end() && it->is_boolean() && it->get<bool>();
}

bool User::CanAccessOutlet(const util::Uuid& outletID) const {
    if (role == roles::Admin) return true;
    return outlet_id.has_value() && *outlet_id == outletID;
}

}  // namespace pos::entities
