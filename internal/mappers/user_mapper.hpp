#pragma once
// Conversions of users between the record, the domain model and the reply shape.

#include <vector>

#include "internal/contract/user_contract.hpp"
#include "internal/entities/user_entity.hpp"
#include "internal/models/user_model.hpp"

namespace pos::mappers {

// The record without its password hash. Both take their source by value: a
// caller that is done with it moves it in, and its texts move along.
models::UserResponse UserEntityToResponse(entities::User u);
contract::UserResponse UserModelResponseToResponse(models::UserResponse u);
std::vector<contract::UserResponse> UserResponsesToResponses(const std::vector<models::UserResponse>& users);

models::CreateUserRequest ToModel(const contract::CreateUserRequest& r);
models::UpdateUserRequest ToModel(const contract::UpdateUserRequest& r);
models::ChangePasswordRequest ToModel(const contract::ChangePasswordRequest& r);
models::UpdateUserOutletRequest ToModel(const contract::UpdateUserOutletRequest& r);
models::ListUsersRequest ToModel(const contract::ListUsersRequest& r);

}  // namespace pos::mappers
