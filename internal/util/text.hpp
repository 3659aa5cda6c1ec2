#pragma once
// Small text helpers of the request checks.

#include <cstddef>
#include <string_view>

namespace pos::util {

// The text without leading and trailing white space (Unicode white space,
// as Go's strings.TrimSpace removes it).
std::string_view TrimSpace(std::string_view s);
// True when the text is empty after TrimSpace.
inline bool IsBlank(std::string_view s) { return TrimSpace(s).empty(); }
// The number of characters (UTF-8 code points; an invalid byte counts as one).
std::size_t RuneCount(std::string_view s);

}  // namespace pos::util
