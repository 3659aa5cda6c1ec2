/*
 * Reads and writes user accounts, mapping rows to entities with ScanUserRow. Fixed queries use the
 * prepared statements, while Count and List share a query built from checked filters. Timestamps
 * come from the application's clock and are bound as parameters, not taken from the database's
 * now(). Create and Update read back only the times and patch them into the caller's record. The
 * narrower writes, for deletion, active status and password, match on id and organization together
 * and require an affected row.
 */
#include "internal/repository/user_repository.hpp"

#include <array>
#include <string>
#include <string_view>

#include "internal/repository/paged_query.hpp"
#include "internal/repository/scan.hpp"

namespace pos::repository {

namespace {

// Shared by the fixed selects and the paged query, so ScanUserRow can read the result of either. A
// column it reads must be listed here.
constexpr const char* kUserColumns =
    "id, organization_id, outlet_id, name, email, password_hash, role, permissions, is_active, "
    "created_at, updated_at";
// Has to stay above the statements built from it, because strings at namespace scope are
// initialized in the order they are defined.
const std::string kSelectUsers = std::string("SELECT ") + kUserColumns + " FROM users";

// Finds the user in whichever organization it belongs to; the next statement is the variant
// limited to one organization.
const db::Statement kSelectUserByID{"users_select_by_id", kSelectUsers + " WHERE id = $1 ORDER BY id LIMIT 1"};
const db::Statement kSelectOrganizationUserByID{
    "users_select_by_id_in_organization", kSelectUsers + " WHERE id = $1 AND organization_id = $2 ORDER BY id LIMIT 1"};
// The search spans organizations. If several rows share the address, the one with the lowest id is
// returned, so repeated calls agree.
const db::Statement kSelectUserByEmail{"users_select_by_email", kSelectUsers + " WHERE email = $1 ORDER BY id LIMIT 1"};
// Without an ORDER BY, PostgreSQL promises no row order here or in the role and active-user
// selects.
const db::Statement kSelectUsersByOrganization{"users_select_by_organization",
                                               kSelectUsers + " WHERE organization_id = $1"};
const db::Statement kSelectUsersByRole{"users_select_by_role", kSelectUsers + " WHERE role = $1"};
const db::Statement kSelectActiveUsers{"users_select_active",
                                       kSelectUsers + " WHERE organization_id = $1 AND is_active = $2"};
// $8 is bound as JSON text and cast to jsonb. Only the times are returned, as the caller already
// holds the other values.
const db::Statement kInsertUser{
    "users_insert",
    "INSERT INTO users (id, organization_id, outlet_id, name, email, password_hash, role, permissions, "
    "is_active, created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8::jsonb, $9, $10, $11) "
    "RETURNING created_at, updated_at"};
// The numbering differs from the insert: with no password hash, role moves from $7 to $6 and the
// columns after it shift too. organization_id is a written column here, and id alone selects the
// row.
const db::Statement kUpdateUser{
    "users_update",
    "UPDATE users SET organization_id = $2, outlet_id = $3, name = $4, email = $5, "
    "role = $6, permissions = $7::jsonb, is_active = $8, updated_at = $9 WHERE id = $1 "
    "RETURNING updated_at"};
// Removes the row itself; this table's queries have no deleted marker to filter on.
const db::Statement kDeleteUser{"users_delete", "DELETE FROM users WHERE id = $1 AND organization_id = $2"};
const db::Statement kUpdateUserPassword{
    "users_update_password",
    "UPDATE users SET password_hash = $3, updated_at = $4 WHERE id = $1 AND organization_id = $2"};
const db::Statement kUpdateUserActiveStatus{
    "users_update_active", "UPDATE users SET is_active = $3, updated_at = $4 WHERE id = $1 AND organization_id = $2"};

// The only columns a filter may name.
constexpr std::array<std::string_view, 4> kFilterColumns = {"organization_id", "role", "outlet_id", "is_active"};

// Returns a Result, unlike the unit and vendor readers, because the stored permissions may fail to
// convert into a JSON map.
Result<entities::User> ScanUserRow(const db::Row& row, std::string_view prefix = "") {
    RowReader r(row, prefix);
    // Read ahead of the entity so that a failure can be returned before anything is built; the
    // value is then moved in, not copied.
    auto perms = r.metadata("permissions");
    if (!perms) return fail(perms.error());
    // Built member by member in place, so no default map is made and thrown away.
    return entities::User{.id = r.uuid("id"),
                          .organization_id = r.uuid("organization_id"),
                          .outlet_id = r.opt_uuid("outlet_id"),
                          .name = r.text("name"),
                          .email = r.text("email"),
                          .password_hash = r.text("password_hash"),
                          .role = r.text("role"),
                          .permissions = std::move(*perms),
                          .is_active = r.boolean("is_active"),
                          .created_at = r.time("created_at"),
                          .updated_at = r.time("updated_at")};
}

// The two times a write gives back (either may be absent from the statement).
struct WrittenTimes {
    // Empty when the column was NULL or the statement didn't return it.
    std::optional<util::Timestamp> created_at;
    std::optional<util::Timestamp> updated_at;
};
WrittenTimes ScanWrittenTimesRow(const db::Row& row, std::string_view prefix) {
    RowReader r(row, prefix);
    return WrittenTimes{r.opt_time("created_at"), r.opt_time("updated_at")};
}
// kUpdateUser returns updated_at alone, so created_at is left empty here instead of being looked
// up in a row that lacks it.
WrittenTimes ScanUpdatedTimeRow(const db::Row& row, std::string_view prefix) {
    return WrittenTimes{std::nullopt, RowReader(row, prefix).opt_time("updated_at")};
}

// Count and List both start here, so the same filters select the same rows for each.
Result<PagedQuery> list_query(const Filters& filters) {
    PagedQuery q("users", kUserColumns, "COUNT(*)");
    // Filter keys are checked against kFilterColumns before any SQL runs. A key such as "email" is
    // refused with an error, not ignored, which would have widened the result.
    if (auto st = AddEqualityFilters(q, filters, kFilterColumns); !st) return fail(st.error());
    return q;
}

// The permissions as stored: an absent object takes the column default '{}'.
util::JsonMap stored_permissions(const entities::User& u) {
    // Tests for JSON null, not for emptiness: null becomes {}, while an object that is already
    // empty goes through as it is.
    if (u.permissions.is_null()) return util::JsonMap::object();
    return u.permissions;
}

}  // namespace

Result<std::int64_t> UserRepositoryImpl::Count(const appcontext::Context& ctx, const Filters& filters) {
    auto q = list_query(filters);
    if (!q) return fail(q.error());
    return db_->run<std::int64_t>(ctx, [&](db::Session& s) -> Result<std::int64_t> { return q->count(s); });
}

Status UserRepositoryImpl::Create(const appcontext::Context& ctx, entities::User& user) {
    // Must come before the parameters are filled, since they copy the id and other fields that
    // this call may set.
    user.BeforeCreate();
    // Taken once and bound as both $10 and $11, so a new user starts with equal creation and
    // update times.
    auto now = util::now_local();
    db::Params params;
    // The order follows $1 to $11 of kInsertUser, and the fields are bound by position alone.
    // Swapping two text fields, such as name and email, would raise no type error.
    params.add(user.id).add(user.organization_id).add(user.outlet_id).add(user.name).add(user.email)
        .add(user.password_hash).add(user.role).add_json(stored_permissions(user)).add(user.is_active)
        .add(now).add(now);
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        auto times = ScanOne(s.exec(kInsertUser, params), ScanWrittenTimesRow);
        if (times) {
            user.created_at = times->created_at.value_or(util::Timestamp{});
            user.updated_at = times->updated_at.value_or(util::Timestamp{});
        }
        // Brings the record in line with what stored_permissions sent, so the caller sees {} as a
        // later read would.
        if (user.permissions.is_null()) user.permissions = util::JsonMap::object();
        return ok();
    });
}

