#pragma once
// Request bodies as JSON: the syntax check that answers with the error texts
// of Go's decoder, and the repair of text that is not valid UTF-8.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace pos::web {

// Checks the one JSON value at the start of s (what follows it is not looked
// at) and gives its length, or the decoder's error text ("unexpected EOF",
// "invalid character 'x' looking for beginning of value", ...).
std::expected<std::size_t, std::string> check_json_value(std::string_view s);

// Replaces every byte that does not start a valid UTF-8 sequence with U+FFFD.
std::string to_valid_utf8(std::string_view s);

}  // namespace pos::web
