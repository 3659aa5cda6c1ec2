/*
 * Checks day boundaries in Jakarta time, decimal rounding, and the conversion between timestamp
 * text and Timestamp values. A Timestamp pairs a UTC instant with the offset it is shown in, so
 * the tests check the instant and its local form separately. The date parsers return an optional
 * inside a result: an error means malformed input, while success without a value means that no
 * date was given.
 */
#include <gtest/gtest.h>

#include <string>

#include "internal/util/dates.hpp"
#include "internal/util/time.hpp"

using pos::util::Timestamp;

namespace {

// Keeps the instant and replaces the offset with zero, so the same moment is printed in UTC with a
// Z.
std::string in_utc(const Timestamp& t) { return pos::util::format_rfc3339(Timestamp{t.utc, 0}); }

}  // namespace

TEST(DatesTest, DayStartAndEndInJakarta) {
    auto start = pos::util::ParseDateToJakartaTime("01-02-2024");
    // The outer check is for a parse error and the inner one for an absent date. Both must pass
    // before the double dereference.
    ASSERT_TRUE(start.has_value()) << start.error().text();
    ASSERT_TRUE(start->has_value());
    // Jakarta is seven hours ahead of UTC, so midnight on 1 February is 17:00 on 31 January in
    // UTC.
    EXPECT_EQ(in_utc(**start), "2024-01-31T17:00:00Z");
    EXPECT_EQ(pos::util::format_rfc3339(**start), "2024-02-01T00:00:00+07:00");

    auto end = pos::util::ParseDateToJakartaTimeEndOfDay("01-02-2024");
    ASSERT_TRUE(end.has_value()) << end.error().text();
    ASSERT_TRUE(end->has_value());
    // The end is the last nanosecond of the day, not the next midnight, so a range using it must
    // include its upper bound.
    EXPECT_EQ(pos::util::format_rfc3339(**end), "2024-02-01T23:59:59.999999999+07:00");

    auto leap = pos::util::ParseDateToJakartaTime("29-02-2024");
    ASSERT_TRUE(leap.has_value());
    EXPECT_EQ(pos::util::format_rfc3339(**leap), "2024-02-29T00:00:00+07:00");

    // An empty string means no date and is not an error.
    auto none = pos::util::ParseDateToJakartaTime("");
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->has_value());
}

TEST(DatesTest, MalformedDatesRefused) {
    struct Case {
        const char* in;
        const char* want;
    };
    // The message quotes the input from the point where matching stopped, then the layout part
    // expected there. In "2024-02-01" the day takes "20", so "24-02-01" is left where "-" should
    // be. Text that fits the layout but names an impossible day or month gets "out of range"
    // instead.
    const Case cases[] = {
        {"1-2-2024", R"(parsing time "1-2-2024" as "02-01-2006": cannot parse "1-2-2024" as "02")"},
        {"01-2-2024", R"(parsing time "01-2-2024" as "02-01-2006": cannot parse "2-2024" as "01")"},
        {"2024-02-01", R"(parsing time "2024-02-01" as "02-01-2006": cannot parse "24-02-01" as "-")"},
        {"31-02-2024", R"(parsing time "31-02-2024": day out of range)"},
        {"29-02-2023", R"(parsing time "29-02-2023": day out of range)"},
        {"00-01-2024", R"(parsing time "00-01-2024": day out of range)"},
        {"32-01-2024", R"(parsing time "32-01-2024": day out of range)"},
        {"01-13-2024", R"(parsing time "01-13-2024": month out of range)"},
        {"01-02-24", R"(parsing time "01-02-24" as "02-01-2006": cannot parse "24" as "2006")"},
        {"01-02-2024 ", R"(parsing time "01-02-2024 ": extra text: " ")"},
        {"01/02/2024", R"(parsing time "01/02/2024" as "02-01-2006": cannot parse "/02/2024" as "-")"},
    };
    for (const auto& c : cases) {
        auto start = pos::util::ParseDateToJakartaTime(c.in);
        ASSERT_FALSE(start.has_value()) << c.in;
        EXPECT_EQ(start.error().text(), c.want);
        // The end-of-day variant must refuse the same inputs as the start-of-day one.
        EXPECT_FALSE(pos::util::ParseDateToJakartaTimeEndOfDay(c.in).has_value()) << c.in;
    }
}

TEST(DatesTest, Ranges) {
    // Either end may be missing on its own, which leaves the range open on that side.
    auto only_end = pos::util::ParseDateRangeToJakartaTime("", "05-03-2024");
    ASSERT_TRUE(only_end.has_value());
    EXPECT_FALSE(only_end->first.has_value());
    ASSERT_TRUE(only_end->second.has_value());
    EXPECT_EQ(pos::util::format_rfc3339(*only_end->second), "2024-03-05T23:59:59.999999999+07:00");

    auto neither = pos::util::ParseDateRangeToJakartaTime("", "");
    ASSERT_TRUE(neither.has_value());
    EXPECT_FALSE(neither->first.has_value());
    EXPECT_FALSE(neither->second.has_value());

    auto both = pos::util::ParseDateRangeToJakartaTime("01-03-2024", "05-03-2024");
    ASSERT_TRUE(both.has_value());
    EXPECT_EQ(pos::util::format_rfc3339(*both->first), "2024-03-01T00:00:00+07:00");
    EXPECT_EQ(pos::util::format_rfc3339(*both->second), "2024-03-05T23:59:59.999999999+07:00");

    // The first error wins.
    auto bad = pos::util::ParseDateRangeToJakartaTime("1-3-2024", "2024-03-05");
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().text(), R"(parsing time "1-3-2024" as "02-01-2006": cannot parse "1-3-2024" as "02")");
    // A valid start does not hide a malformed end.
    auto bad_to = pos::util::ParseDateRangeToJakartaTime("01-03-2024", "2024-03-05");
    ASSERT_FALSE(bad_to.has_value());
}

