/*
 * Declares the login service as an abstract class plus one implementation built on the user
 * processor and a signing secret. Login starts from credentials, while ValidateToken and
 * RefreshToken start from the text of a token handed out earlier. The private helpers split that
 * work into building a token, reading one back into Claims and turning it into a current user.
 * They are const, so a call through them leaves the secret, lifetime and processor pointer as the
 * constructor set them.
 */
#pragma once
// Authentication: login with e-mail and password, access tokens (HS256 JWT,
// 24 hours) and their validation against the stored, active user.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/auth_contract.hpp"
#include "internal/contract/user_contract.hpp"
#include "internal/processor/user_processor.hpp"
#include "internal/util/error.hpp"
#include "internal/util/time.hpp"

namespace pos::service {

// The token's claims, in payload order.
struct Claims {
    util::Uuid user_id{};
    std::string email;
    std::string role;
    util::Uuid organization_id{};
    std::string iss;
    std::string sub;
    // The three times are whole seconds since the Unix epoch, as JWT defines them. With the
    // default lifetime, a token issued at 1000 expires at 87400.
    std::int64_t exp = 0;
    std::int64_t nbf = 0;
    std::int64_t iat = 0;
};

class AuthService {
public:
    virtual ~AuthService() = default;
    virtual Result<contract::LoginResponse> Login(const appcontext::Context& ctx, const contract::LoginRequest& req) = 0;
    virtual Status Logout(const appcontext::Context& ctx, const std::string& token) = 0;
    virtual Result<contract::LoginResponse> RefreshToken(const appcontext::Context& ctx, const std::string& token) = 0;
    // The stored, active user the token names.
    virtual Result<contract::UserResponse> ValidateToken(const std::string& token) = 0;
};

class AuthServiceImpl : public AuthService {
public:
    // Serves as the constructor's default argument; an instance works with lifetime_, which can
    // differ.
    static constexpr std::chrono::seconds kTokenLifetime{86400};
    static constexpr const char* kIssuer = "kavrin-pos";

    AuthServiceImpl(std::shared_ptr<processor::UserProcessor> userProcessor, std::string secret,
                    std::chrono::seconds lifetime = kTokenLifetime)
        : userProcessor_(std::move(userProcessor)), secret_(std::move(secret)), lifetime_(lifetime) {}

    Result<contract::LoginResponse> Login(const appcontext::Context& ctx, const contract::LoginRequest& req) override;
    Status Logout(const appcontext::Context& ctx, const std::string& token) override;
    Result<contract::LoginResponse> RefreshToken(const appcontext::Context& ctx, const std::string& token) override;
    Result<contract::UserResponse> ValidateToken(const std::string& token) override;

private:
    // Keeps the expiry beside the encoded text, so a caller can report it without parsing the
    // token again.
    struct Token {
        std::string text;
        util::Timestamp expires_at;
    };
    Result<Token> generateToken(const models::UserResponse& user) const;
    Result<Claims> parseToken(const std::string& token) const;
    // Steps shared by validate and refresh: parse, reload, require active.
    Result<models::UserResponse> activeUserOf(const appcontext::Context& ctx, const std::string& token) const;

    std::shared_ptr<processor::UserProcessor> userProcessor_;
    std::string secret_;
    std::chrono::seconds lifetime_;
};

}  // namespace pos::service