Status UserRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id,
                                  const util::Uuid& organizationID) {
    db::Params params;
    params.add(id).add(organizationID);
    // A delete that matches nothing still succeeds in SQL, so the affected count is what tells the
    // caller that the user wasn't there.
    return db_->run<void>(ctx, [&](db::Session& s) { return RequireAffected(s.exec(kDeleteUser, params)); });
}

Result<std::vector<entities::User>> UserRepositoryImpl::GetActiveUsers(const appcontext::Context& ctx,
                                                                       const util::Uuid& organizationID) {
    db::Params params;
    // The flag is $2 of kSelectActiveUsers, so the same statement could select inactive users if
    // false were bound.
    params.add(organizationID).add(true);
    return db_->run<std::vector<entities::User>>(ctx, [&](db::Session& s) {
        return ScanRows(s.exec(kSelectActiveUsers, params), ScanUserRow);
    });
}

Result<entities::User> UserRepositoryImpl::GetByEmail(const appcontext::Context& ctx, const std::string& email) {
    db::Params params;
    params.add(email);
    return db_->run<entities::User>(ctx, [&](db::Session& s) {
        return ScanOne(s.exec(kSelectUserByEmail, params), ScanUserRow);
    });
}

Result<entities::User> UserRepositoryImpl::GetByID(const appcontext::Context& ctx, const util::Uuid& id) {
    db::Params params;
    params.add(id);
    return db_->run<entities::User>(ctx, [&](db::Session& s) {
        return ScanOne(s.exec(kSelectUserByID, params), ScanUserRow);
    });
}

