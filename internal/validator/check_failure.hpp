#pragma once
// The result of a hand-written request check that failed.

#include <string>
#include <utility>

#include "internal/util/error_codes.hpp"

namespace pos::validator {

// The message clients read and its error code ("303", "310", ...).
struct CheckFailure {
    std::string message;
    std::string code;
};

// A failure with a code of the table in internal/util/error_codes.hpp:
//   return CheckFailed("name is required", util::kCodeBinding);
inline CheckFailure CheckFailed(std::string message, const util::ErrorCode& code) {
    return CheckFailure{std::move(message), std::string(code.code)};
}

}  // namespace pos::validator
