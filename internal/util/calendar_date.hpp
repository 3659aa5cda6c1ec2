#pragma once
// Calendar dates written YYYY-MM-DD (four, two and two digits joined by
// hyphens, nothing before or after), held as midnight UTC of the day.

#include <optional>
#include <string>
#include <string_view>

#include "internal/util/time.hpp"

namespace pos::util {

// Midnight UTC of the date, or nothing when the text is not such a date, names
// a day that does not exist (2024-02-30), or lies outside the years 1678 to 2261
// that an instant can hold.
std::optional<Timestamp> ParseCalendarDate(std::string_view text);
// "YYYY-MM-DD" of the instant's UTC day.
std::string FormatCalendarDate(const Timestamp& t);

}  // namespace pos::util
