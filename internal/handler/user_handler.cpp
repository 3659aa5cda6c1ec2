/*
 * Serves the user routes, which have their own reply forms in place of the envelope used
 * elsewhere. A handler reads and validates its input, calls userService_ once, then ends in one of
 * the local reply functions, which log before they write. Refusals from the shared helpers keep
 * the local form because each Route here is built with RefuseAsUserValidator. Refusals take the
 * status of their code, while errors from the service answer 500. The organization of a new user
 * or a user list comes from the request context, not from the client's input.
 */
#include "internal/handler/user_handler.hpp"

#include <string>

#include "internal/contract/user_contract.hpp"
#include "internal/handler/handler_helpers.hpp"
#include "internal/util/error_response.hpp"
#include "internal/util/response.hpp"
#include "internal/util/shapes.hpp"

namespace pos::handler {

namespace {

// The user routes answer with the error body instead of the envelope: a
// refusal with the status of its code,
// {"error": cause, "message": "", "details": {"entity": "user_validator", "error_code"}, "code"}.
void RefuseAsUserValidator(web::Context& c, const Route&, Refusal refusal) {
    // The status is computed once and used twice, as the HTTP status and as the code in the body,
    // so the two cannot differ.
    const int status = util::StatusForCode(refusal.code);
    util::JsonMap details = {{"error_code", std::string(refusal.code)}, {"entity", "user_validator"}};
    // The cause can be moved because refusal is taken by value. The empty second field is the
    // message, which these routes send blank.
    util::WriteErrorResponse(c, status, util::ErrorResponse{std::move(refusal.cause), "", std::move(details), status});
}

// Builds the Routes of this file. One created without it would fall back to the default refusal
// and answer in a different form from its neighbours.
constexpr Route route(std::string_view method) { return Route{method, &RefuseAsUserValidator}; }

constexpr Route kCreate = route("UserHandler::CreateUser");
constexpr Route kList = route("UserHandler::ListUsers");
constexpr Route kGet = route("UserHandler::GetUser");
constexpr Route kUpdate = route("UserHandler::UpdateUser");
constexpr Route kDelete = route("UserHandler::DeleteUser");
constexpr Route kActivate = route("UserHandler::ActivateUser");
constexpr Route kDeactivate = route("UserHandler::DeactivateUser");
constexpr Route kUpdateOutlet = route("UserHandler::UpdateUserOutlet");
constexpr Route kChangePassword = route("UserHandler::ChangePassword");

constexpr const char* kInvalidBody = "Invalid request body";

// A failed operation: logged, then 500 {"error": text, "message": "", "code": 500}.
void replyFailure(web::Context& c, const Route& route, const Error& err, std::string_view what) {
    // The status is fixed at 500 whatever kind of error the service gave, so a user that is not
    // found is answered like any other failure. The error's text goes to the client as the error
    // field.
    LogHandlerError(c, err, LogStep(route, what));
    util::WriteErrorResponse(c, 500, util::ErrorResponse{err.text(), "", util::JsonMap::object(), 500});
}

// A successful operation: logged at info level, then the value with the status.
void replyValue(web::Context& c, const Route& route, int status, util::Json value, const std::string& what) {
    // Takes an owned string because ListUsers builds its line at run time, where replyFailure gets
    // by with fixed texts.
    LogHandlerInfo(c, LogStep(route, what));
    c.write_json(status, value);
}

// The same for one user: the line is `what` followed by the user's fields.
void replyUser(web::Context& c, const Route& route, int status, const contract::UserResponse& user,
               std::string_view what) {
    // A string_view cannot be appended to, so the prefix is copied into a string first and the
    // user's log text is added to it.
    LogHandlerInfo(c, LogStep(route, std::string(what).append(user.to_log_text())));
    // The user is written from its own JSON text, without the success wrapper that ListUsers puts
    // around its list.
    c.write_json_text(status, user.to_json_text());
}

// A successful operation without a value: {"message": message}.
void replyMessage(web::Context& c, const Route& route, const Status& st, std::string_view failure,
                  const std::string& success, const char* message) {
    // The service call has already run as an argument by the time this test is made; st holds its
    // outcome. Returning here keeps the success line out of the log on a failure.
    if (!st) return replyFailure(c, route, st.error(), failure);
    LogHandlerInfo(c, LogStep(route, success));
    // The nullopt stands for the absent data, leaving a body with the message only.
    c.write_json(200, util::SuccessResponse{message, std::nullopt}.to_json());
}

template <class Req>
std::optional<Req> bindUserBody(web::Context& c, const Route& route) {
    // Req has to be named by the caller, as no argument reveals it. It selects both the result
    // type and the matching BindJson, and gives all body routes the same refusal text.
    return BindBodyWith<Req>(c, route, &contract::BindJson<Req>, kInvalidBody);
}

}  // namespace

// Gives the path ID only if it both parses and passes the validator. Callers treat nullopt as
// already answered and return, so they must not write a second reply.
std::optional<util::Uuid> UserHandler::pathUserID(web::Context& c, const Route& route) const {
    auto id = ReadPathID(c, route, "Invalid user ID");
    // The || protects *id: when parsing failed, the validator is not called.
    if (!id || Refused(c, route, userValidator_->ValidateUserID(*id), "user ID validation failed")) return std::nullopt;
    return id;
}

void UserHandler::CreateUser(web::Context& c) {
    auto req = bindUserBody<contract::CreateUserRequest>(c, kCreate);
    if (!req) return;
    // Set after binding, so it replaces anything the body may have put there, and before
    // validation, so the validator sees the final request. Moving it above the binding would lose
    // it, as req is created there.
    req->organization_id = appcontext::FromGinContext(c).OrganizationID;
    if (Refused(c, kCreate, userValidator_->ValidateCreateUserRequest(*req), "request validation failed")) return;
    auto user = userService_->CreateUser(c.app_context(), *req);
    if (!user) return replyFailure(c, kCreate, user.error(), "Failed to create user from service");
    // Creation answers 201; the other handlers that return a user answer 200.
    replyUser(c, kCreate, 201, *user, "Successfully created user = ");
}

void UserHandler::ListUsers(web::Context& c) {
    contract::ListUsersRequest req;
    // The fallback paging comes from the request's own initial values, so the defaults are kept in
    // ListUsersRequest and not repeated here.
    const auto paging = ReadPaging(c, {req.page, req.limit});
    req.page = paging.page;
    req.limit = paging.limit;
    req.role = QueryText(c, "role");
    // The parse result is assigned directly. An outlet_id that is not a UUID, such as abc,
    // therefore leaves the filter empty instead of refusing the request.
    if (auto v = c.query("outlet_id")) req.outlet_id = util::parse_uuid(*v);
    if (auto v = c.query("is_active")) req.is_active = util::parse_bool(*v);
    if (Refused(c, kList, userValidator_->ValidateListUsersRequest(req), "request validation failed")) return;
    // Set after validation, unlike in CreateUser, so the validator's check does not cover it. It
    // must stay ahead of the service call, which takes its organization from this field.
    req.organization_id = appcontext::FromGinContext(c).OrganizationID;
    auto list = userService_->ListUsers(c.app_context(), req);
    if (!list) return replyFailure(c, kList, list.error(), "Failed to list users from service");
    // The list is wrapped by BuildSuccessResponse, so clients read it one level deeper than the
    // single user of the other routes.
    replyValue(c, kList, 200, util::BuildSuccessResponse(list->to_json()).to_json(),
               "Successfully listed users = " + list->to_log_text());
}

void UserHandler::GetUser(web::Context& c) {
    // pathUserID has already parsed and validated the ID, so *id can go straight to the service.
    auto id = pathUserID(c, kGet);
    if (!id) return;
    auto user = userService_->GetUserByID(c.app_context(), *id);
    if (!user) return replyFailure(c, kGet, user.error(), "Failed to get user from service");
    replyUser(c, kGet, 200, *user, "Successfully retrieved user = ");
}

void UserHandler::UpdateUser(web::Context& c) {
    auto id = pathUserID(c, kUpdate);
    if (!id) return;
    auto req = bindUserBody<contract::UpdateUserRequest>(c, kUpdate);
    // The ID is checked before the body is bound, and the body before it is validated; the first
    // step that fails gives the only answer.
    if (!req || Refused(c, kUpdate, userValidator_->ValidateUpdateUserRequest(*req), "request validation failed")) return;
    auto user = userService_->UpdateUser(c.app_context(), *id, *req);
    if (!user) return replyFailure(c, kUpdate, user.error(), "Failed to update user from service");
    replyUser(c, kUpdate, 200, *user, "Successfully updated user = ");
}

void UserHandler::DeleteUser(web::Context& c) {
    auto id = pathUserID(c, kDelete);
    if (!id) return;
    // The first text is logged on failure, the second on success, and the third is the message the
    // client receives.
    replyMessage(c, kDelete, userService_->DeleteUser(c.app_context(), *id), "Failed to delete user from service",
                 "Successfully deleted user", "User deleted successfully");
}

void UserHandler::ActivateUser(web::Context& c) {
    auto id = pathUserID(c, kActivate);
    if (!id) return;
    // Activation takes everything from the path, so no body is bound. DeactivateUser works the
    // same way with its own service call.
    replyMessage(c, kActivate, userService_->ActivateUser(c.app_context(), *id), "Failed to activate user from service",
                 "Successfully activated user", "User activated successfully");
}

void UserHandler::DeactivateUser(web::Context& c) {
    auto id = pathUserID(c, kDeactivate);
    if (!id) return;
    // This success line includes the ID, so it is assembled for each call, unlike the fixed lines
    // of delete and activate.
    replyMessage(c, kDeactivate, userService_->DeactivateUser(c.app_context(), *id),
                 "Failed to deactivate user from service",
                 "Successfully deactivated user with ID: " + util::to_string(*id), "User deactivated successfully");
}

void UserHandler::UpdateUserOutlet(web::Context& c) {
    // There is no path ID on this route, so the bound request is all that tells the service which
    // change to make, and the validator checks it as a whole.
    auto req = bindUserBody<contract::UpdateUserOutletRequest>(c, kUpdateOutlet);
    if (!req || Refused(c, kUpdateOutlet, userValidator_->ValidateUpdateUserOutletRequest(*req),
                        "request validation failed")) {
        return;
    }
    auto user = userService_->UpdateUserOutlet(c.app_context(), *req);
    // Once this test has passed, user holds a value, which is what allows the dereference in the
    // reply below.
    if (!user) return replyFailure(c, kUpdateOutlet, user.error(), "Failed to update user outlet from service");
    replyUser(c, kUpdateOutlet, 200, *user, "Successfully updated user outlet = ");
}

void UserHandler::ChangePassword(web::Context& c) {
    auto id = pathUserID(c, kChangePassword);
    if (!id) return;
    auto req = bindUserBody<contract::ChangePasswordRequest>(c, kChangePassword);
    if (!req || Refused(c, kChangePassword, userValidator_->ValidateChangePasswordRequest(*req),
                        "request validation failed")) {
        return;
    }
    // The ID comes from the path and the passwords from the body. The success line is a fixed
    // text, so nothing from the request is put into it; keep it that way when changing the log.
    replyMessage(c, kChangePassword, userService_->ChangePassword(c.app_context(), *id, *req),
                 "Failed to change password from service", "Successfully changed password",
                 "Password changed successfully");
}

}  // namespace pos::handler
