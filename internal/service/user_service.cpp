/*
 * User operations are forwarded to the user processor, with contract requests mapped to models
 * before the call and user models mapped back afterwards. Operations that answer one user end in
 * to_response, while those that answer only a Status return it as it is. ListUsers is the
 * exception with work of its own: it settles the page bounds before asking and builds the
 * pagination block from the answer.
 */
#include "internal/service/user_service.hpp"

#include <algorithm>

#include "internal/mappers/user_mapper.hpp"
#include "internal/models/paginated_response.hpp"
#include "internal/util/shapes.hpp"

namespace pos::service {

namespace {

// Takes the Result by value so that the user can be moved out of it into the mapper instead of
// copied. The error test must come first, since a failed Result has no user to move.
Result<contract::UserResponse> to_response(Result<models::UserResponse> r) {
    if (!r) return fail(r.error());
    return mappers::UserModelResponseToResponse(std::move(*r));
}

}  // namespace

Status UserServiceImpl::ActivateUser(const appcontext::Context& ctx, const util::Uuid& id) {
    return userProcessor_->ActivateUser(ctx, id);
}

Status UserServiceImpl::ChangePassword(const appcontext::Context& ctx, const util::Uuid& id,
                                       const contract::ChangePasswordRequest& req) {
    return userProcessor_->ChangePassword(ctx, id, mappers::ToModel(req));
}

Result<contract::UserResponse> UserServiceImpl::CreateUser(const appcontext::Context& ctx,
                                                           const contract::CreateUserRequest& req) {
    return to_response(userProcessor_->CreateUser(ctx, mappers::ToModel(req)));
}

Status UserServiceImpl::DeactivateUser(const appcontext::Context& ctx, const util::Uuid& id) {
    return userProcessor_->DeactivateUser(ctx, id);
}

Status UserServiceImpl::DeleteUser(const appcontext::Context& ctx, const util::Uuid& id) {
    return userProcessor_->DeleteUser(ctx, id);
}

Result<contract::UserResponse> UserServiceImpl::GetUserByEmail(const appcontext::Context& ctx, const std::string& email) {
    return to_response(userProcessor_->GetUserByEmail(ctx, email));
}

Result<contract::UserResponse> UserServiceImpl::GetUserByID(const appcontext::Context& ctx, const util::Uuid& id) {
    // The organization-bound lookup is used, not one by id alone, so the id is resolved together
    // with the context.
    return to_response(userProcessor_->GetOrganizationUserByID(ctx, id));
}

Result<contract::ListUsersResponse> UserServiceImpl::ListUsers(const appcontext::Context& ctx,
                                                               const contract::ListUsersRequest& req) {
    // Use this pair from here on, not req.page and req.limit: the query, the echoed values and the
    // page count agree only because they share the same clamped numbers.
    const auto [page, limit] = models::ClampPageRequest(req.page, req.limit);
    auto list = userProcessor_->ListUsers(ctx, req.organization_id, page, limit, req.role, req.outlet_id, req.is_active);
    if (!list) return fail(list.error());
    contract::ListUsersResponse out;
    out.users = mappers::UserResponsesToResponses(list->users);
    out.pagination.total_count = list->total;
    out.pagination.page = page;
    out.pagination.limit = limit;
    // An empty list still reports one page: a computed count of 0 becomes 1, while 3 stays 3. The
    // explicit template argument gives both operands of std::max one type, without which the
    // literal 1 might not match.
    out.pagination.total_pages = std::max<std::int64_t>(1, util::total_pages(list->total, limit));
    return out;
}

Result<contract::UserResponse> UserServiceImpl::UpdateUser(const appcontext::Context& ctx, const util::Uuid& id,
                                                           const contract::UpdateUserRequest& req) {
    return to_response(userProcessor_->UpdateUser(ctx, id, mappers::ToModel(req)));
}

Result<contract::UserResponse> UserServiceImpl::UpdateUserOutlet(const appcontext::Context& ctx,
                                                                 const contract::UpdateUserOutletRequest& req) {
    return to_response(userProcessor_->UpdateUserOutlet(ctx, mappers::ToModel(req)));
}

}  // namespace pos::service
