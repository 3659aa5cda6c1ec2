/*
 * Declares the handlers for signing in and out and for working with a token. All of them go
 * through the one shared auth service.
 */
#pragma once
// The public authentication routes.

#include <memory>

#include "internal/service/auth_service.hpp"
#include "internal/web/context.hpp"

namespace pos::handler {

// Declared only by name, which is enough for a reference parameter and keeps the handler helpers
// out of this header.
struct Route;

class AuthHandler {
public:
    explicit AuthHandler(std::shared_ptr<service::AuthService> authService) : authService_(std::move(authService)) {}

    void Login(web::Context& c);
    void Logout(web::Context& c);
    void RefreshToken(web::Context& c);
    void ValidateToken(web::Context& c);
    void GetProfile(web::Context& c);

private:
    // ValidateToken and GetProfile alike.
    void answerTokenUser(web::Context& c, const Route& route, const char* failure, const char* success);

    std::shared_ptr<service::AuthService> authService_;
};

}  // namespace pos::handler
