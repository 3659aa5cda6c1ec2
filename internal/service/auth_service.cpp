/*
 * Login turns an email and password into a signed token, and the other calls start from such a
 * token. They all go through parseToken, which verifies the text or finds it among the tokens
 * verified earlier. Refreshing and validating then use activeUserOf to load the user again, so a
 * deactivated account is refused even while its token is still in date. The token carries its own
 * expiry, and generateToken and parseToken must agree on the claim names and the secret.
 */
#include "internal/service/auth_service.hpp"

#include "internal/contract/json_fields.hpp"
#include "internal/mappers/user_mapper.hpp"
#include "internal/service/token_cache.hpp"
#include "internal/util/jwt.hpp"
#include "internal/util/password.hpp"
#include "internal/util/shapes.hpp"

namespace pos::service {

namespace {

// Shared by the failed lookups and the wrong password in Login, so the answer does not tell which
// of them happened.
constexpr const char* kInvalidCredentials = "invalid credentials";
constexpr const char* kDeactivated = "user account is deactivated";

// Drops the fraction, as the cast truncates: 1000.9 seconds becomes 1000.
std::int64_t unix_seconds(const util::SysNanos& t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// Reads the payload into Claims; a claim of the wrong type fails.
Status decode_claims(const nlohmann::json& j, Claims& out) {
    namespace f = contract::fields;
    // Stops at the first claim that fails, which can leave out partly filled; use it only after a
    // success.
    bool ok = f::ReadUuid(j, "user_id", out.user_id) && f::ReadString(j, "email", out.email) &&
              f::ReadString(j, "role", out.role) && f::ReadUuid(j, "organization_id", out.organization_id) &&
              f::ReadString(j, "iss", out.iss) && f::ReadString(j, "sub", out.sub);
    if (ok) {
        // An absent or null audience is accepted. Otherwise it must be a string or an array of
        // strings: ["a", "b"] and an empty array pass, ["a", 1] fails. Only the type is checked,
        // and the value is not kept.
        if (const auto* aud = f::Find(j, "aud"); aud && !aud->is_null()) {
            bool strings = aud->is_string();
            if (aud->is_array()) {
                strings = true;
                for (const auto& a : *aud) strings = strings && a.is_string();
            }
            ok = strings;
        }
    }
    if (!ok) return fail(Error::invalid("invalid claims"));
    // Qualified because the local bool ok hides the function of that name.
    return pos::ok();
}

}  // namespace

Result<AuthServiceImpl::Token> AuthServiceImpl::generateToken(const models::UserResponse& user) const {
    const auto now_local = util::now_local();
    util::Timestamp expires = now_local;
    // Moves only the instant; the rest of the local timestamp stays as now_local gave it.
    expires.utc += lifetime_;
    const auto issued = util::now_local().utc;
    const auto notBefore = util::now_local().utc;

    util::Json header = util::Json::object();
    header["alg"] = "HS256";
    header["typ"] = "JWT";
    util::Json claims = util::Json::object();
    claims["user_id"] = util::to_string(user.id);
    claims["email"] = user.email;
    claims["role"] = user.role;
    claims["organization_id"] = util::to_string(user.organization_id);
    claims["iss"] = kIssuer;
    claims["sub"] = util::to_string(user.id);
    // The claim is in whole seconds while the returned expiry keeps its fraction. With a lifetime
    // of one hour and a clock at 1000.7, exp is 4600 and expires_at is 4600.7.
    claims["exp"] = unix_seconds(expires.utc);
    claims["nbf"] = unix_seconds(notBefore);
    claims["iat"] = unix_seconds(issued);

    auto text = util::jwt::Sign(header, claims, secret_);
    if (!text) return fail(text.error());
    return Token{std::move(*text), expires};
}

Result<Claims> AuthServiceImpl::parseToken(const std::string& token) const {
    // The clock's own tick differs between platforms, so it is brought to nanoseconds. One reading
    // serves both the remembered and the newly parsed path.
    const auto now = std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
    // A token verified before is only checked against its time bounds again:
    // every other check gives the same answer for the same text and secret.
    auto& verified = VerifiedTokens::local();
    // The secret is part of the lookup along with the token text, so the match covers both things
    // the signature depends on.
    if (const auto* known = verified.find(secret_, token)) {
        // An empty string means the token is within its bounds. The text is an own copy, so it is
        // still usable after the entry is forgotten below.
        std::string refusal = util::jwt::TimeRefusal(known->expires_at, known->not_before, now);
        if (refusal.empty()) return known->claims;
        verified.forget(token);
        return fail(Error::unauthorized("token has invalid claims: " + refusal));
    }
    Claims claims;
    // The callback fills claims by reference while Parse runs, so claims may be read only once
    // parsed is known to have succeeded.
    auto parsed = util::jwt::Parse(token, secret_, now, [&](const nlohmann::json& j) { return decode_claims(j, claims); });
    if (!parsed) return fail(parsed.error());
    // A missing or non-numeric claim reads as 0. Going through double accepts fractional times
    // too, cutting 1000.9 to 1000.
    auto read = [&](const char* key) -> std::int64_t {
        auto it = parsed->claims.find(key);
        return it != parsed->claims.end() && it->is_number() ? static_cast<std::int64_t>(it->get<double>()) : 0;
    };
    claims.exp = read("exp");
    claims.nbf = read("nbf");
    claims.iat = read("iat");
    // Comes after the three times are set, because a later hit returns these stored claims whole,
    // without reading the payload again.
    verified.remember({secret_, token, claims, parsed->expires_at, parsed->not_before});
    return claims;
}

Result<models::UserResponse> AuthServiceImpl::activeUserOf(const appcontext::Context& ctx,
                                                           const std::string& token) const {
    auto claims = parseToken(token);
    // Any parse failure is turned into an unauthorized error, whatever kind it had, with its text
    // kept behind "invalid token".
    if (!claims) return fail(Error::unauthorized(claims.error().wrap("invalid token").text()));
    auto user = userProcessor_->GetUserByID(ctx, claims->user_id);
    // The processor's failure already reads "user not found: <reason>". A store
    // that cannot answer is no verdict on the token: it keeps its own kind.
    if (!user) {
        if (user.error().is(ErrorKind::Internal)) return fail(user.error());
        return fail(Error::unauthorized(user.error().text()));
    }
    // Read from the user just loaded, not from the claims, which hold no such flag.
    if (!user->is_active) return fail(Error::unauthorized(kDeactivated));
    return user;
}

Result<contract::LoginResponse> AuthServiceImpl::Login(const appcontext::Context& ctx, const contract::LoginRequest& req) {
    auto user = userProcessor_->GetUserByEmail(ctx, req.email);
    if (!user) return fail(Error::unauthorized(kInvalidCredentials));
    if (!user->is_active) return fail(Error::unauthorized(kDeactivated));
    // A second lookup, for the entity that holds the password hash; the response loaded above is
    // what the token and the answer are built from.
    auto stored = userProcessor_->GetUserEntityByEmail(ctx, req.email);
    if (!stored) return fail(Error::unauthorized(kInvalidCredentials));
    if (!util::CheckPassword(stored->password_hash, req.password)) return fail(Error::unauthorized(kInvalidCredentials));

    auto token = generateToken(*user);
    if (!token) return fail(token.error().wrap("failed to generate token"));
    // The user is moved from here, so the token has to be generated before this point.
    return contract::LoginResponse{std::move(token->text), token->expires_at,
                                   mappers::UserModelResponseToResponse(std::move(*user))};
}

Status AuthServiceImpl::Logout(const appcontext::Context& ctx, const std::string& token) {
    // Only asks whether the token verifies. No user is loaded, and the error is wrapped without
    // being forced to unauthorized as activeUserOf does.
    if (auto claims = parseToken(token); !claims) return fail(claims.error().wrap("invalid token"));
    return ok();
}

Result<contract::LoginResponse> AuthServiceImpl::RefreshToken(const appcontext::Context& ctx, const std::string& token) {
    // The old token must still be within its time bounds, so refreshing has to happen before it
    // expires. The new claims come from the reloaded user, so a changed role or email takes effect
    // here.
    auto user = activeUserOf(ctx, token);
    if (!user) return fail(user.error());
    auto fresh = generateToken(*user);
    if (!fresh) return fail(fresh.error().wrap("failed to generate token"));
    return contract::LoginResponse{std::move(fresh->text), fresh->expires_at,
                                   mappers::UserModelResponseToResponse(std::move(*user))};
}

Result<contract::UserResponse> AuthServiceImpl::ValidateToken(const std::string& token) {
    // This call receives no context from its caller, so the user lookup runs with a default one.
    auto user = activeUserOf(appcontext::Context{}, token);
    if (!user) return fail(user.error());
    return mappers::UserModelResponseToResponse(std::move(*user));
}

}  // namespace pos::service
