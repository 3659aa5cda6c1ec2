#pragma once
// The claims of tokens this thread has already verified, so that a client
// presenting the same token on each request costs the signature check and the
// payload decoding once instead of every time. Only the token is remembered,
// never its user: the caller still reloads the user on every request, so a
// deactivated or changed user is seen at once. Entries are keyed by the secret
// and the whole token text (compared in constant time); the time bounds are
// checked again on every hit.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "internal/service/auth_service.hpp"
#include "internal/util/time.hpp"

namespace pos::service {

class VerifiedTokens {
public:
    static constexpr std::size_t kSlots = 64;

    struct Entry {
        std::string secret;
        std::string token;
        Claims claims;
        std::optional<util::SysNanos> expires_at;
        std::optional<util::SysNanos> not_before;
    };

    // The entry of a token verified under secret, or null. An entry whose
    // bounds refuse now is still given (the caller answers with the refusal).
    const Entry* find(std::string_view secret, std::string_view token) const;
    void remember(Entry e);
    void forget(std::string_view token);

    // This thread's set.
    static VerifiedTokens& local();

private:
    static std::size_t slot_of(std::string_view token);
    std::array<std::optional<Entry>, kSlots> slots_;
};

}  // namespace pos::service