Result<entities::User> UserRepositoryImpl::GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                   const util::Uuid& organizationID) {
    return db_->run<entities::User>(ctx, [&](db::Session& s) {
        // The organization is part of the SQL condition, so another organization's user looks
        // exactly like an id that doesn't exist.
        return ScanOne(s.exec(kSelectOrganizationUserByID, db::Params().add(id).add(organizationID)), ScanUserRow);
    });
}

Result<std::vector<entities::User>> UserRepositoryImpl::GetByOrganizationID(const appcontext::Context& ctx,
                                                                            const util::Uuid& organizationID) {
    db::Params params;
    params.add(organizationID);
    return db_->run<std::vector<entities::User>>(ctx, [&](db::Session& s) {
        return ScanRows(s.exec(kSelectUsersByOrganization, params), ScanUserRow);
    });
}

// No organization is involved: the result holds users with this role from all of them, whether
// active or not. The role is compared exactly, including case.
Result<std::vector<entities::User>> UserRepositoryImpl::GetByRole(const appcontext::Context& ctx, const std::string& role) {
    db::Params params;
    params.add(role);
    return db_->run<std::vector<entities::User>>(ctx, [&](db::Session& s) {
        return ScanRows(s.exec(kSelectUsersByRole, params), ScanUserRow);
    });
}

Result<PagedRows<entities::User>> UserRepositoryImpl::List(const appcontext::Context& ctx, const Filters& filters,
                                                           std::int64_t limit, std::int64_t offset) {
    auto q = list_query(filters);
    // A refused filter ends the call here, before the database is used.
    if (!q) return fail(q.error());
    // Takes a raw limit and offset, unlike the page-based run used for units and vendors. With
    // limit 20 and offset 40, the page starts at the 41st matching row.
    return db_->run<PagedRows<entities::User>>(
        ctx, [&](db::Session& s) { return q->run_window(s, limit, offset, ScanUserRow); });
}

Status UserRepositoryImpl::Update(const appcontext::Context& ctx, entities::User& user) {
    db::Params params;
    // The password hash is left out: it changes only through UpdatePassword, so
    // a password changed at the same moment is never overwritten by the hash
    // this record was read with.
    params.add(user.id).add(user.organization_id).add(user.outlet_id).add(user.name).add(user.email)
        .add(user.role).add_json(stored_permissions(user)).add(user.is_active).add(util::now_local());
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        auto times = ScanOne(s.exec(kUpdateUser, params), ScanUpdatedTimeRow);
        // Only this time is copied back; the other fields stay as the caller set them. The
        // record's password_hash was not written, so it may differ from the stored one.
        if (times && times->updated_at) user.updated_at = *times->updated_at;
        return ok();
    });
}

Status UserRepositoryImpl::UpdateActiveStatus(const appcontext::Context& ctx, const util::Uuid& id,
                                              const util::Uuid& organizationID, bool isActive) {
    db::Params params;
    // The order follows kUpdateUserActiveStatus: $1 and $2 pick the row, $3 is the flag and $4 the
    // update time.
    params.add(id).add(organizationID).add(isActive).add(util::now_local());
    return db_->run<void>(ctx,
                          [&](db::Session& s) { return RequireAffected(s.exec(kUpdateUserActiveStatus, params)); });
}

// Stores the given text as it is, so hashing must be done by the caller. Outside Create, this is
// the only write to password_hash.
Status UserRepositoryImpl::UpdatePassword(const appcontext::Context& ctx, const util::Uuid& id,
                                          const util::Uuid& organizationID, const std::string& passwordHash) {
    db::Params params;
    params.add(id).add(organizationID).add(passwordHash).add(util::now_local());
    return db_->run<void>(ctx, [&](db::Session& s) { return RequireAffected(s.exec(kUpdateUserPassword, params)); });
}

}  // namespace pos::repository
