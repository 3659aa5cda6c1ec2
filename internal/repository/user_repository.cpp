#include "internal/repository/user_repository.hpp"

#include <array>
#include <string_view>

namespace pos::repository {

namespace {

constexpr const char* kUserColumns =
    "id, organization_id, outlet_id, name, email, password_hash, role, permissions, is_active, "
    "created_at, updated_at";

constexpr const char* kSelectUserByID =
    "SELECT id, organization_id, outlet_id, name, email, password_hash, role, permissions, is_active, "
    "created_at, updated_at FROM users WHERE id = $1 ORDER BY id LIMIT 1";
constexpr const char* kSelectUserByEmail =
    "SELECT id, organization_id, outlet_id, name, email, password_hash, role, permissions, is_active, "
    "created_at, updated_at FROM users WHERE email = $1 ORDER BY id LIMIT 1";
constexpr const char* kSelectUsersByOrganization =
    "SELECT id, organization_id, outlet_id, name, email, password_hash, role, permissions, is_active, "
    "created_at, updated_at FROM users WHERE organization_id = $1";
constexpr const char* kSelectUsersByRole =
    "SELECT id, organization_id, outlet_id, name, email, password_hash, role, permissions, is_active, "
    "created_at, updated_at FROM users WHERE role = $1";
constexpr const char* kSelectActiveUsers =
    "SELECT id, organization_id, outlet_id, name, email, password_hash, role, permissions, is_active, "
    "created_at, updated_at FROM users WHERE organization_id = $1 AND is_active = $2";
constexpr const char* kInsertUser =
    "INSERT INTO users (id, organization_id, outlet_id, name, email, password_hash, role, permissions, "
    "is_active, created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8::jsonb, $9, $10, $11) "
    "RETURNING created_at, updated_at";
constexpr const char* kUpdateUser =
    "UPDATE users SET organization_id = $2, outlet_id = $3, name = $4, email = $5, password_hash = $6, "
    "role = $7, permissions = $8::jsonb, is_active = $9, updated_at = $10 WHERE id = $1 "
    "RETURNING updated_at";
constexpr const char* kDeleteUser = "DELETE FROM users WHERE id = $1";
constexpr const char* kUpdateUserPassword =
    "UPDATE users SET password_hash = $2, updated_at = $3 WHERE id = $1";
constexpr const char* kUpdateUserActiveStatus =
    "UPDATE users SET is_active = $2, updated_at = $3 WHERE id = $1";
constexpr const char* kCountUsers = "SELECT COUNT(*) AS count FROM users";

// The only columns a filter may name.
constexpr std::array<std::string_view, 4> kFilterColumns = {"organization_id", "role", "outlet_id", "is_active"};

Result<entities::User> scan_user(const db::Row& r) {
    entities::User u;
    u.id = db::get_uuid(r, "id");
    u.organization_id = db::get_uuid(r, "organization_id");
    u.outlet_id = db::get_opt_uuid(r, "outlet_id");
    u.name = db::get_text(r, "name");
    u.email = db::get_text(r, "email");
    u.password_hash = db::get_text(r, "password_hash");
    u.role = db::get_text(r, "role");
    auto perms = db::get_metadata(r, "permissions");
    if (!perms) return fail(perms.error());
    u.permissions = std::move(*perms);
    u.is_active = db::get_bool(r, "is_active");
    u.created_at = db::get_time(r, "created_at");
    u.updated_at = db::get_time(r, "updated_at");
    return u;
}

Result<std::vector<entities::User>> scan_users(const db::Rows& res) {
    std::vector<entities::User> out;
    out.reserve(res.size());
    for (const auto& row : res) {
        auto u = scan_user(row);
        if (!u) return fail(u.error());
        out.push_back(std::move(*u));
    }
    return out;
}

Result<entities::User> first_user(const db::Rows& res) {
    if (res.empty()) return fail(Error::not_found());
    return scan_user(res[0]);
}

// The permissions as stored: an absent object takes the column default '{}'.
util::JsonMap stored_permissions(const entities::User& u) {
    if (u.permissions.is_null()) return util::JsonMap::object();
    return u.permissions;
}

Result<std::string> where_clause(const Filters& filters, db::Params& params) {
    return BuildEqualityWhere(filters, kFilterColumns, params);
}

}  // namespace

Result<std::int64_t> UserRepositoryImpl::Count(const appcontext::Context& ctx, const Filters& filters) {
    db::Params params;
    auto where = where_clause(filters, params);
    if (!where) return fail(where.error());
    return db_->run<std::int64_t>(ctx, [&](db::Session& s) -> Result<std::int64_t> {
        auto res = s.exec(std::string(kCountUsers) + *where, params);
        return res.empty() ? 0 : db::get_int(res[0], "count");
    });
}

Status UserRepositoryImpl::Create(const appcontext::Context& ctx, entities::User& user) {
    user.BeforeCreate();
    auto now = util::now_local();
    db::Params params;
    params.add(user.id).add(user.organization_id).add(user.outlet_id).add(user.name).add(user.email)
        .add(user.password_hash).add(user.role).add_json(stored_permissions(user)).add(user.is_active)
        .add(now).add(now);
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        auto res = s.exec(kInsertUser, params);
        if (!res.empty()) {
            user.created_at = db::get_time(res[0], "created_at");
            user.updated_at = db::get_time(res[0], "updated_at");
        }
        if (user.permissions.is_null()) user.permissions = util::JsonMap::object();
        return ok();
    });
}

