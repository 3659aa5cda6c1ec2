#include "internal/service/token_cache.hpp"

#include <openssl/crypto.h>

#include <functional>

namespace pos::service {

std::size_t VerifiedTokens::slot_of(std::string_view token) { return std::hash<std::string_view>{}(token) % kSlots; }

const VerifiedTokens::Entry* VerifiedTokens::find(std::string_view secret, std::string_view token) const {
    const auto& slot = slots_[slot_of(token)];
    if (!slot || slot->token.size() != token.size() || slot->secret != secret) return nullptr;
    // The whole text, in constant time: how much of a presented token matches
    // a valid one must not show in the time the check takes.
    if (CRYPTO_memcmp(slot->token.data(), token.data(), token.size()) != 0) return nullptr;
    return &*slot;
}

void VerifiedTokens::remember(Entry e) {
    auto& slot = slots_[slot_of(e.token)];
    slot = std::move(e);
}

void VerifiedTokens::forget(std::string_view token) {
    auto& slot = slots_[slot_of(token)];
    if (slot && slot->token == token) slot.reset();
}

VerifiedTokens& VerifiedTokens::local() {
    thread_local VerifiedTokens tokens;
    return tokens;
}

}  // namespace pos::service
