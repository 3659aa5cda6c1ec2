#pragma once
// Time zones that fall back to the server's local zone when a name cannot be
// loaded from the tz database, and the wall-clock reading of a Timestamp.

#include <string>

#include <date/tz.h>

#include "internal/util/time.hpp"

namespace pos::util {

struct Zone {
    const date::time_zone* tz = nullptr;  // nullptr: the server's local zone
};

// The zone of that name, or the server's local zone when it cannot be loaded.
Zone load_zone_or_local(const std::string& name);
// The zone's UTC offset in seconds at the instant.
int offset_at(const Zone& z, SysNanos utc);
// The instant written in the zone.
Timestamp in_zone(const Zone& z, SysNanos utc);
// 00:00 of the calendar date in the zone.
SysNanos start_of_day(const Zone& z, const date::year_month_day& ymd);

// The date and time of day that a Timestamp reads in the offset it carries.
struct CivilTime {
    int year, month, day, hour, minute, second;
};
CivilTime civil_time(const Timestamp& t);

}  // namespace pos::util
