#pragma once
// UUIDs: random v4 generation, canonical text and lenient parsing.

#include <boost/uuid/uuid.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace pos::util {

using Uuid = boost::uuids::uuid;

Uuid new_uuid();                          // random version 4
Uuid nil_uuid();                          // all zeros
bool is_nil(const Uuid& u);
std::string to_string(const Uuid& u);     // canonical 36-character lower-case form
void append_uuid(std::string& out, const Uuid& u);  // the same, appended to out

// Accepts the canonical form, the same in braces, with the prefix "urn:uuid:",
// or 32 hexadecimal digits. Anything else gives no value.
std::optional<Uuid> parse_uuid(std::string_view text);
// Lenient reading: a missing, empty or malformed text gives the all-zero UUID.
Uuid parse_uuid_or_nil(std::string_view text);
// Why parse_uuid refused a text, in the words of the UUID parser the clients
// know: "invalid UUID length: <n>", "invalid urn prefix: <quoted prefix>" or
// "invalid UUID format".
std::string uuid_parse_error(std::string_view text);

}  // namespace pos::util
