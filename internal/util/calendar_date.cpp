/*
 * Reads and writes plain calendar dates, checking the text's shape, then its digits, then the
 * calendar, and last the range an instant can hold.
 */
#include "internal/util/calendar_date.hpp"

#include <date/date.h>

#include <cstdio>

namespace pos::util {

namespace {

// True for empty text; the caller's fixed lengths rule that case out.
bool digits(std::string_view s) {
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Nanoseconds in 64 bits reach from September 1677 to April 2262, so these are the first and last
// full years.
constexpr int kFirstYear = 1678;
constexpr int kLastYear = 2261;

int number(std::string_view s) {
    int n = 0;
    for (char c : s) n = n * 10 + (c - '0');
    return n;
}

}  // namespace

std::optional<Timestamp> ParseCalendarDate(std::string_view text) {
    // The length test comes first, which keeps the indexing in bounds.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
    if (!digits(y) || !digits(m) || !digits(d)) return std::nullopt;
    const date::year_month_day ymd{date::year{number(y)}, date::month{static_cast<unsigned>(number(m))},
                                   date::day{static_cast<unsigned>(number(d))}};
    if (!ymd.ok()) return std::nullopt;
    // Instants are held in 64-bit nanoseconds; a day outside their range would
    // wrap around into another date, so it does not read.
    if (ymd.year() < date::year{kFirstYear} || ymd.year() > date::year{kLastYear}) return std::nullopt;
    Timestamp t;
    t.utc = SysNanos{date::sys_days{ymd}.time_since_epoch()};
    t.offset_seconds = 0;
    return t;
}

std::string FormatCalendarDate(const Timestamp& t) {
    // Floor matters before 1970: 1969-12-31 23:00 is minus one hour, and truncating would give
    // 1970-01-01.
    const auto days = std::chrono::floor<date::days>(t.utc);
    const date::year_month_day ymd{days};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return buf;
}

}  // namespace pos::util
