/*
 * Runs user administration over three stores: users, organizations and outlets. Changes made by
 * user id first load the user, then check what the request refers to, and write last, so a refused
 * request leaves the stored user untouched. Store errors are wrapped with a text that tells which
 * step failed. A taken e-mail address is detected both by a lookup before the write and by a
 * conflict from the write itself. New passwords reach the store only as hashes.
 */
#include "internal/processor/user_processor.hpp"

#include "internal/mappers/user_mapper.hpp"
#include "internal/util/password.hpp"

namespace pos::processor {

// Another organization's user fails exactly as a missing one.
Result<entities::User> UserProcessorImpl::loadOwnedUser(const appcontext::Context& ctx, const util::Uuid& id) {
    auto user = userRepo_->GetByID(ctx, id, appcontext::CallerOrganizationID(ctx));
    // The prefix is added once, here. Callers return this error as it is; wrapping it again would
    // double the text.
    if (!user) return fail(user.error().wrap("user not found"));
    return user;
}

// Only the existence of the outlet matters, so the entity is dropped and a Status returned. The
// organization is a parameter because CreateUser passes the one from the request and UpdateUser
// the one of the stored user.
Status UserProcessorImpl::requireOutletOf(const appcontext::Context& ctx, const util::Uuid& outletID,
                                          const util::Uuid& organizationID) {
    auto outlet = outletRepo_->GetByID(ctx, outletID, organizationID);
    if (!outlet) return fail(outlet.error().wrap("outlet not found"));
    return ok();
}

Status UserProcessorImpl::ActivateUser(const appcontext::Context& ctx, const util::Uuid& id) {
    // Loaded only for its error: a missing user is reported before the write is tried. The present
    // state is not looked at, so an active user is simply written as active again.
    auto user = loadOwnedUser(ctx, id);
    if (!user) return fail(user.error());
    if (auto st = userRepo_->UpdateActiveStatus(ctx, id, appcontext::CallerOrganizationID(ctx), true); !st)
        return fail(st.error().wrap("failed to activate user"));
    return ok();
}

Status UserProcessorImpl::ChangePassword(const appcontext::Context& ctx, const util::Uuid& id,
                                         const models::ChangePasswordRequest& req) {
    auto user = loadOwnedUser(ctx, id);
    if (!user) return fail(user.error());
    // The current password is tested against the stored hash before the new one is hashed, so a
    // wrong one ends the call with nothing changed.
    if (!util::CheckPassword(user->password_hash, req.current_password))
        return fail(Error::unauthorized("current password is incorrect"));
    auto hash = util::HashPassword(req.new_password);
    if (!hash) return fail(hash.error().wrap("failed to hash new password"));
    // The store receives the finished hash, not the new password.
    if (auto st = userRepo_->UpdatePassword(ctx, id, appcontext::CallerOrganizationID(ctx), *hash); !st)
        return fail(st.error().wrap("failed to update password"));
    return ok();
}

Result<models::UserResponse> UserProcessorImpl::CreateUser(const appcontext::Context& ctx,
                                                           const models::CreateUserRequest& req) {
    // The organization comes from the request here, not from the caller's context, and must exist
    // before the outlet is looked up inside it.
    auto org = organizationRepo_->GetByID(ctx, req.organization_id);
    if (!org) return fail(org.error().wrap("organization not found"));
    if (req.outlet_id) {
        if (auto st = requireOutletOf(ctx, *req.outlet_id, req.organization_id); !st) return fail(st.error());
    }
    // Success of the lookup is the refusal here: a user was found, so the address is taken. No
    // organization is passed, so the holder may belong to a different one.
    if (auto existing = userRepo_->GetByEmail(ctx, req.email); existing)
        return fail(EmailTaken(req.email));

    // Hashing waits until the checks have passed, so a refused request does not cost that work.
    auto hash = util::HashPassword(req.password);
    if (!hash) return fail(hash.error().wrap("failed to hash password"));

    entities::User user;
    user.organization_id = req.organization_id;
    user.outlet_id = req.outlet_id;
    user.name = req.name;
    user.email = req.email;
    user.password_hash = std::move(*hash);
    user.role = req.role;
    // Without permissions in the request the user starts with an empty object instead of a null
    // value.
    user.permissions = req.permissions ? *req.permissions : entities::Permissions::object();
    user.is_active = true;
    if (auto st = userRepo_->Create(ctx, user); !st) {
        // Another request took the address after the check above: the same refusal.
        if (st.error().is(ErrorKind::Conflict)) return fail(EmailTaken(req.email));
        return fail(st.error().wrap("failed to create user"));
    }
    return mappers::UserEntityToResponse(user);
}

// The counterpart of ActivateUser: the row stays and only its active flag is written, whereas
// DeleteUser calls the store's delete.
Status UserProcessorImpl::DeactivateUser(const appcontext::Context& ctx, const util::Uuid& id) {
    auto user = loadOwnedUser(ctx, id);
    if (!user) return fail(user.error());
    if (auto st = userRepo_->UpdateActiveStatus(ctx, id, appcontext::CallerOrganizationID(ctx), false); !st)
        return fail(st.error().wrap("failed to deactivate user"));
    return ok();
}

Status UserProcessorImpl::DeleteUser(const appcontext::Context& ctx, const util::Uuid& id) {
    auto user = loadOwnedUser(ctx, id);
    if (!user) return fail(user.error());
    if (auto st = userRepo_->Delete(ctx, id, appcontext::CallerOrganizationID(ctx)); !st)
        return fail(st.error().wrap("failed to delete user"));
    return ok();
}

Result<models::UserResponse> UserProcessorImpl::GetUserByEmail(const appcontext::Context& ctx, const std::string& email) {
    auto user = userRepo_->GetByEmail(ctx, email);
    if (!user) return fail(user.error().wrap("user not found"));
    return mappers::UserEntityToResponse(*user);
}

Result<models::UserResponse> UserProcessorImpl::GetOrganizationUserByID(const appcontext::Context& ctx,
                                                                        const util::Uuid& id) {
    auto user = loadOwnedUser(ctx, id);
    if (!user) return fail(user.error());
    // The entity is not needed after this, so it is moved into the mapper instead of being copied
    // from an lvalue.
    return mappers::UserEntityToResponse(std::move(*user));
}

Result<models::UserResponse> UserProcessorImpl::GetUserByID(const appcontext::Context& ctx, const util::Uuid& id) {
    auto user = userRepo_->GetByID(ctx, id);
    if (!user) return fail(user.error().wrap("user not found"));
    return mappers::UserEntityToResponse(std::move(*user));
}

// Unlike GetUserByEmail this returns the entity itself, password hash included, so the result must
// not be put into a reply.
Result<entities::User> UserProcessorImpl::GetUserEntityByEmail(const appcontext::Context& ctx, const std::string& email) {
    auto user = userRepo_->GetByEmail(ctx, email);
    if (!user) return fail(user.error().wrap("user not found"));
    return user;
}

Result<UserList> UserProcessorImpl::ListUsers(const appcontext::Context& ctx, const util::Uuid& organizationID,
                                              std::int64_t page, std::int64_t limit,
                                              const std::optional<std::string>& role,
                                              const std::optional<util::Uuid>& outletID,
                                              const std::optional<bool>& isActive) {
    // Checked first, so an unknown organization is an error and not an empty list.
    auto org = organizationRepo_->GetByID(ctx, organizationID);
    if (!org) return fail(org.error().wrap("organization not found"));

    repository::Filters filters;
    filters["organization_id"] = util::to_string(organizationID);
    // An unset option leaves its key out of the filters altogether. That keeps "inactive only",
    // which sends "false", apart from "no matter which", which sends nothing.
    if (role) filters["role"] = *role;
    if (outletID) filters["outlet_id"] = util::to_string(*outletID);
    if (isActive) filters["is_active"] = *isActive ? "true" : "false";

    // The store takes an offset, not a page number. Pages count from 1: page 3 with limit 20 gives
    // (3 - 1) * 20 = 40 rows to skip. Page 0 would give -20, so callers must pass 1 or more.
    auto rows = userRepo_->List(ctx, filters, limit, (page - 1) * limit);
    if (!rows) return fail(rows.error().wrap("failed to get users"));
    UserList out;
    out.total = rows->total;
    out.users.reserve(rows->rows.size());
    for (const auto& u : rows->rows) out.users.push_back(mappers::UserEntityToResponse(u));
    return out;
}

Result<models::UserResponse> UserProcessorImpl::UpdateUser(const appcontext::Context& ctx, const util::Uuid& id,
                                                           const models::UpdateUserRequest& req) {
    auto user = loadOwnedUser(ctx, id);
    if (!user) return fail(user.error());

    // An unchanged address needs no lookup. The id comparison lets through a match that is this
    // very user, as could happen if the store compared addresses more loosely than the test here.
    if (req.email && *req.email != user->email) {
        auto other = userRepo_->GetByEmail(ctx, *req.email);
        if (other && other->id != user->id)
            return fail(EmailTaken(*req.email));
    }
    if (req.outlet_id) {
        // The outlet must belong to the organization of the stored user, which this request cannot
        // change.
        if (auto st = requireOutletOf(ctx, *req.outlet_id, user->organization_id); !st) return fail(st.error());
    }

    // From here on present fields overwrite the loaded entity and absent ones keep their value. An
    // absent outlet_id therefore leaves the outlet alone: this request can move a user to another
    // outlet but not take the outlet away.
    if (req.name) user->name = *req.name;
    if (req.email) user->email = *req.email;
    if (req.role) user->role = *req.role;
    if (req.outlet_id) user->outlet_id = *req.outlet_id;
    if (req.is_active) user->is_active = *req.is_active;
    if (req.permissions) user->permissions = *req.permissions;
    if (auto st = userRepo_->Update(ctx, *user); !st) {
        // A conflict is read as a taken address only when the request carried one; otherwise there
        // is no address to name and the general error below applies.
        if (st.error().is(ErrorKind::Conflict) && req.email) {
            return fail(EmailTaken(*req.email));
        }
        return fail(st.error().wrap("failed to update user"));
    }
    return mappers::UserEntityToResponse(*user);
}

Result<models::UserResponse> UserProcessorImpl::UpdateUserOutlet(const appcontext::Context& ctx,
                                                                 const models::UpdateUserOutletRequest& req) {
    const auto callerID = appcontext::FromGinContext(ctx).UserID;
    // Read by id alone, because the caller is the user being changed. The organization for the
    // outlet check is then taken from this stored row.
    auto user = userRepo_->GetByID(ctx, callerID);
    if (!user) return fail(user.error().wrap("user not found"));
    // Another organization's outlet reads as one that does not exist.
    auto outlet = outletRepo_->GetByID(ctx, req.outlet_id, user->organization_id);
    if (!outlet) return fail(outlet.error().wrap("outlet not found"));
    user->outlet_id = req.outlet_id;
    // The whole entity is written back with only the outlet changed.
    if (auto st = userRepo_->Update(ctx, *user); !st) return fail(st.error().wrap("failed to update user outlet"));
    return mappers::UserEntityToResponse(*user);
}

}  // namespace pos::processor
