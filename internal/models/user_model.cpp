/*
 * Decides what a user may do by turning role names into ranks and comparing them, while outlet
 * access rests on the user's own outlet.
 */
#include "internal/models/user_model.hpp"

namespace pos::models {

namespace {

int role_level(std::string_view role) {
    if (role == entities::roles::Waiter) return 1;
    if (role == entities::roles::Cashier) return 2;
    if (role == entities::roles::Manager) return 3;
    if (role == entities::roles::Admin) return 4;
    return 0;
}

}  // namespace

bool User::HasPermission(std::string_view requiredRole) const { return role_level(role) >= role_level(requiredRole); }
bool User::IsManager() const { return role_level(role) >= role_level(entities::roles::Manager); }
bool User::IsAdmin() const { return role == entities::roles::Admin; }
bool User::CanAccessOutlet(const util::Uuid& outletID) const {
    if (role == entities::roles::Admin) return true;
    // The has_value test comes first, so a non-admin without an outlet gets false and the empty
    // optional is not read.
    return outlet_id.has_value() && *outlet_id == outletID;
}

}  // namespace pos::models
