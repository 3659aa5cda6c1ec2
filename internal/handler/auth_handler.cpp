/*
 * Handles login, logout, token refresh and the two reads of a token's user. Login takes a JSON
 * body; the others start from the bearer token in the header and stop with 401 when there is none.
 * Each route carries the function that writes its refusals, so the shared helpers can answer in
 * the right shape without knowing the route. Login needs two such routes, since a bad body is a
 * 400 but a failed login a 401.
 */
#include "internal/handler/auth_handler.hpp"

#include <string>

#include "internal/contract/auth_contract.hpp"
#include "internal/handler/handler_helpers.hpp"
#include "internal/middleware/middleware.hpp"
#include "internal/util/error_response.hpp"
#include "internal/util/response.hpp"
#include "internal/util/text.hpp"

namespace pos::handler {

namespace {

// A refusal of the token routes and every failure of the auth service:
// 401 {"error": "error", "message", "code": 401}, whatever the code.
void refuseAsUnauthorized(web::Context& c, const Route&, Refusal refusal) {
    // Only the cause reaches the client; the refusal's code is dropped and the details stay an
    // empty object.
    util::WriteErrorResponse(c, 401, util::ErrorResponse{"error", std::move(refusal.cause), util::JsonMap::object(), 401});
}

// A refusal of the login body:
// 400 {"error": "validation_error", "message", "details": {"error_code", "entity": "auth_handler"}, "code": 400}.
void refuseAsValidation(web::Context& c, const Route&, Refusal refusal) {
    // The code is copied into a string of its own before it goes into the JSON details.
    util::JsonMap details = {{"error_code", std::string(refusal.code)}, {"entity", "auth_handler"}};
    util::WriteErrorResponse(c, 400,
                             util::ErrorResponse{"validation_error", std::move(refusal.cause), std::move(details), 400});
}

// Used for the body checks and for the success log and reply. Passing it to refuseFailure instead
// of kLoginFailure would turn wrong credentials into a 400.
constexpr Route kLogin{"AuthHandler::Login", &refuseAsValidation};
// A failed login answers as the token routes do.
constexpr Route kLoginFailure{"AuthHandler::Login", &refuseAsUnauthorized};
constexpr Route kLogout{"AuthHandler::Logout", &refuseAsUnauthorized};
constexpr Route kRefresh{"AuthHandler::RefreshToken", &refuseAsUnauthorized};
constexpr Route kValidate{"AuthHandler::ValidateToken", &refuseAsUnauthorized};
constexpr Route kProfile{"AuthHandler::GetProfile", &refuseAsUnauthorized};

// Logs "<method> -> <what>" with err and answers 401 with the error's text.
void refuseFailure(web::Context& c, const Route& route, const Error& err, std::string_view what) {
    Refuse(c, route, util::kCodeNone, err.text(), err, what);
}

// The bearer token, or nothing (after answering 401 "Token is required").
std::optional<std::string> requireToken(web::Context& c, const Route& route) {
    // Uses the middleware's own reader, so these routes and the middleware take the token from the
    // header in the same way. An empty string means no token.
    auto token = middleware::AuthMiddleware::extractTokenFromHeader(c);
    if (token.empty()) {
        LogHandlerError(c, LogStep(route, "token is required"));
        // There is no Error to hand to Refuse here, so the line is logged above and the route's
        // writer is called directly.
        route.refuse(c, route, {.code = util::kCodeNone.code, .cause = "Token is required"});
        return std::nullopt;
    }
    return token;
}

}  // namespace

void AuthHandler::Login(web::Context& c) {
    auto req = BindBodyWith<contract::LoginRequest>(c, kLogin, &contract::BindJson<contract::LoginRequest>,
                                                    "Invalid request body");
    if (!req) return;
    // The email is checked before the password, so a body with both blank is answered "Email is
    // required" only. Neither case reaches the service.
    if (util::IsBlank(req->email)) {
        return Refuse(c, kLogin, util::kCodeBinding, "Email is required", Error::invalid("email is required"),
                      "email is required");
    }
    if (util::IsBlank(req->password)) {
        return Refuse(c, kLogin, util::kCodeBinding, "Password is required", Error::invalid("password is required"),
                      "password is required");
    }

    // From here on failures go through kLoginFailure and become 401, whatever their kind, a fault
    // inside the service included.
    auto resp = authService_->Login(c.app_context(), *req);
    if (!resp) return refuseFailure(c, kLoginFailure, resp.error(), "Failed to login");
    LogHandlerInfo(c, LogStep(kLogin, "Successfully logged in user = " + resp->user.email));
    ReplyData(c, kLogin, resp->to_json());
}

void AuthHandler::Logout(web::Context& c) {
    auto token = requireToken(c, kLogout);
    if (!token) return;
    // Logout has no value to return, so only its status is tested, and the success text is written
    // here.
    if (auto st = authService_->Logout(c.app_context(), *token); !st) {
        return refuseFailure(c, kLogout, st.error(), "Failed to logout");
    }
    LogHandlerInfo(c, LogStep(kLogout, "Successfully logged out"));
    c.write_json(200, util::SuccessResponse{"Successfully logged out", std::nullopt}.to_json());
}

void AuthHandler::RefreshToken(web::Context& c) {
    auto token = requireToken(c, kRefresh);
    if (!token) return;
    auto resp = authService_->RefreshToken(c.app_context(), *token);
    if (!resp) return refuseFailure(c, kRefresh, resp.error(), "Failed to refresh token");
    LogHandlerInfo(c, LogStep(kRefresh, "Successfully refreshed token for user = " + resp->user.email));
    // Written directly, without ReplyData, which Login uses; the body is the response's own JSON.
    c.write_json(200, resp->to_json());
}

// The two routes differ only in the route and the log texts passed in. The success text is a
// prefix to which the user's email is appended, so it must end with its own separator.
void AuthHandler::answerTokenUser(web::Context& c, const Route& route, const char* failure, const char* success) {
    auto token = requireToken(c, route);
    if (!token) return;
    // Takes the token alone, without the application context the other service calls receive.
    auto user = authService_->ValidateToken(*token);
    if (!user) return refuseFailure(c, route, user.error(), failure);
    LogHandlerInfo(c, LogStep(route, std::string(success) + user->email));
    c.write_json(200, user->to_json());
}

void AuthHandler::ValidateToken(web::Context& c) {
    answerTokenUser(c, kValidate, "Failed to validate token", "Successfully validated token for user = ");
}

void AuthHandler::GetProfile(web::Context& c) {
    answerTokenUser(c, kProfile, "Failed to get profile", "Successfully retrieved profile for user = ");
}

}  // namespace pos::handler
