/*
 * Reads DD-MM-YYYY days as instants in Asia/Jakarta and rounds numbers to decimal places. The date
 * functions meet in one helper that takes the day and a time within it, so the start and the end
 * of a day differ just by the duration passed in. Reading consumes the text from the left, and the
 * unread remainder goes into the error message. Empty text is a success without a value.
 */
#include "internal/util/dates.hpp"

#include <date/date.h>
#include <date/tz.h>

#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <string>

#include "internal/util/text.hpp"

namespace pos::util {

namespace {

// Used just for the wording of errors; read_day holds the actual format, so the two must change
// together.
constexpr std::string_view kLayout = "02-01-2006";
constexpr std::string_view kBusinessZone = "Asia/Jakarta";

// Values in the time parser's messages are quoted the parser's way.
std::string quote(std::string_view s) { return Quote(s, QuoteStyle::TimeParse); }

// For "01/03/2024" the remainder is "/03/2024" and the expected element is "-".
Error cannot_parse(std::string_view value, std::string_view rest, std::string_view elem) {
    return Error::invalid("parsing time " + quote(value) + " as " + quote(kLayout) + ": cannot parse " +
                          quote(rest) + " as " + quote(elem));
}

Error out_of_range(std::string_view value, std::string_view what) {
    return Error::invalid("parsing time " + quote(value) + ": " + std::string(what) + " out of range");
}

// The bounds check lets callers probe past the end of a short text.
bool is_digit(std::string_view s, std::size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; }

// Two digits exactly; on failure `rest` is left where the number should be.
bool two_digits(std::string_view& rest, int& v) {
    if (!is_digit(rest, 0) || !is_digit(rest, 1)) return false;
    v = (rest[0] - '0') * 10 + (rest[1] - '0');
    rest.remove_prefix(2);
    return true;
}

bool hyphen(std::string_view& rest) {
    if (rest.empty() || rest.front() != '-') return false;
    rest.remove_prefix(1);
    return true;
}

// Reads DD-MM-YYYY strictly, with the time parser's error texts.
Result<date::year_month_day> read_day(std::string_view value) {
    std::string_view rest = value;
    int day = 0, month = 0, year = 0;
    if (!two_digits(rest, day)) return fail(cannot_parse(value, rest, "02"));
    // Checked before the month is read, so "32-13-2024" reports the day and not the month. Day 00
    // gets past this test and is caught by the calendar check at the end.
    if (day > 31) return fail(out_of_range(value, "day"));
    if (!hyphen(rest)) return fail(cannot_parse(value, rest, "-"));
    if (!two_digits(rest, month)) return fail(cannot_parse(value, rest, "01"));
    if (month < 1 || month > 12) return fail(out_of_range(value, "month"));
    if (!hyphen(rest)) return fail(cannot_parse(value, rest, "-"));
    if (rest.size() < 4 || !is_digit(rest, 0) || !is_digit(rest, 1) || !is_digit(rest, 2) || !is_digit(rest, 3))
        return fail(cannot_parse(value, rest, "2006"));
    year = (rest[0] - '0') * 1000 + (rest[1] - '0') * 100 + (rest[2] - '0') * 10 + (rest[3] - '0');
    rest.remove_prefix(4);
    if (!rest.empty()) {
        return fail(Error::invalid("parsing time " + quote(value) + ": extra text: " + quote(rest)));
    }
    date::year_month_day ymd{date::year{year}, date::month{static_cast<unsigned>(month)},
                             date::day{static_cast<unsigned>(day)}};
    // Catches days the month does not have, such as 31-04-2024 or 29-02-2023, which pass the
    // separate range tests.
    if (!ymd.ok()) return fail(out_of_range(value, "day"));
    return ymd;
}

// The local time of day `since_midnight` on the given day in Asia/Jakarta.
Result<std::optional<Timestamp>> jakarta_time(std::string_view text, std::chrono::nanoseconds since_midnight) {
    if (text.empty()) return std::optional<Timestamp>{};
    const date::time_zone* zone = nullptr;
    // The date library throws when the zone is not in its database; the catch turns that into an
    // ordinary error result.
    try {
        zone = date::locate_zone(kBusinessZone);
    } catch (const std::exception&) {
        return fail(Error::internal("unknown time zone " + std::string(kBusinessZone)));
    }
    auto ymd = read_day(text);
    if (!ymd) return fail(ymd.error());
    const date::local_time<std::chrono::nanoseconds> local = date::local_days{*ymd} + since_midnight;
    // Without a choice, to_sys throws for a local time that occurs twice or not at all; this takes
    // the earlier instant instead.
    const auto utc = zone->to_sys(local, date::choose::earliest);
    // The offset is looked up for this instant. With +07:00, 01-03-2024 00:00 is 2024-02-29 17:00
    // UTC and the stored offset is 25200 seconds.
    const auto info = zone->get_info(date::floor<std::chrono::seconds>(utc));
    return std::optional<Timestamp>{Timestamp{utc, static_cast<int>(info.offset.count())}};
}

}  // namespace

Result<std::optional<Timestamp>> ParseDateToJakartaTime(std::string_view text) {
    return jakarta_time(text, std::chrono::nanoseconds{0});
}

Result<std::optional<Timestamp>> ParseDateToJakartaTimeEndOfDay(std::string_view text) {
    using namespace std::chrono_literals;
    // The last nanosecond of the day, for use as an inclusive upper bound; one nanosecond more
    // would be the next midnight.
    return jakarta_time(text, 23h + 59min + 59s + 999'999'999ns);
}

Result<std::pair<std::optional<Timestamp>, std::optional<Timestamp>>> ParseDateRangeToJakartaTime(
    std::string_view from, std::string_view to) {
    std::pair<std::optional<Timestamp>, std::optional<Timestamp>> range;
    // The sides are read independently, so either may be left open. Their order is not compared: a
    // start after the end is returned as it is.
    if (!from.empty()) {
        auto start = ParseDateToJakartaTime(from);
        if (!start) return fail(start.error());
        range.first = *start;
    }
    if (!to.empty()) {
        auto end = ParseDateToJakartaTimeEndOfDay(to);
        if (!end) return fail(end.error());
        range.second = *end;
    }
    return range;
}

double RoundToDecimalPlaces(double value, int places) {
    double multiplier = 1;
    for (int i = 0; i < places; ++i) multiplier *= 10;
    // Adding a half makes the truncation below round positive values half up: 1.25 to one place
    // gives 12.5 + 0.5 = 13, then 1.3. The fused operation rounds once, not after the product and
    // again after the sum.
    const double shifted = std::fma(value, multiplier, 0.5);
    // A value outside the 64-bit range (or NaN) converts to the smallest
    // 64-bit integer, as the hardware conversion does, instead of being undefined.
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    std::int64_t whole = std::numeric_limits<std::int64_t>::min();
    // NaN fails both comparisons and so keeps the minimum set above.
    if (shifted > -kLimit && shifted < kLimit) whole = static_cast<std::int64_t>(shifted);
    return static_cast<double>(whole) / multiplier;
}

}  // namespace pos::util
