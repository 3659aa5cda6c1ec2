/*
 * Trims, counts, compares and quotes text held as UTF-8 bytes. TrimSpace and RuneCount step
 * through decode, which takes an invalid byte as a character of length 1, so bad input still moves
 * the walk forward. Quote steps by bytes or by UTF-8 sequences depending on its style.
 */
#include "internal/util/text.hpp"

#include <cstdint>
#include <cstdio>

#include "internal/util/json.hpp"

namespace pos::util {

namespace {

// Decodes one UTF-8 sequence at s[i]; gives the code point and its length
// (an invalid byte gives U+FFFD and length 1).
std::pair<char32_t, std::size_t> decode(std::string_view s, std::size_t i) {
    // The caller must make sure that i is inside s; only the bytes after it are bounds-checked, by
    // cont.
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return {b0, 1};
    auto cont = [&](std::size_t k) {
        return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    };
    // Has no bounds check of its own, so it is used only after cont has accepted the same k.
    auto at = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
    // Lead bytes C0 and C1 are left out because they could only encode ASCII in two bytes.
    // Example: C2 A0 gives (0x02 << 6) | 0x20 = 0xA0, length 2.
    if (b0 >= 0xC2 && b0 <= 0xDF && cont(1)) return {(char32_t(b0 & 0x1F) << 6) | at(1), 2};
    if (b0 >= 0xE0 && b0 <= 0xEF && cont(1) && cont(2)) {
        char32_t cp = (char32_t(b0 & 0x0F) << 12) | (at(1) << 6) | at(2);
        // Refuses surrogates and values that fit a shorter form. E0 80 80 would give 0, so it
        // falls through and its first byte counts as invalid.
        if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) return {cp, 3};
    }
    if (b0 >= 0xF0 && b0 <= 0xF4 && cont(1) && cont(2) && cont(3)) {
        char32_t cp = (char32_t(b0 & 0x07) << 18) | (at(1) << 12) | (at(2) << 6) | at(3);
        // The lead byte range alone is too wide: F0 can still start an overlong form, and F4 can
        // reach beyond U+10FFFF.
        if (cp >= 0x10000 && cp <= 0x10FFFF) return {cp, 4};
    }
    return {0xFFFD, 1};
}

bool is_space(char32_t c) {
    switch (c) {
        case '\t': case '\n': case '\v': case '\f': case '\r': case ' ':
        case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

}  // namespace

// The result is a view into the caller's text, not a copy, so that text must outlive it.
std::string_view TrimSpace(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        auto [cp, len] = decode(s, begin);
        if (!is_space(cp)) break;
        begin += len;
    }
    std::size_t end = begin;
    // Walk forward, remembering where the last non-space character ended.
    for (std::size_t i = begin; i < s.size();) {
        auto [cp, len] = decode(s, i);
        i += len;
        // Moves only past non-space characters, so inner spaces stay: for "a b " it ends at 3 and
        // the result is "a b". For blank text begin has reached the end and the result is empty.
        if (!is_space(cp)) end = i;
    }
    return s.substr(begin, end - begin);
}

std::size_t RuneCount(std::string_view s) {
    std::size_t n = 0;
    // A sequence cut off at the end counts byte by byte: E2 82 without its third byte gives 2.
    for (std::size_t i = 0; i < s.size(); ++n) i += decode(s, i).second;
    return n;
}

bool EqualFoldASCII(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Quote(std::string_view s, QuoteStyle style) {
    static constexpr char hex[] = "0123456789abcdef";
    auto hex_byte = [](std::string& out, unsigned char c) {
        out += "\\x";
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 0xF]);
    };
    const bool by_byte = style == QuoteStyle::Bytes || style == QuoteStyle::TimeParse;
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Handled before the styles part, so that the closing quote cannot be confused with one
        // from the text.
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        // These styles do not look for UTF-8 sequences: a valid C3 A9 comes out as \xc3\xa9. They
        // differ from each other only in DEL.
        if (by_byte) {
            const bool escaped = c < 0x20 || c >= 0x80 || (c == 0x7F && style == QuoteStyle::Bytes);
            if (escaped) {
                hex_byte(out, c);
            } else {
                out.push_back(static_cast<char>(c));
            }
            ++i;
            continue;
        }
        if (c < 0x80) {
            switch (c) {
                case '\a': out += "\\a"; break;
                case '\b': out += "\\b"; break;
                case '\f': out += "\\f"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                case '\v': out += "\\v"; break;
                default:
                    if (c < 0x20 || c == 0x7F) {
                        hex_byte(out, c);
                    } else {
                        out.push_back(static_cast<char>(c));
                    }
            }
            ++i;
            continue;
        }
        std::uint32_t r = 0;
        const std::size_t n = utf8_sequence(s, i, r);
        if (n == 0) {
            // Only this one byte is escaped; decoding starts again at the next, which may begin a
            // valid character.
            hex_byte(out, c);
            ++i;
            continue;
        }
        // Invisible or layout-breaking code points are escaped, the rest kept.
        if (style == QuoteStyle::Strconv && (r < 0xA0 || r == 0xAD || r == 0x2028 || r == 0x2029 || r == 0xFEFF)) {
            // Each code point escaped here is at most U+FEFF, so four hex digits suffice: six
            // characters and the terminator fit in the buffer.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(r));
            out += buf;
        } else {
            out.append(s, i, n);
        }
        i += n;
    }
    out.push_back('"');
    return out;
}

}  // namespace pos::util
