#include "internal/handler/user_handler.hpp"

#include <string>

#include "internal/contract/user_contract.hpp"
#include "internal/handler/request_reply.hpp"
#include "internal/logger/logger.hpp"
#include "internal/util/error_response.hpp"
#include "internal/util/response.hpp"
#include "internal/util/shapes.hpp"

namespace pos::handler {

namespace {

constexpr const char* kValidatorEntity = "user_validator";

std::string step(const char* method, std::string_view what) {
    return std::string("UserHandler::") + method + " -> " + std::string(what);
}

void logError(const web::Context& c, const Error& err, const std::string& msg) {
    logger::FromContext(c.app_context()).with_error(err).error(msg);
}

void logInfo(const web::Context& c, const std::string& msg) { logger::FromContext(c.app_context()).info(msg); }

// A service failure: 500 {"error": text, "message": "", "code": 500}.
void sendErrorResponse(web::Context& c, const Error& err) {
    util::WriteErrorResponse(c, 500, util::ErrorResponse{err.text(), "", util::JsonMap::object(), 500});
}

// A failed check: the status of its code, {"error", "message": "", "details", "code"}.
void sendValidationErrorResponse(web::Context& c, const std::string& text, const std::string& code) {
    const int status = util::HttpStatusFor(code);
    util::JsonMap details = {{"error_code", code}, {"entity", kValidatorEntity}};
    util::WriteErrorResponse(c, status, util::ErrorResponse{text, "", std::move(details), status});
}

// Go's uuid.Parse reason, attached to the "Invalid user ID" log line (which
// names no urn prefix: a 45-character text is reported as malformed).
Error uuidParseError(std::string_view text) {
    if (text.size() == 45) return Error::invalid("invalid UUID format");
    return Error::invalid(util::uuid_parse_error(text));
}

void writeMessage(web::Context& c, const char* message) {
    c.write_json(200, util::SuccessResponse{message, std::nullopt}.to_json());
}

// Reads a JSON body into a request shape; on failure the reply is written.
template <class Req>
bool bindBody(web::Context& c, const char* method, Req& req) {
    auto body = c.json_body();
    if (!body || !contract::Bind(*body, req)) {
        logError(c, body ? Error::invalid("json: cannot unmarshal request body") : body.error(),
                 step(method, "request binding failed"));
        sendValidationErrorResponse(c, "Invalid request body", "303");
        return false;
    }
    return true;
}

bool checked(web::Context& c, const char* method, const char* what, const validator::CheckResult& r) {
    if (!r) return true;
    logError(c, Error::invalid(r->message), step(method, what));
    sendValidationErrorResponse(c, r->message, r->code);
    return false;
}

}  // namespace

std::optional<util::Uuid> UserHandler::pathUserID(web::Context& c, const char* method) const {
    const std::string raw = c.param("id");
    auto id = util::parse_uuid(raw);
    if (!id) {
        logError(c, uuidParseError(raw), step(method, "Invalid user ID"));
        sendValidationErrorResponse(c, "Invalid user ID", "310");
        return std::nullopt;
    }
    if (!checked(c, method, "user ID validation failed", userValidator_->ValidateUserID(*id))) return std::nullopt;
    return id;
}

void UserHandler::CreateUser(web::Context& c) {
    constexpr const char* M = "CreateUser";
    contract::CreateUserRequest req;
    if (!bindBody(c, M, req)) return;
    req.organization_id = appcontext::FromGinContext(c).OrganizationID;
    if (!checked(c, M, "request validation failed", userValidator_->ValidateCreateUserRequest(req))) return;

    auto user = userService_->CreateUser(c.app_context(), req);
    if (!user) {
        logError(c, user.error(), step(M, "Failed to create user from service"));
        return sendErrorResponse(c, user.error());
    }
    logInfo(c, step(M, "Successfully created user = " + user->to_log_text()));
    c.write_json(201, user->to_json());
}

void UserHandler::ListUsers(web::Context& c) {
    constexpr const char* M = "ListUsers";
    contract::ListUsersRequest req;
    req.page = QueryInt(c, "page", req.page);
    req.limit = QueryInt(c, "limit", req.limit);
    if (auto v = c.query("role"); v && !v->empty()) req.role = *v;
    if (auto v = c.query("outlet_id")) req.outlet_id = util::parse_uuid(*v);
    if (auto v = c.query("is_active")) req.is_active = util::parse_bool(*v);
    if (!checked(c, M, "request validation failed", userValidator_->ValidateListUsersRequest(req))) return;
    req.organization_id = appcontext::FromGinContext(c).OrganizationID;

    auto list = userService_->ListUsers(c.app_context(), req);
    if (!list) {
        logError(c, list.error(), step(M, "Failed to list users from service"));
        return sendErrorResponse(c, list.error());
    }
    logInfo(c, step(M, "Successfully listed users = " + list->to_log_text()));
    c.write_json(200, util::BuildSuccessResponse(list->to_json()).to_json());
}

void UserHandler::GetUser(web::Context& c) {
    constexpr const char* M = "GetUser";
    auto id = pathUserID(c, M);
    if (!id) return;
    auto user = userService_->GetUserByID(c.app_context(), *id);
    if (!user) {
        logError(c, user.error(), step(M, "Failed to get user from service"));
        return sendErrorResponse(c, user.error());
    }
    logInfo(c, step(M, "Successfully retrieved user = " + user->to_log_text()));
    c.write_json(200, user->to_json());
}

void UserHandler::UpdateUser(web::Context& c) {
    constexpr const char* M = "UpdateUser";
    auto id = pathUserID(c, M);
    if (!id) return;
    contract::UpdateUserRequest req;
    if (!bindBody(c, M, req)) return;
    if (!checked(c, M, "request validation failed", userValidator_->ValidateUpdateUserRequest(req))) return;

    auto user = userService_->UpdateUser(c.app_context(), *id, req);
    if (!user) {
        logError(c, user.error(), step(M, "Failed to update user from service"));
        return sendErrorResponse(c, user.error());
    }
    logInfo(c, step(M, "Successfully updated user = " + user->to_log_text()));
    c.write_json(200, user->to_json());
}

void UserHandler::DeleteUser(web::Context& c) {
    constexpr const char* M = "DeleteUser";
    auto id = pathUserID(c, M);
    if (!id) return;
    if (auto st = userService_->DeleteUser(c.app_context(), *id); !st) {
        logError(c, st.error(), step(M, "Failed to delete user from service"));
        return sendErrorResponse(c, st.error());
    }
    logInfo(c, step(M, "Successfully deleted user"));
    writeMessage(c, "User deleted successfully");
}

void UserHandler::ActivateUser(web::Context& c) {
    constexpr const char* M = "ActivateUser";
    auto id = pathUserID(c, M);
    if (!id) return;
    if (auto st = userService_->ActivateUser(c.app_context(), *id); !st) {
        logError(c, st.error(), step(M, "Failed to activate user from service"));
        return sendErrorResponse(c, st.error());
    }
    logInfo(c, step(M, "Successfully activated user"));
    writeMessage(c, "User activated successfully");
}

void UserHandler::DeactivateUser(web::Context& c) {
    constexpr const char* M = "DeactivateUser";
    auto id = pathUserID(c, M);
    if (!id) return;
    if (auto st = userService_->DeactivateUser(c.app_context(), *id); !st) {
        logError(c, st.error(), step(M, "Failed to deactivate user from service"));
        return sendErrorResponse(c, st.error());
    }
    logInfo(c, step(M, "Successfully deactivated user with ID: " + util::to_string(*id)));
    writeMessage(c, "User deactivated successfully");
}

void UserHandler::UpdateUserOutlet(web::Context& c) {
    constexpr const char* M = "UpdateUserOutlet";
    contract::UpdateUserOutletRequest req;
    if (!bindBody(c, M, req)) return;
    if (!checked(c, M, "request validation failed", userValidator_->ValidateUpdateUserOutletRequest(req))) return;

    auto user = userService_->UpdateUserOutlet(c.app_context(), req);
    if (!user) {
        logError(c, user.error(), step(M, "Failed to update user outlet from service"));
        return sendErrorResponse(c, user.error());
    }
    logInfo(c, step(M, "Successfully updated user outlet = " + user->to_log_text()));
    c.write_json(200, user->to_json());
}

void UserHandler::ChangePassword(web::Context& c) {
    constexpr const char* M = "ChangePassword";
    auto id = pathUserID(c, M);
    if (!id) return;
    contract::ChangePasswordRequest req;
    if (!bindBody(c, M, req)) return;
    if (!checked(c, M, "request validation failed", userValidator_->ValidateChangePasswordRequest(req))) return;

    if (auto st = userService_->ChangePassword(c.app_context(), *id, req); !st) {
        logError(c, st.error(), step(M, "Failed to change password from service"));
        return sendErrorResponse(c, st.error());
    }
    logInfo(c, step(M, "Successfully changed password"));
    writeMessage(c, "Password changed successfully");
}

}  // namespace pos::handler
