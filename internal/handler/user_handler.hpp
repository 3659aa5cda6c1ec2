/*
 * Declares request handlers that take the request's web::Context and return nothing, so whatever
 * they answer has to leave through that context. The object holds no request data, just the
 * service and validator it shares with its creator.
 */
#pragma once
// The user administration routes.

#include <memory>

#include "internal/service/user_service.hpp"
#include "internal/validator/user_validator.hpp"
#include "internal/web/context.hpp"

namespace pos::handler {

// A declaration is enough here because pathUserID takes the route by reference; code that reads a
// Route's members needs the full definition.
struct Route;

class UserHandler {
public:
    UserHandler(std::shared_ptr<service::UserService> userService,
                std::shared_ptr<validator::UserValidator> userValidator)
        : userService_(std::move(userService)), userValidator_(std::move(userValidator)) {}

    void CreateUser(web::Context& c);
    void ListUsers(web::Context& c);
    void GetUser(web::Context& c);
    void UpdateUser(web::Context& c);
    void DeleteUser(web::Context& c);
    void ActivateUser(web::Context& c);
    void DeactivateUser(web::Context& c);
    void UpdateUserOutlet(web::Context& c);
    void ChangePassword(web::Context& c);

private:
    // The path id, checked; on failure the reply is written and nothing is returned.
    std::optional<util::Uuid> pathUserID(web::Context& c, const Route& route) const;

    std::shared_ptr<service::UserService> userService_;
    std::shared_ptr<validator::UserValidator> userValidator_;
};

}  // namespace pos::handler
