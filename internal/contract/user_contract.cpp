/*
 * Writes users as JSON for replies and as text for logs, and reads the bodies of user requests.
 * UserResponse has two JSON writers, to_json and to_json_text, which must be kept in step by hand,
 * while to_log_text follows Go's print format instead. The list forms build on the single-user
 * forms. Each Bind overload fills one request shape and reports only success or failure; the
 * BindJson template picks the overload by type and turns false into an error.
 */
#include "internal/contract/user_contract.hpp"

#include "internal/contract/json_fields.hpp"
#include "internal/util/shapes.hpp"

namespace pos::contract {

namespace {

// Go's %v of a decoded JSON value: a map as map[k:v ...] with sorted keys, a
// list as [a b], null as <nil>, every number as a float64 ("1e+06").
std::string value_text(const util::JsonMap& v) {
    if (v.is_null()) return "<nil>";
    if (v.is_string()) return v.get<std::string>();
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    // Integers pass through double as well, so those beyond 2^53 may lose their last digits in the
    // text.
    if (v.is_number()) return util::format_go_float(v.get<double>());
    // Only objects and lists get this far. Nested values recurse, so {"a":["x",true],"b":null}
    // gives map[a:[x true] b:<nil>], and an empty list gives [].
    std::string out = v.is_object() ? "map[" : "[";
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out += ' ';
        first = false;
        // Only object iterators have a key; asking a list iterator for one throws.
        if (v.is_object()) out += it.key() + ':';
        out += value_text(*it);
    }
    return out + "]";
}

// The permissions as %v prints them; an absent map reads map[].
std::string map_text(const util::JsonMap& m) { return m.is_null() ? "map[]" : value_text(m); }

}  // namespace

util::Json UserResponse::to_json() const {
    util::Json j = util::Json::object();
    j["id"] = util::json_uuid(id);
    j["organization_id"] = util::json_uuid(organization_id);
    j["outlet_id"] = util::json_opt_uuid(outlet_id);
    j["name"] = name;
    j["email"] = email;
    j["role"] = role;
    // A null permissions value is written as {}, so clients can rely on finding an object here.
    j["permissions"] = util::Json(permissions.is_null() ? util::JsonMap::object() : permissions);
    j["is_active"] = is_active;
    j["created_at"] = util::json_time(created_at);
    j["updated_at"] = util::json_time(updated_at);
    return j;
}

// The same members as to_json, written straight to text: the user is the
// reply of the busiest read.
Result<std::string> UserResponse::to_json_text() const {
    util::JsonObjectWriter w(384 + name.size() + email.size());
    // A member added, renamed or reordered here needs the same change in to_json, as nothing ties
    // the two together.
    w.uuid("id", id).uuid("organization_id", organization_id).uuid("outlet_id", outlet_id);
    w.text("name", name).text("email", email).text("role", role);
    // One shared empty object lets the conditional below yield a reference either way, so the
    // permissions are not copied.
    static const util::JsonMap kNoPermissions = util::JsonMap::object();
    w.value("permissions", permissions.is_null() ? kNoPermissions : permissions);
    w.boolean("is_active", is_active).time("created_at", created_at).time("updated_at", updated_at);
    return std::move(w).finish();
}

std::string UserResponse::to_log_text() const {
    std::string out;
    // Only a starting capacity: role and permissions are not counted, and the string grows if they
    // are long.
    out.reserve(320 + name.size() + email.size());
    out.append("{ID:");
    util::append_uuid(out, id);
    out.append(" OrganizationID:");
    util::append_uuid(out, organization_id);
    out.append(" OutletID:");
    if (outlet_id) {
        util::append_uuid(out, *outlet_id);
    } else {
        out.append("<nil>");
    }
    out.append(" Name:").append(name).append(" Email:").append(email).append(" Role:").append(role);
    out.append(" Permissions:").append(map_text(permissions)).append(" IsActive:").append(is_active ? "true" : "false");
    out.append(" CreatedAt:");
    util::append_rfc3339(out, created_at);
    out.append(" UpdatedAt:");
    util::append_rfc3339(out, updated_at);
    out.append("}");
    return out;
}

util::Json PaginationResponse::to_json() const {
    util::Json j = util::Json::object();
    j["total_count"] = total_count;
    j["page"] = page;
    j["limit"] = limit;
    j["total_pages"] = total_pages;
    return j;
}

util::Json ListUsersResponse::to_json() const {
    util::Json list = util::Json::array();
    for (const auto& u : users) list.push_back(u.to_json());
    util::Json j = util::Json::object();
    j["users"] = std::move(list);
    j["pagination"] = pagination.to_json();
    return j;
}

// Users are separated by single spaces, as Go prints a slice. An empty list with default
// pagination reads {Users:[] Pagination:{TotalCount:0 Page:0 Limit:0 TotalPages:0}}.
std::string ListUsersResponse::to_log_text() const {
    std::string out = "{Users:[";
    for (std::size_t i = 0; i < users.size(); ++i) {
        if (i) out += ' ';
        out += users[i].to_log_text();
    }
    out += "] Pagination:{TotalCount:" + std::to_string(pagination.total_count) +
           " Page:" + std::to_string(pagination.page) + " Limit:" + std::to_string(pagination.limit) +
           " TotalPages:" + std::to_string(pagination.total_pages) + "}}";
    return out;
}

// The && chain stops at the first field that fails, leaving the earlier ones already written to
// out. Callers must discard out on false, as BindJson does by returning only the error.
bool Bind(const nlohmann::json& body, CreateUserRequest& out) {
    if (!fields::IsDecodableBody(body)) return false;
    return fields::ReadUuid(body, "organization_id", out.organization_id) &&
           fields::ReadOptUuid(body, "outlet_id", out.outlet_id) && fields::ReadString(body, "name", out.name) &&
           fields::ReadString(body, "email", out.email) && fields::ReadString(body, "password", out.password) &&
           fields::ReadString(body, "role", out.role) && fields::ReadOptObject(body, "permissions", out.permissions);
}

// Every field lands in an optional, so a partial update can tell a field that was not given from
// one set to false or empty text.
bool Bind(const nlohmann::json& body, UpdateUserRequest& out) {
    if (!fields::IsDecodableBody(body)) return false;
    return fields::ReadOptString(body, "name", out.name) && fields::ReadOptString(body, "email", out.email) &&
           fields::ReadOptString(body, "role", out.role) && fields::ReadOptUuid(body, "outlet_id", out.outlet_id) &&
           fields::ReadOptBool(body, "is_active", out.is_active) &&
           fields::ReadOptObject(body, "permissions", out.permissions);
}

// Only decodes the two texts; comparing the current password or judging the new one is left to the
// caller.
bool Bind(const nlohmann::json& body, ChangePasswordRequest& out) {
    if (!fields::IsDecodableBody(body)) return false;
    return fields::ReadString(body, "current_password", out.current_password) &&
           fields::ReadString(body, "new_password", out.new_password);
}

bool Bind(const nlohmann::json& body, UpdateUserOutletRequest& out) {
    if (!fields::IsDecodableBody(body)) return false;
    return fields::ReadUuid(body, "outlet_id", out.outlet_id);
}

}  // namespace pos::contract
