// The shared text helpers: the quoting styles of the error and log texts, side
// by side on the inputs where they part, and the ASCII case-insensitive compare.

#include <gtest/gtest.h>

#include <string>

#include "internal/util/text.hpp"

namespace pos::util {
namespace {

TEST(Quote, EachStyleOnTheBytesWhereTheyDiffer) {
    struct Case {
        std::string in;
        const char* strconv;
        const char* keep_runes;
        const char* bytes;
        const char* time_parse;
    };
    const Case cases[] = {
        {"", R"("")", R"("")", R"("")", R"("")"},
        {"plain text 1.5", R"("plain text 1.5")", R"("plain text 1.5")", R"("plain text 1.5")", R"("plain text 1.5")"},
        {"a\"b\\", R"("a\"b\\")", R"("a\"b\\")", R"("a\"b\\")", R"("a\"b\\")"},
        {"\n\t\a\v", R"("\n\t\a\v")", R"("\n\t\a\v")", R"("\x0a\x09\x07\x0b")", R"("\x0a\x09\x07\x0b")"},
        {std::string("\x00\x1b", 2), R"("\x00\x1b")", R"("\x00\x1b")", R"("\x00\x1b")", R"("\x00\x1b")"},
        {"\x7f", R"("\x7f")", R"("\x7f")", R"("\x7f")", "\"\x7f\""},
        // A valid two-byte letter, a lone continuation byte and a cut sequence.
        {"\xc3\xa9", "\"\xc3\xa9\"", "\"\xc3\xa9\"", R"("\xc3\xa9")", R"("\xc3\xa9")"},
        {"\xff\xc3", R"("\xff\xc3")", R"("\xff\xc3")", R"("\xff\xc3")", R"("\xff\xc3")"},
        // Code points that do not print: a C1 control, the soft hyphen, the
        // line separator and the byte order mark.
        {"\xc2\x85\xc2\xad", R"("\u0085\u00ad")", "\"\xc2\x85\xc2\xad\"", R"("\xc2\x85\xc2\xad")",
         R"("\xc2\x85\xc2\xad")"},
        {"\xe2\x80\xa8\xef\xbb\xbf", R"("\u2028\ufeff")", "\"\xe2\x80\xa8\xef\xbb\xbf\"",
         R"("\xe2\x80\xa8\xef\xbb\xbf")", R"("\xe2\x80\xa8\xef\xbb\xbf")"},
        {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\"", "\"\xf0\x9f\x98\x80\"", R"("\xf0\x9f\x98\x80")",
         R"("\xf0\x9f\x98\x80")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Quote(c.in), c.strconv) << c.in;
        EXPECT_EQ(Quote(c.in, QuoteStyle::StrconvKeepRunes), c.keep_runes) << c.in;
        EXPECT_EQ(Quote(c.in, QuoteStyle::Bytes), c.bytes) << c.in;
        EXPECT_EQ(Quote(c.in, QuoteStyle::TimeParse), c.time_parse) << c.in;
    }
}

TEST(EqualFoldASCII, FoldsOnlyTheASCIILetters) {
    const struct {
        const char* a;
        const char* b;
        bool want;
    } cases[] = {
        {"Content-Type", "content-type", true},
        {"URN:UUID:", "urn:uuid:", true},
        {"", "", true},
        {"abc", "abcd", false},
        {"[", "{", false},   // 0x5B and 0x7B are no letters
        {"@", "`", false},
        {"\xc3\x89", "\xc3\xa9", false},   // É and é: only ASCII folds
    };
    for (const auto& c : cases) EXPECT_EQ(EqualFoldASCII(c.a, c.b), c.want) << c.a << " / " << c.b;
}

}  // namespace
}  // namespace pos::util
