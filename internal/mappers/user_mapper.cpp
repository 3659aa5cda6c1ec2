#include "internal/mappers/user_mapper.hpp"

namespace pos::mappers {

models::UserResponse UserEntityToResponse(entities::User u) {
    models::UserResponse m;
    m.id = u.id;
    m.organization_id = u.organization_id;
    m.outlet_id = u.outlet_id;
    m.name = std::move(u.name);
    m.email = std::move(u.email);
    m.role = std::move(u.role);
    m.permissions = std::move(u.permissions);
    m.is_active = u.is_active;
    m.created_at = u.created_at;
    m.updated_at = u.updated_at;
    return m;
}

contract::UserResponse UserModelResponseToResponse(models::UserResponse u) {
    contract::UserResponse r;
    r.id = u.id;
    r.organization_id = u.organization_id;
    r.outlet_id = u.outlet_id;
    r.name = std::move(u.name);
    r.email = std::move(u.email);
    r.role = std::move(u.role);
    r.permissions = std::move(u.permissions);
    r.is_active = u.is_active;
    r.created_at = u.created_at;
    r.updated_at = u.updated_at;
    return r;
}

std::vector<contract::UserResponse> UserResponsesToResponses(const std::vector<models::UserResponse>& users) {
    std::vector<contract::UserResponse> out;
    out.reserve(users.size());
    for (const auto& u : users) out.push_back(UserModelResponseToResponse(u));
    return out;
}

models::CreateUserRequest ToModel(const contract::CreateUserRequest& r) {
    return {r.organization_id, r.outlet_id, r.name, r.email, r.password, r.role, r.permissions};
}

models::UpdateUserRequest ToModel(const contract::UpdateUserRequest& r) {
    return {r.name, r.email, r.role, r.outlet_id, r.is_active, r.permissions};
}

models::ChangePasswordRequest ToModel(const contract::ChangePasswordRequest& r) {
    return {r.current_password, r.new_password};
}

models::UpdateUserOutletRequest ToModel(const contract::UpdateUserOutletRequest& r) { return {r.outlet_id}; }

models::ListUsersRequest ToModel(const contract::ListUsersRequest& r) {
    return {r.page, r.limit, r.role, r.outlet_id, r.is_active, r.organization_id};
}

}  // namespace pos::mappers
