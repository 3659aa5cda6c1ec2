#pragma once
// Small text helpers: the request checks' trimming and counting, the ASCII
// case-insensitive compare and the quoting of values in error and log texts.

#include <cstddef>
#include <string>
#include <string_view>

namespace pos::util {

// The text without leading and trailing white space (Unicode white space,
// as Go's strings.TrimSpace removes it).
std::string_view TrimSpace(std::string_view s);
// True when the text is empty after TrimSpace.
inline bool IsBlank(std::string_view s) { return TrimSpace(s).empty(); }
// The number of characters (UTF-8 code points; an invalid byte counts as one).
std::size_t RuneCount(std::string_view s);

// Equal when the letters A-Z and a-z are taken as the same; every other byte
// must match exactly (HTTP header names, the parsers' fixed words).
bool EqualFoldASCII(std::string_view a, std::string_view b);

// The value of one hexadecimal digit (either case), or -1.
int HexDigitValue(char c);

// How Quote writes what is not printable ASCII. Quotes and backslashes are
// escaped with a backslash in every style.
enum class QuoteStyle {
    // strconv.Quote: \a \b \f \n \r \t \v by name; other control bytes, DEL
    // and bytes that start no valid UTF-8 sequence as \xNN; the code points
    // that do not print (U+0080-U+009F, U+00AD, U+2028, U+2029, U+FEFF) as
    // \uNNNN; every other character kept.
    Strconv,
    // As Strconv, but every valid multi-byte sequence is kept as it is (the
    // integer parser's messages).
    StrconvKeepRunes,
    // Every byte below 0x20 or from 0x7F up as \xNN (the UUID parser's messages).
    Bytes,
    // Every byte below 0x20 or from 0x80 up as \xNN, DEL kept (the time
    // parser's messages).
    TimeParse,
};

// The text in double quotes, escaped as the style says.
std::string Quote(std::string_view s, QuoteStyle style = QuoteStyle::Strconv);

}  // namespace pos::util
