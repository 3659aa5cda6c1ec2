/*
 * Converts between instants and wall-clock time in a zone that is either a tz database entry or,
 * when the pointer is null, the process's local zone. Each conversion that takes a zone branches
 * on that pointer, using the date library on one side and the C time functions on the other.
 */
#include "internal/util/zone.hpp"

#include <ctime>
#include <exception>

namespace pos::util {

Zone load_zone_or_local(const std::string& name) {
    try {
        return {date::locate_zone(name)};
    } catch (const std::exception&) {
        return {};
    }
}

int offset_at(const Zone& z, SysNanos utc) {
    // floor also rounds down before 1970, so half a second before the epoch becomes -1, not 0.
    const auto secs = std::chrono::floor<std::chrono::seconds>(utc);
    if (z.tz) return static_cast<int>(z.tz->get_info(secs).offset.count());
    const std::time_t t = static_cast<std::time_t>(secs.time_since_epoch().count());
    std::tm tm{};
    localtime_r(&t, &tm);
    return static_cast<int>(tm.tm_gmtoff);
}

Timestamp in_zone(const Zone& z, SysNanos utc) { return {utc, offset_at(z, utc)}; }

SysNanos start_of_day(const Zone& z, const date::year_month_day& ymd) {
    if (z.tz) {
        // Where a clock change makes midnight occur twice, the first is taken; without a choice
        // the library would throw.
        return std::chrono::time_point_cast<std::chrono::nanoseconds>(
            z.tz->to_sys(date::local_days{ymd}, date::choose::earliest));
    }
    std::tm tm{};
    tm.tm_year = static_cast<int>(ymd.year()) - 1900;
    tm.tm_mon = static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;
    tm.tm_mday = static_cast<int>(static_cast<unsigned>(ymd.day()));
    // -1 lets mktime work out whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    return SysNanos{std::chrono::seconds(std::mktime(&tm))};
}

CivilTime civil_time(const Timestamp& t) {
    // The offset is added before splitting into date and time, so 20:00 UTC with 25200 seconds
    // reads 03:00 on the next day.
    const auto local = std::chrono::floor<std::chrono::seconds>(t.utc) + std::chrono::seconds(t.offset_seconds);
    const auto day = std::chrono::floor<date::days>(local);
    const date::year_month_day ymd{day};
    const auto hms = date::hh_mm_ss<std::chrono::seconds>(local - day);
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>(hms.hours().count()),
            static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count())};
}

}  // namespace pos::util
