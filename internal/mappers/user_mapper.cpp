/*
 * Moves users from record to domain model to reply, and turns user requests into domain requests.
 * The outbound functions name every member they set, while the ToModel overloads list values by
 * position and are chosen by the contract type passed in.
 */
#include "internal/mappers/user_mapper.hpp"

namespace pos::mappers {

// Built member by member in place, so no default permissions map is made and thrown away.
models::UserResponse UserEntityToResponse(entities::User u) {
    // Members are named in the order the struct declares them, which C++ requires here; reordering
    // the struct means reordering this list. Each moved text is read once, so no initializer sees
    // a value already moved away.
    return models::UserResponse{.id = u.id,
                                .organization_id = u.organization_id,
                                .outlet_id = u.outlet_id,
                                .name = std::move(u.name),
                                .email = std::move(u.email),
                                .role = std::move(u.role),
                                .permissions = std::move(u.permissions),
                                .is_active = u.is_active,
                                .created_at = u.created_at,
                                .updated_at = u.updated_at};
}

contract::UserResponse UserModelResponseToResponse(models::UserResponse u) {
    return contract::UserResponse{.id = u.id,
                                  .organization_id = u.organization_id,
                                  .outlet_id = u.outlet_id,
                                  .name = std::move(u.name),
                                  .email = std::move(u.email),
                                  .role = std::move(u.role),
                                  .permissions = std::move(u.permissions),
                                  .is_active = u.is_active,
                                  .created_at = u.created_at,
                                  .updated_at = u.updated_at};
}

std::vector<contract::UserResponse> UserResponsesToResponses(const std::vector<models::UserResponse>& users) {
    std::vector<contract::UserResponse> out;
    out.reserve(users.size());
    // The list is const, so each user is copied into the by-value parameter and that copy is then
    // moved from; the caller's list stays intact.
    for (const auto& u : users) out.push_back(UserModelResponseToResponse(u));
    return out;
}

// The values must stand in the target's member order. Name, email and role lie side by side, and a
// swap among values of the same type would compile unnoticed.
models::CreateUserRequest ToModel(const contract::CreateUserRequest& r) {
    return {r.organization_id, r.outlet_id, r.name, r.email, r.password, r.role, r.permissions};
}

// The order differs from the create request: outlet_id comes after role here, not before name. No
// password is carried; that goes through the change-password request.
models::UpdateUserRequest ToModel(const contract::UpdateUserRequest& r) {
    return {r.name, r.email, r.role, r.outlet_id, r.is_active, r.permissions};
}

models::ChangePasswordRequest ToModel(const contract::ChangePasswordRequest& r) {
    return {r.current_password, r.new_password};
}

models::UpdateUserOutletRequest ToModel(const contract::UpdateUserOutletRequest& r) { return {r.outlet_id}; }

// Page and limit pass on as received; no default or upper bound is applied here.
models::ListUsersRequest ToModel(const contract::ListUsersRequest& r) {
    return {r.page, r.limit, r.role, r.outlet_id, r.is_active, r.organization_id};
}

}  // namespace pos::mappers