Status UserRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id) {
    db::Params params;
    params.add(id);
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kDeleteUser, params);
        return ok();
    });
}

Result<std::vector<entities::User>> UserRepositoryImpl::GetActiveUsers(const appcontext::Context& ctx,
                                                                       const util::Uuid& organizationID) {
    db::Params params;
    params.add(organizationID).add(true);
    return db_->run<std::vector<entities::User>>(ctx, [&](db::Session& s) {
        return scan_users(s.exec(kSelectActiveUsers, params));
    });
}

Result<entities::User> UserRepositoryImpl::GetByEmail(const appcontext::Context& ctx, const std::string& email) {
    db::Params params;
    params.add(email);
    return db_->run<entities::User>(ctx, [&](db::Session& s) {
        return first_user(s.exec_prepared("users_select_by_email", kSelectUserByEmail, params));
    });
}

Result<entities::User> UserRepositoryImpl::GetByID(const appcontext::Context& ctx, const util::Uuid& id) {
    db::Params params;
    params.add(id);
    return db_->run<entities::User>(ctx, [&](db::Session& s) {
        return first_user(s.exec_prepared("users_select_by_id", kSelectUserByID, params));
    });
}

Result<std::vector<entities::User>> UserRepositoryImpl::GetByOrganizationID(const appcontext::Context& ctx,
                                                                            const util::Uuid& organizationID) {
    db::Params params;
    params.add(organizationID);
    return db_->run<std::vector<entities::User>>(ctx, [&](db::Session& s) {
        return scan_users(s.exec(kSelectUsersByOrganization, params));
    });
}

Result<std::vector<entities::User>> UserRepositoryImpl::GetByRole(const appcontext::Context& ctx, const std::string& role) {
    db::Params params;
    params.add(role);
    return db_->run<std::vector<entities::User>>(ctx, [&](db::Session& s) {
        return scan_users(s.exec(kSelectUsersByRole, params));
    });
}

Result<PagedRows<entities::User>> UserRepositoryImpl::List(const appcontext::Context& ctx, const Filters& filters,
                                                           std::int64_t limit, std::int64_t offset) {
    db::Params params;
    auto where = where_clause(filters, params);
    if (!where) return fail(where.error());
    db::Params pageParams = params;
    std::string pageSql = std::string("SELECT ") + kUserColumns + " FROM users" + *where + " LIMIT " +
                          pageParams.next_placeholder();
    pageParams.add(limit);
    pageSql += " OFFSET " + pageParams.next_placeholder();
    pageParams.add(offset);

    return db_->run<PagedRows<entities::User>>(ctx, [&](db::Session& s) -> Result<PagedRows<entities::User>> {
        PagedRows<entities::User> page;
        auto counted = s.exec(std::string(kCountUsers) + *where, params);
        page.total = counted.empty() ? 0 : db::get_int(counted[0], "count");
        auto users = scan_users(s.exec(pageSql, pageParams));
        if (!users) return fail(users.error());
        page.rows = std::move(*users);
        return page;
    });
}

Status UserRepositoryImpl::Update(const appcontext::Context& ctx, entities::User& user) {
    db::Params params;
    params.add(user.id).add(user.organization_id).add(user.outlet_id).add(user.name).add(user.email)
        .add(user.password_hash).add(user.role).add_json(stored_permissions(user)).add(user.is_active)
        .add(util::now_local());
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        auto res = s.exec(kUpdateUser, params);
        if (!res.empty()) user.updated_at = db::get_time(res[0], "updated_at");
        return ok();
    });
}

Status UserRepositoryImpl::UpdateActiveStatus(const appcontext::Context& ctx, const util::Uuid& id, bool isActive) {
    db::Params params;
    params.add(id).add(isActive).add(util::now_local());
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kUpdateUserActiveStatus, params);
        return ok();
    });
}

Status UserRepositoryImpl::UpdatePassword(const appcontext::Context& ctx, const util::Uuid& id,
                                          const std::string& passwordHash) {
    db::Params params;
    params.add(id).add(passwordHash).add(util::now_local());
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kUpdateUserPassword, params);
        return ok();
    });
}

}  // namespace pos::repository
