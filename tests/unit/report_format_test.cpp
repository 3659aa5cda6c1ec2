// Money texts and file names of the daily report.

#include <gtest/gtest.h>

#include "internal/service/report_service.hpp"

namespace pos::service {
namespace {

// Compares the text helpers of the report with fixed strings: digit grouping, currency amounts and
// the file name. Each helper is called directly on literal input, so no template or report data is
// needed, and the dot grouping checked first shows up again in the currency texts.
TEST(AddThousandsSep, GroupsFromTheRight) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},           {"0", "0"},           {"999", "999"},         {"1000", "1.000"},
        {"123456", "123.456"}, {"1234567", "1.234.567"}, {"-5", "-5"},    {"-999", "-999"},
        // The minus sign stays in front of the groups instead of counting as a digit.
        {"-1234", "-1.234"}, {"-123456", "-123.456"}, {"-1234567", "-1.234.567"},
    };
    for (const auto& c : cases) EXPECT_EQ(addThousandsSep(c.in), c.out) << c.in;
}

TEST(FormatCurrency, RoundsToWholeUnitsHalfToEven) {
    EXPECT_EQ(formatCurrency(0), "Rp 0");
    EXPECT_EQ(formatCurrency(1500000.4), "Rp 1.500.000");
    // An exact half goes to the even neighbour: 1234.5 drops to 1234, while 3.5 rises to 4.
    EXPECT_EQ(formatCurrency(1234.5), "Rp 1.234");
    EXPECT_EQ(formatCurrency(3.5), "Rp 4");
    EXPECT_EQ(formatCurrency(2.5), "Rp 2");
    EXPECT_EQ(formatCurrency(999), "Rp 999");
    EXPECT_EQ(formatCurrency(-250000), "Rp -250.000");
}

TEST(DailyReportFileName, ReplacesPathAndShellCharacters) {
    // Each replaced character becomes its own dash and runs are not merged, so the colon and the
    // space before Main give two.
    EXPECT_EQ(dailyReportFileName("Cafe A/B: Main", "2025-01-15", "20250115-101112"),
              "laporan-transaksi-harian-Cafe-A-B--Main-2025-01-15-20250115-101112.pdf");
    EXPECT_EQ(dailyReportFileName(R"(a\b"c*d?e<f>g|h)", "2025-01-15", "x"),
              "laporan-transaksi-harian-a-b-c-d-e-f-g-h-2025-01-15-x.pdf");
}

}  // namespace
}  // namespace pos::service
