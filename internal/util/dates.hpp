#pragma once
// Day ranges of the business time zone (Asia/Jakarta) and decimal rounding.

#include <optional>
#include <string_view>
#include <utility>

#include "internal/util/error.hpp"
#include "internal/util/time.hpp"

namespace pos::util {

// DD-MM-YYYY (exactly two, two and four digits) -> 00:00:00 of that day in
// Asia/Jakarta; empty text gives no value and no error.
Result<std::optional<Timestamp>> ParseDateToJakartaTime(std::string_view text);
// The same at 23:59:59.999999999.
Result<std::optional<Timestamp>> ParseDateToJakartaTimeEndOfDay(std::string_view text);
// Start from `from`, end from `to`; the first error stops it.
Result<std::pair<std::optional<Timestamp>, std::optional<Timestamp>>> ParseDateRangeToJakartaTime(
    std::string_view from, std::string_view to);

// value * 10^places + 0.5 in one fused multiply-add, truncated, divided back.
double RoundToDecimalPlaces(double value, int places);

}  // namespace pos::util
