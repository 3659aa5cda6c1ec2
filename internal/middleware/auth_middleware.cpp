// The token guard and the role guards.
#include <algorithm>

#include "internal/entities/user_entity.hpp"
#include "internal/logger/logger.hpp"
#include "internal/middleware/middleware.hpp"
#include "internal/service/auth_service.hpp"
#include "internal/util/error_codes.hpp"
#include "internal/util/error_response.hpp"
#include "internal/util/response.hpp"

namespace pos::middleware {

// The service is taken by value and moved in, so this object holds one share of it and each
// handler built by RequireAuth takes another.
AuthMiddleware::AuthMiddleware(std::shared_ptr<service::AuthService> authService)
    : authService_(std::move(authService)) {}

// Returns the token, or "" for a header that is absent or of another shape. "Bearer abc" has its
// blank at 6 and gives "abc"; "bearer abc", "Bearer a b" and "Bearer" give "". "Bearer " also
// gives "", so RequireAuth reports it as a missing token.
std::string AuthMiddleware::extractTokenFromHeader(const web::Context& c) {
    const std::string header = c.header("Authorization");
    if (header.empty()) return "";
    // Exactly two pieces split at single blanks, the first exactly "Bearer".
    const auto blank = header.find(' ');
    if (blank == std::string::npos || header.find(' ', blank + 1) != std::string::npos) return "";
    if (header.compare(0, blank, "Bearer") != 0 || blank != 6) return "";
    return header.substr(blank + 1);
}

// Shared by both guards, so their refusals have one shape: code "auth_error", the entity detail
// "auth_handler", and the same status in the reply and in its body.
void AuthMiddleware::sendErrorResponse(web::Context& c, const std::string& message, int status) {
    util::JsonMap details = {{"entity", "auth_handler"}};
    util::WriteErrorResponse(c, status, util::ErrorResponse{"auth_error", message, std::move(details), status});
}

web::HandlerFunc AuthMiddleware::RequireAuth() const {
    // A local copy of the pointer is captured instead of this, so the handler stays usable after
    // the AuthMiddleware object is gone.
    auto service = authService_;
    return [service](web::Context& c) {
        const std::string token = extractTokenFromHeader(c);
        if (token.empty()) {
            logger::FromContext(c.app_context()).error("AuthMiddleware::RequireAuth -> Missing authorization token");
            sendErrorResponse(c, "Authorization token is required", 401);
            return;
        }
        auto user = service->ValidateToken(token);
        // This test must come before the plain !user one below, which would otherwise answer an
        // internal failure with 401.
        if (!user && user.error().is(ErrorKind::Internal)) {
            // The user could not be reloaded (the database is unreachable): the
            // token may be good, so the caller is not told to log in again.
            logger::FromContext(c.app_context()).with_error(user.error()).error("AuthMiddleware::RequireAuth -> Token check failed");
            util::WriteResponse(c, util::BuildErrorResponse(util::kCodeInternal, "", ""), util::kCodeInternal.status,
                                "AuthMiddleware::RequireAuth");
            c.abort();
            return;
        }
        if (!user) {
            logger::FromContext(c.app_context()).with_error(user.error()).error("AuthMiddleware::RequireAuth -> Invalid token");
            sendErrorResponse(c, "Invalid or expired token", 401);
            return;
        }
        // The identity is stored before c.next(), since RequireRole and later handlers read it
        // from the context. Organization and outlet replace whatever PopulateContext took from the
        // request headers.
        c.set_value(appcontext::Key::UserRole, user->role);
        c.set_value(appcontext::Key::OrganizationID, util::to_string(user->organization_id));
        c.set_value(appcontext::Key::UserID, util::to_string(user->id));
        // A user without an outlet gets an empty string, which overwrites an outlet sent in a
        // header. For a superadmin the key is left alone, so the value already in the context
        // stays in force.
        if (user->role != entities::roles::SuperAdmin) {
            c.set_value(appcontext::Key::OutletID, user->outlet_id ? util::to_string(*user->outlet_id) : std::string());
        }
        logger::FromContext(c.app_context()).info("AuthMiddleware::RequireAuth -> User authenticated: " + user->email);
        c.next();
    };
}

// Reads the role that RequireAuth put in the context, so it has to run after that guard. Matching
// is exact and case-sensitive, with no ranking of roles: a superadmin passes only where
// "superadmin" is listed.
web::HandlerFunc AuthMiddleware::RequireRole(std::vector<std::string> allowed) const {
    return [allowed = std::move(allowed)](web::Context& c) {
        const std::string* role = c.app_context().value(appcontext::Key::UserRole);
        // With no role stored the text is empty, which matches no entry of the lists used below,
        // so the answer is 403.
        const std::string_view text = role ? std::string_view(*role) : std::string_view();
        if (std::find(allowed.begin(), allowed.end(), text) == allowed.end()) {
            sendErrorResponse(c, "Insufficient permissions", 403);
            return;
        }
        c.next();
    };
}

web::HandlerFunc AuthMiddleware::RequireAdminOrManager() const {
    return RequireRole({"superadmin", "admin", "manager"});
}

web::HandlerFunc AuthMiddleware::RequireSuperAdmin() const { return RequireRole({"superadmin"}); }

}  // namespace pos::middleware
