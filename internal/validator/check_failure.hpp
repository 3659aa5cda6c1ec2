#pragma once
// The result of a hand-written request check that failed.

#include <string>

namespace pos::validator {

// The message clients read and its error code ("303", "310", ...).
struct CheckFailure {
    std::string message;
    std::string code;
};

}  // namespace pos::validator
