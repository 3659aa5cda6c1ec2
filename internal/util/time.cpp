/*
 * Reads the clock, attaches zone offsets, and converts timestamps to and from RFC 3339 and
 * PostgreSQL text. A Timestamp pairs a UTC instant with an offset in seconds; the offset changes
 * the wall time that is written, not the instant. The writers all go through append_with,
 * differing in how many fractional digits they keep and whether an offset may show seconds. Both
 * parsers go through parse_timestamp, where a Flavor selects the accepted syntax.
 */
#include "internal/util/time.hpp"

#include <date/date.h>
#include <date/tz.h>

#include <cstdint>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <exception>
#include <limits>

namespace pos::util {

namespace {

using std::chrono::nanoseconds;
using std::chrono::seconds;

SysNanos system_now() {
    // The system clock's tick differs between platforms and may be coarser than a nanosecond, so
    // the conversion is spelled out.
    return std::chrono::time_point_cast<nanoseconds>(std::chrono::system_clock::now());
}

// A short text built in place and appended to its string in one go: a time
// takes at most 40 characters (a six-character year, nine fractional digits
// and an offset with seconds).
struct ShortText {
    char data[48];
    std::size_t size = 0;
    // Neither this nor append checks the capacity; whatever is added to the format must still fit
    // in data. Only the first size characters are meaningful, and there is no terminator.
    void push_back(char c) { data[size++] = c; }
    void append(const char* p, std::size_t n) {
        std::memcpy(data + size, p, n);
        size += n;
    }
};

template <class Out>
void append_2(Out& out, unsigned v) {
    // Keeps just the last two digits: 7 gives "07", 123 gives "23".
    out.push_back(static_cast<char>('0' + v / 10 % 10));
    out.push_back(static_cast<char>('0' + v % 10));
}

// v in decimal, zero-padded to at least width digits.
template <class Out>
void append_padded(Out& out, unsigned long long v, int width) {
    char digits[24];
    int n = 0;
    // Digits come out lowest first and are pushed in reverse at the end. For 42 with width 4 the
    // array holds 2, 4, 0, 0 and the output is "0042". The do-while gives 0 one digit even when
    // width is 0.
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    for (; n < width; ++n) digits[n] = '0';
    while (n > 0) out.push_back(digits[--n]);
}

// RFC 3339 with at most `max_frac` fractional digits (9, 6 or 0), trailing
// zeros dropped; the fraction is truncated, never rounded. PostgreSQL text
// keeps the seconds of an offset (old local mean times such as +07:07:12).
void append_with(std::string& text, const Timestamp& t, int max_frac, bool offset_seconds = false) {
    const auto local = t.utc + seconds(t.offset_seconds);
    // Rounds toward the earlier day, also before 1970. One nanosecond before the epoch belongs to
    // 1969-12-31 with 86399999999999 ns since midnight; rounding toward zero would give a negative
    // time of day.
    const auto day = date::floor<date::days>(local);
    const date::year_month_day ymd{day};
    const auto since_midnight = local - day;  // nanoseconds, non-negative
    long long ns = since_midnight.count();
    // Example: 3723500000000 ns gives hour 1, minute 62 % 60 = 2, second 3723 % 60 = 3 and a
    // fraction of 500000000.
    const unsigned hh = static_cast<unsigned>(ns / 3'600'000'000'000LL);
    const unsigned mm = static_cast<unsigned>(ns / 60'000'000'000LL % 60);
    const unsigned ss = static_cast<unsigned>(ns / 1'000'000'000LL % 60);
    long long frac = ns % 1'000'000'000LL;

    ShortText out;
    const int year = static_cast<int>(ymd.year());
    if (year < 0) out.push_back('-');
    // The sign is already written, so the padding applies to the magnitude: -5 becomes "-0005". A
    // year above 9999 keeps all its digits.
    append_padded(out, static_cast<unsigned long long>(year < 0 ? -static_cast<long long>(year) : year), 4);
    out.push_back('-');
    append_2(out, static_cast<unsigned>(ymd.month()));
    out.push_back('-');
    append_2(out, static_cast<unsigned>(ymd.day()));
    out.push_back('T');
    append_2(out, hh);
    out.push_back(':');
    append_2(out, mm);
    out.push_back(':');
    append_2(out, ss);
    if (max_frac > 0 && frac != 0) {
        ShortText digits;
        // Padded to nine digits so that leading zeros keep their place before the text is cut.
        // With max_frac 6, 120000000 is cut to "120000" and trimmed to ".12"; 400 leaves only
        // zeros, so no point is written.
        append_padded(digits, static_cast<unsigned long long>(frac), 9);
        int n = max_frac;
        while (n > 0 && digits.data[n - 1] == '0') --n;
        if (n > 0) {
            out.push_back('.');
            out.append(digits.data, static_cast<std::size_t>(n));
        }
    }
    if (t.offset_seconds == 0) {
        out.push_back('Z');
    } else {
        int off = t.offset_seconds;
        out.push_back(off < 0 ? '-' : '+');
        // The sign is written first and the parts are taken from the magnitude: -12600 gives
        // "-03:30". Dividing the negative value would turn into huge unsigned numbers.
        if (off < 0) off = -off;
        append_2(out, static_cast<unsigned>(off / 3600));
        out.push_back(':');
        append_2(out, static_cast<unsigned>(off / 60 % 60));
        // The wall time was shifted by the full offset, so an offset without its seconds names
        // another instant: +07:07:12 written as +07:07 reads back 12 seconds later.
        if (offset_seconds && off % 60 != 0) {
            out.push_back(':');
            append_2(out, static_cast<unsigned>(off % 60));
        }
    }
    text.append(out.data, out.size);
}

std::string format_with(const Timestamp& t, int max_frac, bool offset_seconds = false) {
    std::string out;
    append_with(out, t, max_frac, offset_seconds);
    return out;
}

// A small cursor over the text being parsed.
struct Reader {
    std::string_view s;
    std::size_t pos = 0;

    bool done() const { return pos >= s.size(); }
    // The end of the text reads as '\0', so eat fails there for an ordinary character without a
    // bounds check of its own.
    char peek() const { return done() ? '\0' : s[pos]; }
    bool eat(char c) {
        if (peek() != c) return false;
        ++pos;
        return true;
    }
    // Exactly n digits.
    bool digits(int n, int& value) {
        // Checked before any byte is read. On failure neither value nor pos has changed.
        if (pos + static_cast<std::size_t>(n) > s.size()) return false;
        int v = 0;
        for (int i = 0; i < n; ++i) {
            char c = s[pos + static_cast<std::size_t>(i)];
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        value = v;
        pos += static_cast<std::size_t>(n);
        return true;
    }
};

enum class Flavor { Rfc3339, Postgres };

// Works in three stages: the syntax up to the last character, then the ranges of the date and time
// fields, then the instant. The first problem found ends the parse with an error that quotes the
// whole input.
Result<Timestamp> parse_timestamp(std::string_view text, Flavor flavor) {
    const char* what = flavor == Flavor::Rfc3339 ? "RFC 3339" : "timestamptz";
    auto bad = [&](const char* why) {
        std::string msg = "parsing time \"";
        msg.append(text).append("\" as ").append(what).append(": ").append(why);
        return fail(Error::invalid(std::move(msg)));
    };

    Reader r{text};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (flavor == Flavor::Rfc3339) {
        if (!r.digits(4, year)) return bad("cannot parse year");
    } else {
        // PostgreSQL writes years past 9999 with more digits.
        std::size_t start = r.pos;
        while (!r.done() && r.peek() >= '0' && r.peek() <= '9') {
            year = year * 10 + (r.peek() - '0');
            ++r.pos;
            // A seventh digit ends the parse, which also keeps the sum within an int.
            if (r.pos - start > 6) return bad("cannot parse year");
        }
        if (r.pos - start < 4) return bad("cannot parse year");
    }
    if (!r.eat('-') || !r.digits(2, month) || !r.eat('-') || !r.digits(2, day))
        return bad("cannot parse date");
    // RFC 3339 text must have a capital 'T' here; PostgreSQL text may also have a space or 't'.
    bool sep = r.eat('T') || (flavor == Flavor::Postgres && (r.eat(' ') || r.eat('t')));
    if (!sep) return bad("cannot parse date and time separator");
    if (!r.digits(2, hour) || !r.eat(':') || !r.digits(2, minute) || !r.eat(':') || !r.digits(2, second))
        return bad("cannot parse time of day");

    long long frac_ns = 0;
    if (r.eat('.')) {
        int n = 0;
        while (!r.done() && r.peek() >= '0' && r.peek() <= '9') {
            // Digits after the ninth are consumed but dropped, so a longer fraction is truncated,
            // not refused.
            if (n < 9) {
                frac_ns = frac_ns * 10 + (r.peek() - '0');
            }
            ++n;
            ++r.pos;
        }
        if (n == 0) return bad("cannot parse fraction");
        // Scales a short fraction to nanoseconds: ".5" is read as 5 and multiplied by ten eight
        // times, giving 500000000.
        for (int i = n; i < 9; ++i) frac_ns *= 10;
    }

    int offset = 0;
    // 'Z' is accepted only as RFC 3339; the PostgreSQL flavor needs a numeric offset, such as
    // "+00".
    if (flavor == Flavor::Rfc3339 && r.eat('Z')) {
        offset = 0;
    } else {
        char sign = r.peek();
        if (sign != '+' && sign != '-') return bad("cannot parse time zone offset");
        ++r.pos;
        int oh = 0, om = 0, os = 0;
        if (!r.digits(2, oh)) return bad("cannot parse time zone offset");
        if (flavor == Flavor::Rfc3339) {
            if (!r.eat(':') || !r.digits(2, om)) return bad("cannot parse time zone offset");
        } else if (r.eat(':')) {
            if (!r.digits(2, om)) return bad("cannot parse time zone offset");
            if (r.eat(':') && !r.digits(2, os)) return bad("cannot parse time zone offset");
        }
        if (oh > 23 || om > 59 || os > 59) return bad("time zone offset out of range");
        offset = oh * 3600 + om * 60 + os;
        // Negated after the parts are summed, so the sign covers the minutes too: "-03:30" is
        // -12600, not -10800 + 1800.
        if (sign == '-') offset = -offset;
    }
    if (!r.done()) return bad("extra text");

    if (month < 1 || month > 12) return bad("month out of range");
    const date::year_month_day ymd{date::year{year}, date::month{static_cast<unsigned>(month)},
                                   date::day{static_cast<unsigned>(day)}};
    // Checks the day against the length of its month, leap years included, so 30 February stops
    // here. The month was tested first so that its error names the right field.
    if (!ymd.ok()) return bad("day out of range");
    if (hour > 23) return bad("hour out of range");
    if (minute > 59) return bad("minute out of range");
    // A leap second written as 60 is refused.
    if (second > 59) return bad("second out of range");

    const date::sys_days days{ymd};
    // Instants outside what 64-bit nanoseconds hold (about 1678 to 2262) are held
    // at the nearest bound instead of overflowing.
    const long long utc_seconds = static_cast<long long>(days.time_since_epoch().count()) * 86400 +
                                  hour * 3600LL + minute * 60LL + second - offset;
    // The limit is 9223372036 - 1 = 9223372035 whole seconds. It is tested before anything is
    // turned into nanoseconds, because a date in the year 9999 would not fit in 64 bits.
    constexpr long long kMaxSeconds = std::numeric_limits<std::int64_t>::max() / 1'000'000'000 - 1;
    // The offset is kept even when the instant is held at a bound.
    if (utc_seconds > kMaxSeconds) return Timestamp{SysNanos::max(), offset};
    if (utc_seconds < -kMaxSeconds) return Timestamp{SysNanos::min(), offset};
    SysNanos local = std::chrono::time_point_cast<nanoseconds>(days) + std::chrono::hours(hour) +
                     std::chrono::minutes(minute) + seconds(second) + nanoseconds(frac_ns);
    // The text gives wall time, so the offset is subtracted to get UTC: 12:00 at +07:00 is stored
    // as 05:00.
    return Timestamp{local - seconds(offset), offset};
}

}  // namespace

Timestamp in_zone(SysNanos utc, std::string_view iana_zone) {
    try {
        const date::time_zone* zone = date::locate_zone(iana_zone);
        // Asks for the offset in force at this very instant, so daylight saving and historical
        // changes count. The same zone can give different offsets for different instants.
        auto info = zone->get_info(date::floor<seconds>(utc));
        return Timestamp{utc, static_cast<int>(info.offset.count())};
    } catch (const std::exception&) {
        // An unknown zone (or a missing tz database) writes the instant in UTC.
        return Timestamp{utc, 0};
    }
}

Timestamp now_in_jakarta() { return in_zone(system_now(), "Asia/Jakarta"); }

Timestamp now_local() {
    // The clock is read once, so the offset found below belongs to the same instant that is
    // returned.
    const SysNanos now = system_now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(now));
    std::tm tm{};
    localtime_r(&secs, &tm);
    // tm_gmtoff is in seconds east of UTC, the same sign and unit as the offset of a Timestamp.
    return Timestamp{now, static_cast<int>(tm.tm_gmtoff)};
}

std::string format_rfc3339(const Timestamp& t) { return format_with(t, 9); }

void append_rfc3339(std::string& out, const Timestamp& t) { append_with(out, t, 9); }

// The fraction is cut off, not rounded: 12:00:00.9 is written as 12:00:00.
std::string format_rfc3339_seconds(const Timestamp& t) { return format_with(t, 0); }

Result<Timestamp> parse_rfc3339(std::string_view text) { return parse_timestamp(text, Flavor::Rfc3339); }

Result<Timestamp> parse_pg_timestamptz(std::string_view text) {
    return parse_timestamp(text, Flavor::Postgres);
}

// Six digits match the microseconds that timestamptz stores; finer digits are truncated here,
// before the server could round them.
std::string to_pg_text(const Timestamp& t) { return format_with(t, 6, true); }

}  // namespace pos::util
