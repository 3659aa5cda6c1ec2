#include "internal/handler/auth_handler.hpp"

#include <string>

#include "internal/contract/auth_contract.hpp"
#include "internal/handler/handler_helpers.hpp"
#include "internal/logger/logger.hpp"
#include "internal/middleware/middleware.hpp"
#include "internal/util/error_response.hpp"
#include "internal/util/response.hpp"
#include "internal/util/text.hpp"

namespace pos::handler {

namespace {

std::string step(const char* method, std::string_view what) {
    return std::string("AuthHandler::") + method + " -> " + std::string(what);
}

void logError(const web::Context& c, const Error* err, const std::string& msg) {
    auto entry = logger::FromContext(c.app_context());
    if (err) entry = entry.with_error(*err);
    entry.error(msg);
}

void logInfo(const web::Context& c, const std::string& msg) { logger::FromContext(c.app_context()).info(msg); }

// {"error": "error", "message", "code"} with the status.
void sendErrorResponse(web::Context& c, const std::string& message, int status) {
    util::WriteErrorResponse(c, status, util::ErrorResponse{"error", message, util::JsonMap::object(), status});
}

// A refusal of the login body:
// 400 {"error": "validation_error", "message", "details": {"error_code", "entity": "auth_handler"}, "code": 400}.
void refuseAsValidation(web::Context& c, const Route&, std::string_view code, std::string message) {
    util::JsonMap details = {{"error_code", std::string(code)}, {"entity", "auth_handler"}};
    util::WriteErrorResponse(c, 400, util::ErrorResponse{"validation_error", std::move(message), std::move(details), 400});
}

// The bearer token, or nothing (after answering 401 "Token is required").
std::optional<std::string> requireToken(web::Context& c, const char* method) {
    auto token = middleware::AuthMiddleware::extractTokenFromHeader(c);
    if (token.empty()) {
        logError(c, nullptr, step(method, "token is required"));
        sendErrorResponse(c, "Token is required", 401);
        return std::nullopt;
    }
    return token;
}

}  // namespace

void AuthHandler::Login(web::Context& c) {
    constexpr const char* M = "Login";
    constexpr Route kLogin{"AuthHandler::Login", &refuseAsValidation};
    auto req = BindBodyWith<contract::LoginRequest>(c, kLogin, &contract::BindJson<contract::LoginRequest>,
                                                    "Invalid request body");
    if (!req) return;
    if (util::IsBlank(req->email)) {
        return Refuse(c, kLogin, util::kCodeBinding, "Email is required", Error::invalid("email is required"),
                      "email is required");
    }
    if (util::IsBlank(req->password)) {
        return Refuse(c, kLogin, util::kCodeBinding, "Password is required", Error::invalid("password is required"),
                      "password is required");
    }

    auto resp = authService_->Login(c.app_context(), *req);
    if (!resp) {
        logError(c, &resp.error(), step(M, "Failed to login"));
        return sendErrorResponse(c, resp.error().text(), 401);
    }
    logInfo(c, step(M, "Successfully logged in user = " + resp->user.email));
    ReplyData(c, kLogin, resp->to_json());
}

void AuthHandler::Logout(web::Context& c) {
    constexpr const char* M = "Logout";
    auto token = requireToken(c, M);
    if (!token) return;
    if (auto st = authService_->Logout(c.app_context(), *token); !st) {
        logError(c, &st.error(), step(M, "Failed to logout"));
        return sendErrorResponse(c, st.error().text(), 401);
    }
    logInfo(c, step(M, "Successfully logged out"));
    c.write_json(200, util::SuccessResponse{"Successfully logged out", std::nullopt}.to_json());
}

void AuthHandler::RefreshToken(web::Context& c) {
    constexpr const char* M = "RefreshToken";
    auto token = requireToken(c, M);
    if (!token) return;
    auto resp = authService_->RefreshToken(c.app_context(), *token);
    if (!resp) {
        logError(c, &resp.error(), step(M, "Failed to refresh token"));
        return sendErrorResponse(c, resp.error().text(), 401);
    }
    logInfo(c, step(M, "Successfully refreshed token for user = " + resp->user.email));
    c.write_json(200, resp->to_json());
}

void AuthHandler::answerTokenUser(web::Context& c, const char* method, const char* failure, const char* success) {
    auto token = requireToken(c, method);
    if (!token) return;
    auto user = authService_->ValidateToken(*token);
    if (!user) {
        logError(c, &user.error(), step(method, failure));
        return sendErrorResponse(c, user.error().text(), 401);
    }
    logInfo(c, step(method, std::string(success) + user->email));
    c.write_json(200, user->to_json());
}

void AuthHandler::ValidateToken(web::Context& c) {
    answerTokenUser(c, "ValidateToken", "Failed to validate token", "Successfully validated token for user = ");
}

void AuthHandler::GetProfile(web::Context& c) {
    answerTokenUser(c, "GetProfile", "Failed to get profile", "Successfully retrieved profile for user = ");
}

}  // namespace pos::handler
