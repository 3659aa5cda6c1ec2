/*
 * Declares the login request and reply, and the function that fills the request from JSON.
 */
#pragma once
// HTTP shapes of the authentication routes.

#include <string>

#include <nlohmann/json.hpp>

#include "internal/contract/user_contract.hpp"
#include "internal/util/json.hpp"
#include "internal/util/time.hpp"

namespace pos::contract {

struct LoginRequest {
    std::string email;
    std::string password;
};

struct LoginResponse {
    std::string token;
    util::Timestamp expires_at{};
    UserResponse user;
    util::Json to_json() const;   // {"token","expires_at","user"}
};

// Failure is reported only as false, without an error text; use out only after true.
bool Bind(const nlohmann::json& body, LoginRequest& out);

}  // namespace pos::contract
