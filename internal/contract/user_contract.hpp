#pragma once
// HTTP shapes of users: the reply form of a user (never the password hash) and
// the requests of user administration.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "internal/util/error.hpp"

#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::contract {

struct UserResponse {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::optional<util::Uuid> outlet_id;   // null when the user has no outlet
    std::string name;
    std::string email;
    std::string role;
    util::JsonMap permissions = util::JsonMap::object();
    bool is_active = false;
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    // {"id","organization_id","outlet_id","name","email","role","permissions",
    //  "is_active","created_at","updated_at"}
    util::Json to_json() const;
    // The text of to_json, written without building it (a failure as to_json_text gives).
    Result<std::string> to_json_text() const;
    // The record with its field names, for log lines: {ID:... OrganizationID:... ...}.
    std::string to_log_text() const;
};

struct CreateUserRequest {
    util::Uuid organization_id{};          // replaced by the caller's organization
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

// Filled from the query string and the request context, never from a body.
struct ListUsersRequest {
    std::int64_t page = 1;
    std::int64_t limit = 10;
    std::optional<std::string> role;
    std::optional<util::Uuid> outlet_id;
    std::optional<bool> is_active;
    util::Uuid organization_id{};
};

struct PaginationResponse {
    std::int64_t total_count = 0;
    std::int64_t page = 0;
    std::int64_t limit = 0;
    std::int64_t total_pages = 0;
    util::Json to_json() const;   // {"total_count","page","limit","total_pages"}
};

struct ListUsersResponse {
    std::vector<UserResponse> users;
    PaginationResponse pagination;
    util::Json to_json() const;   // {"users","pagination"}
    std::string to_log_text() const;
};

// Body decoding; false when the body does not decode into the shape.
bool Bind(const nlohmann::json& body, CreateUserRequest& out);
bool Bind(const nlohmann::json& body, UpdateUserRequest& out);
bool Bind(const nlohmann::json& body, ChangePasswordRequest& out);
bool Bind(const nlohmann::json& body, UpdateUserOutletRequest& out);

// The body bound into T by its Bind; a body that does not bind fails with
// "json: cannot unmarshal request body" (the routes answer a fixed text).
template <class T>
Result<T> BindJson(const nlohmann::json& body) {
    T out;
    if (!Bind(body, out)) return fail(Error::invalid("json: cannot unmarshal request body"));
    return out;
}

}  // namespace pos::contract
