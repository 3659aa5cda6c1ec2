#pragma once
// The encoding of one structured line: a JSON object with sorted keys, or the
// text form time="..." level=... msg="..." k=v, each ending in a newline.

#include <string>
#include <string_view>
#include <vector>

#include "internal/logger/logger.hpp"
#include "internal/util/error.hpp"

namespace pos::logger {

// "panic", "fatal", "error", "warning", "info", "debug", "trace".
const char* level_name(Level l);

// Writes the line of a message with its fields (sorted by key, keys unique)
// into `line`, JSON when `json`. A field value that JSON cannot express
// gives the encoder's error instead.
Status encode_line(std::string& line, bool json, Level level, std::string_view msg, std::string_view time,
                   const std::vector<Entry::Field>& fields);

}  // namespace pos::logger
