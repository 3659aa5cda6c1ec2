/*
 * Builds the login reply as JSON and reads the login body into a LoginRequest.
 */
#include "internal/contract/auth_contract.hpp"

#include "internal/contract/json_fields.hpp"
#include "internal/util/shapes.hpp"

namespace pos::contract {

util::Json LoginResponse::to_json() const {
    util::Json j = util::Json::object();
    j["token"] = token;
    j["expires_at"] = util::json_time(expires_at);
    j["user"] = user.to_json();
    return j;
}

// Reading stops at the first failure, so out may already hold the email when this returns false.
bool Bind(const nlohmann::json& body, LoginRequest& out) {
    if (!fields::IsDecodableBody(body)) return false;
    return fields::ReadString(body, "email", out.email) && fields::ReadString(body, "password", out.password);
}

}  // namespace pos::contract