TEST(DatesTest, RoundToDecimalPlaces) {
    struct Case {
        double value;
        int places;
        double want;
    };
    // The results fit scaling, adding one half and truncating toward zero. For -1.2346 that is
    // -1234.6 + 0.5 = -1234.1, cut to -1234, so negative values do not round symmetrically. With
    // -1 places, 7.25 gives 7, as with 0 places. The huge value comes out as the lowest 64-bit
    // integer divided by 1000.
    const Case cases[] = {
        {2.0005, 3, 2.001}, {0.1 + 0.2, 3, 0.3}, {-0.0004, 3, 0}, {1.2345, 3, 1.235},
        {-1.2346, 3, -1.234}, {2.5, 0, 3},      {7.25, -1, 7},   {1e300, 3, -9223372036854775808.0 / 1000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pos::util::RoundToDecimalPlaces(c.value, c.places), c.want) << c.value << " @" << c.places;
    }
}

TEST(DatesTest, Rfc3339AndPostgresText) {
    struct Case {
        const char* in;
        bool pg;
        const char* want;  // written back in its own zone
        const char* want_utc;
    };
    // The flag selects the parser. Each input is checked in its own zone and in UTC: 01:00 at
    // -05:30 is 06:30 UTC. Trailing zeros of the fraction are dropped on output, so .120000000
    // becomes .12.
    const Case cases[] = {
        {"2024-05-01T14:03:07+07:00", false, "2024-05-01T14:03:07+07:00", "2024-05-01T07:03:07Z"},
        {"2024-05-01T14:03:07.120000000Z", false, "2024-05-01T14:03:07.12Z", "2024-05-01T14:03:07.12Z"},
        {"2024-05-01T01:00:00.000000001-05:30", false, "2024-05-01T01:00:00.000000001-05:30",
         "2024-05-01T06:30:00.000000001Z"},
        {"2024-05-01 14:03:07.123456+07", true, "2024-05-01T14:03:07.123456+07:00", "2024-05-01T07:03:07.123456Z"},
        {"2024-05-01 14:03:07+05:30", true, "2024-05-01T14:03:07+05:30", "2024-05-01T08:33:07Z"},
        {"2024-01-01 00:00:00+00", true, "2024-01-01T00:00:00Z", "2024-01-01T00:00:00Z"},
    };
    for (const auto& c : cases) {
        auto t = c.pg ? pos::util::parse_pg_timestamptz(c.in) : pos::util::parse_rfc3339(c.in);
        ASSERT_TRUE(t.has_value()) << c.in << ": " << t.error().text();
        EXPECT_EQ(pos::util::format_rfc3339(*t), c.want);
        EXPECT_EQ(in_utc(*t), c.want_utc);
    }
    // In turn: a space in place of T, no offset, a day that February lacks, hour 24, a dot without
    // digits, and text after the Z.
    for (const char* bad : {"2024-05-01 14:03:07+07:00", "2024-05-01T14:03:07", "2024-02-30T00:00:00Z",
                            "2024-05-01T24:00:00Z", "2024-05-01T14:03:07.Z", "2024-05-01T14:03:07Zx"}) {
        EXPECT_FALSE(pos::util::parse_rfc3339(bad).has_value()) << bad;
    }
    // PostgreSQL can produce this text for a timestamptz, but it has no instant to hold, so it is
    // an error.
    EXPECT_FALSE(pos::util::parse_pg_timestamptz("infinity").has_value());

    // Years beyond 64-bit nanoseconds are held at the bounds, keeping their order.
    auto early = pos::util::parse_rfc3339("0001-01-01T00:00:00Z");
    auto late = pos::util::parse_rfc3339("9999-12-31T23:59:59Z");
    ASSERT_TRUE(early && late);
    // Signed 64-bit nanoseconds around 1970 reach roughly from 1677 to 2262, so both years fall
    // outside.
    EXPECT_EQ(early->utc, pos::util::SysNanos::min());
    EXPECT_EQ(late->utc, pos::util::SysNanos::max());

    auto t = pos::util::parse_rfc3339("2024-05-01T14:03:07.123456789+07:00");
    ASSERT_TRUE(t.has_value());
    // The PostgreSQL form is cut to microseconds, not rounded: .123456789 becomes .123456, where
    // rounding would give .123457.
    EXPECT_EQ(pos::util::to_pg_text(*t), "2024-05-01T14:03:07.123456+07:00");
    EXPECT_EQ(pos::util::format_rfc3339_seconds(*t), "2024-05-01T14:03:07+07:00");
    // The offset is in seconds, here 25200.
    EXPECT_EQ(pos::util::in_zone(t->utc, "Asia/Jakarta").offset_seconds, 7 * 3600);
}
