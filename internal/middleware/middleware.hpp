/*
 * Each function here takes the request context, does its part and calls c.next() to pass control
 * on, or answers and stops. RequireAuth stores the user's role in the context and the role guards
 * read it, so it must come first on a route.
 */
#pragma once
// The global middleware chain and the token and role guards.

#include <memory>
#include <string>
#include <vector>

#include "internal/web/context.hpp"

namespace pos::service {
// Declared only, since a shared_ptr member needs no full type here; users of this header are
// spared the service's includes.
class AuthService;
}

namespace pos::middleware {

// Global chain, in this order.
void JsonAPI(web::Context& c);
void CORS(web::Context& c);
void CorrelationID(web::Context& c);
void Recover(web::Context& c);
void HTTPStatLogger(web::Context& c);
void PopulateContext(web::Context& c);

class AuthMiddleware {
public:
    explicit AuthMiddleware(std::shared_ptr<service::AuthService> authService);

    web::HandlerFunc RequireAuth() const;
    web::HandlerFunc RequireRole(std::vector<std::string> allowed) const;
    web::HandlerFunc RequireAdminOrManager() const;
    web::HandlerFunc RequireSuperAdmin() const;

    static std::string extractTokenFromHeader(const web::Context& c);
    static void sendErrorResponse(web::Context& c, const std::string& message, int status);

private:
    std::shared_ptr<service::AuthService> authService_;
};

}  // namespace pos::middleware
