#pragma once
// Points in time that keep the UTC offset they carry, so that replies write
// them in the zone they came in (RFC 3339, up to nine fractional digits,
// trailing zeros dropped).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "internal/util/error.hpp"

namespace pos::util {

using SysNanos = std::chrono::sys_time<std::chrono::nanoseconds>;

struct Timestamp {
    SysNanos utc{};             // the instant
    int offset_seconds = 0;     // the zone offset it is written in

    bool is_zero() const { return utc.time_since_epoch().count() == 0 && offset_seconds == 0; }
    friend bool operator==(const Timestamp& a, const Timestamp& b) { return a.utc == b.utc; }
};

Timestamp now_in_jakarta();
Timestamp now_local();                       // the process's local zone
Timestamp in_zone(SysNanos utc, std::string_view iana_zone);  // Result offset from the tz database
// "2024-05-01T14:03:07.5+07:00"; UTC writes "Z".
std::string format_rfc3339(const Timestamp& t);
void append_rfc3339(std::string& out, const Timestamp& t);   // the same, appended to out
// Seconds only, as log lines write it: "2024-05-01T14:03:07+07:00".
std::string format_rfc3339_seconds(const Timestamp& t);
// Parses RFC 3339 with optional fraction ("Z" or "+hh:mm").
Result<Timestamp> parse_rfc3339(std::string_view text);
// Parses PostgreSQL's text form of timestamptz ("2024-05-01 14:03:07.123+07").
Result<Timestamp> parse_pg_timestamptz(std::string_view text);
// Text PostgreSQL reads back as timestamptz exactly (RFC 3339 with nanoseconds trimmed to micro).
std::string to_pg_text(const Timestamp& t);

}  // namespace pos::util
