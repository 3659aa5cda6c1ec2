#pragma once
// bcrypt password hashing (cost 10) through libxcrypt.

#include <string>
#include <string_view>

#include "internal/util/error.hpp"

namespace pos::util {

inline constexpr int kBcryptCost = 10;
inline constexpr std::size_t kBcryptMaxPasswordBytes = 72;

// A "$2a$10$..." hash of the password. Fails with
// "bcrypt: password length exceeds 72 bytes" for longer passwords, and for a
// password holding a NUL byte (which the hash could not tell apart from its prefix).
Result<std::string> HashPassword(std::string_view password);

// True when the password matches a "$2a$", "$2b$" or "$2y$" hash. A hash that
// does not parse, a password over 72 bytes or one holding a NUL byte never matches.
bool CheckPassword(std::string_view hash, std::string_view password);

}  // namespace pos::util
