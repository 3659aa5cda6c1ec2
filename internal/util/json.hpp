#pragma once
// The one JSON writer for replies and log lines. It writes values the way Go's
// standard encoder does: compact, no trailing newline, object members in the
// order they were inserted (ordered_json; a sorted nlohmann::json converts in
// sorted order), <, >, &, U+2028 and U+2029 escaped, invalid UTF-8 replaced by
// U+FFFD, numbers in the shortest form that reads back to the same double,
// and NaN or infinity as an encoding failure.

#include <nlohmann/json.hpp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "internal/util/error.hpp"

namespace pos::util {

using Json = nlohmann::ordered_json;   // replies: members in declaration order
using JsonMap = nlohmann::json;        // free-form maps: keys sorted

// Encodes a value; fails with "json: unsupported value: NaN" (or +Inf/-Inf)
// when a number cannot be expressed.
Result<std::string> to_json_text(const Json& value);
// The same encoding appended to out (a failure leaves out partly written).
Status append_json(std::string& out, const Json& value);
Status append_json(std::string& out, const JsonMap& value);
// Appends the encoding of one string (with quotes) to out.
void append_json_string(std::string& out, std::string_view s);
// Go's formatting of a float64 as JSON writes it ("100", "0.1", "1e-7", "1e+21").
std::string format_json_number(double v);
// Go's default text form (%v) of a float64 ("1e+06", "0.1", "100", "NaN",
// "+Inf"), as text log lines write numbers.
std::string format_go_float(double v);
// The length (2 to 4) of the valid multi-byte UTF-8 sequence that starts at
// s[i], with its code point in `rune`; 0 when the byte starts none (Go's
// utf8.DecodeRune rules: no overlong forms, no surrogates, at most U+10FFFF).
std::size_t utf8_sequence(std::string_view s, std::size_t i, std::uint32_t& rune);

}  // namespace pos::util
