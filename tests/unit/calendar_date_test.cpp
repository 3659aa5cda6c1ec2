// YYYY-MM-DD dates: strict reading (four, two and two digits, a day that
// exists, nothing around them) and writing of the UTC day.

#include <gtest/gtest.h>

#include <string>

#include "internal/util/calendar_date.hpp"

namespace pos::util {
namespace {

TEST(CalendarDate, ReadsOnlyExistingDatesWrittenExactly) {
    struct Case {
        std::string text;
        bool ok;
    };
    const Case cases[] = {
        {"2024-01-05", true},  {"2024-02-29", true},   {"0001-12-31", false},   {"2024-02-30", false},
        {"2023-02-29", false}, {"2024-13-01", false},  {"2024-00-10", false},  {"2024-1-05", false},
        {"24-01-05", false},   {"1678-01-01", true},   {"2261-12-31", true},   {"9999-01-01", false},   {" 2024-01-05", false}, {"2024-01-05 ", false}, {"2024/01/05", false},
        {"2024-01-0a", false}, {"", false},            {"05-01-2024", false},  {"+024-01-05", false},
    };
    for (const auto& c : cases) {
        auto d = ParseCalendarDate(c.text);
        EXPECT_EQ(d.has_value(), c.ok) << c.text;
        if (d) {
            EXPECT_EQ(d->offset_seconds, 0) << c.text;
            EXPECT_EQ(FormatCalendarDate(*d), c.text);
        }
    }
}

TEST(CalendarDate, IsMidnightUtc) {
    auto d = ParseCalendarDate("2024-01-05");
    ASSERT_TRUE(d);
    EXPECT_EQ(format_rfc3339(*d), "2024-01-05T00:00:00Z");
}

}  // namespace
}  // namespace pos::util
