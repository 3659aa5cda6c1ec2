/*
 * Hashes new passwords under a fresh salt and checks given ones by hashing them again under the
 * stored hash. Both paths refuse over-long passwords and NUL bytes first, because crypt_r takes C
 * strings and would stop at the NUL, and both do the costly work through run_crypt.
 */
#include "internal/util/password.hpp"

#include <crypt.h>
#include <openssl/crypto.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "internal/util/fiber.hpp"

namespace pos::util {

namespace {

constexpr const char* kTooLong = "bcrypt: password length exceeds 72 bytes";

// Sixty characters are the prefix (4), the cost with its "$" (3), the salt (22) and the digest
// (31). crypt_r picks its method from the prefix, so this test also keeps other hash kinds out.
bool is_bcrypt_hash(std::string_view hash) {
    return hash.size() == 60 &&
           (hash.starts_with("$2a$") || hash.starts_with("$2b$") || hash.starts_with("$2y$"));
}

// crypt_r with heap-held scratch space (struct crypt_data is ~32 KiB). bcrypt
// burns some 50 ms of CPU, so a request's fiber hands it to the blocking pool
// instead of holding up the other connections of its thread.
std::optional<std::string> crypt_now(const std::string& password, const std::string& setting) {
    auto data = std::make_unique<crypt_data>();
    std::memset(data.get(), 0, sizeof(crypt_data));
    const char* out = crypt_r(password.c_str(), setting.c_str(), data.get());
    if (out == nullptr || out[0] != '$') return std::nullopt;   // "*0"/"*1" failure tokens
    return std::string(out);
}

std::optional<std::string> run_crypt(const std::string& password, const std::string& setting) {
    return RunBlocking([&] { return crypt_now(password, setting); });
}

}  // namespace

Result<std::string> HashPassword(std::string_view password) {
    if (password.size() > kBcryptMaxPasswordBytes) return fail(Error::invalid(kTooLong));
    if (password.find('\0') != std::string_view::npos)
        return fail(Error::invalid("bcrypt: password contains a NUL byte"));

    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    // With no random bytes passed in, libxcrypt draws the salt from the system's random source.
    if (crypt_gensalt_rn("$2a$", kBcryptCost, nullptr, 0, salt, sizeof salt) == nullptr)
        return fail(Error::internal(std::string("bcrypt: ") + std::strerror(errno)));
    auto out = run_crypt(std::string(password), salt);
    if (!out) return fail(Error::internal("bcrypt: hashing failed"));
    return *out;
}

bool CheckPassword(std::string_view hash, std::string_view password) {
    if (!is_bcrypt_hash(hash)) return false;
    if (password.size() > kBcryptMaxPasswordBytes) return false;
    if (password.find('\0') != std::string_view::npos) return false;
    // The stored hash serves as the setting: crypt_r reads its prefix, cost and salt and ignores
    // the rest, so the right password reproduces the whole string.
    auto out = run_crypt(std::string(password), std::string(hash));
    if (!out || out->size() != hash.size()) return false;
    return CRYPTO_memcmp(out->data(), hash.data(), hash.size()) == 0;
}

}  // namespace pos::util
