#pragma once
// Compact JSON Web Signatures with HMAC-SHA2 (HS256, HS384, HS512).

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "internal/util/error.hpp"
#include "internal/util/json.hpp"
#include "internal/util/time.hpp"

namespace pos::util::jwt {

std::string Base64UrlEncode(std::string_view bytes);   // no padding
// Unpadded base64url; fails on padding or characters outside the alphabet.
Result<std::string> Base64UrlDecode(std::string_view text);

// HMAC of data under the key with the hash of "HS256", "HS384" or "HS512";
// fails for any other algorithm.
Result<std::string> Hmac(std::string_view alg, std::string_view key, std::string_view data);

// header.claims.signature with the given header (its "alg" picks the HMAC) and
// claims, both written by the JSON writer in their member order.
Result<std::string> Sign(const Json& header, const Json& claims, std::string_view secret);
// The same three parts with a signature of the caller's (for tokens of other algorithms).
Result<std::string> Encode(const Json& header, const Json& claims, std::string_view signature);

struct Parsed {
    nlohmann::json header;
    nlohmann::json claims;
    // "exp" and "nbf" as instants; nothing when the claim is absent.
    std::optional<SysNanos> expires_at;
    std::optional<SysNanos> not_before;
};

// Why a token with these bounds is refused at now ("token is expired",
// "token is not valid yet", both on two lines); empty while it is valid.
std::string TimeRefusal(const std::optional<SysNanos>& expires_at, const std::optional<SysNanos>& not_before,
                        SysNanos now);

// Decodes and verifies a token signed with HS256, HS384 or HS512 under secret,
// then checks "exp" (now must be before it) and "nbf" (now must not be before
// it), without leeway; absent claims are not checked. decode_claims reads the
// claims into the caller's record; its failure makes the token malformed.
// Failure texts name the reason ("token is malformed: ...",
// "token signature is invalid: ...", "token has invalid claims: token is expired",
// "unexpected signing method: RS256", ...).
Result<Parsed> Parse(std::string_view token, std::string_view secret, SysNanos now,
                     const std::function<Status(const nlohmann::json& claims)>& decode_claims = {});

}  // namespace pos::util::jwt
