/*
 * Turns JSON values, strings and doubles into text in the form Go's encoder writes, byte for byte
 * in escaping and number layout. append_value walks a value recursively and appends to one shared
 * output string, handing strings and keys to append_json_string and finite doubles to
 * format_json_number. Both number formatters reduce a double to its shortest digits plus a point
 * position, then pick fixed or exponent layout by their own thresholds. Strings are copied in
 * runs: skip_plain finds the next byte needing attention, and utf8_sequence decides whether a
 * multi-byte sequence may stay as it is. A failure travels up as a Status, and what was appended
 * before it stays in the output.
 */
#include "internal/util/json.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pos::util {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// The shortest decimal digits that read back to |v| (v finite, non-zero or zero)
// and the position of the decimal point: |v| = 0.DIGITS x 10^point.
struct ShortestDigits {
    std::string digits;
    int point = 0;
};

// Lets to_chars choose the shortest round-trip digits, then splits its text. For 1234.5 the text
// is "1.2345e+03", giving digits "12345", exponent 3 and point 4. The sign is dropped here, so
// callers write it first.
ShortestDigits shortest_digits(double v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));  // "d.ddde+XX"
    ShortestDigits out;
    std::size_t e = text.find('e');
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.') out.digits.push_back(text[i]);
    }
    int exp = 0;
    // from_chars accepts a minus sign but not a plus, so a plus is stepped over; otherwise the
    // exponent would stay 0.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exp);
    out.point = exp + 1;
    return out;
}

// Go's strconv 'f' format with the shortest digits.
void append_fixed(std::string& out, const ShortestDigits& d) {
    const int nd = static_cast<int>(d.digits.size());
    // 0.00123 has digits "123" and point -2, so two zeros go between "0." and the digits.
    if (d.point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-d.point), '0');
        out += d.digits;
    } else if (d.point >= nd) {
        // A whole number: 1200 has digits "12" and point 4, so two zeros are appended and no
        // decimal point is written.
        out += d.digits;
        out.append(static_cast<std::size_t>(d.point - nd), '0');
    } else {
        // The point falls inside the digits: "125" with point 2 becomes "12.5".
        out.append(d.digits, 0, static_cast<std::size_t>(d.point));
        out.push_back('.');
        out.append(d.digits, static_cast<std::size_t>(d.point));
    }
}

// Go's encoding/json exponent form: "1e-7", "1.5e-7", "1e+21", "1.2e+300";
// with `json_cleanup` false strconv's own form ("1e-07").
void append_exponent(std::string& out, const ShortestDigits& d, bool json_cleanup = true) {
    out.push_back(d.digits[0]);
    if (d.digits.size() > 1) {
        out.push_back('.');
        out.append(d.digits, 1);
    }
    // The digits read as 0.DIGITS, while this form has one digit before the point, hence one less.
    int exp = d.point - 1;
    out.push_back('e');
    out.push_back(exp < 0 ? '-' : '+');
    unsigned a = static_cast<unsigned>(exp < 0 ? -exp : exp);
    std::string digits = std::to_string(a);
    // strconv writes at least two exponent digits; the encoder then drops the
    // leading zero of a negative two-digit exponent ("e-07" -> "e-7").
    if (digits.size() < 2 && (exp >= 0 || !json_cleanup)) out.push_back('0');
    out += digits;
}

// A template because Json and JsonMap are distinct types that share this walk; members come out in
// the container's own iteration order. Recursion goes as deep as the value is nested.
template <class J>
Status append_value(std::string& out, const J& v) {
    using nlohmann::detail::value_t;
    switch (v.type()) {
        case value_t::null:
            out += "null";
            return ok();
        case value_t::boolean:
            out += v.template get<bool>() ? "true" : "false";
            return ok();
        case value_t::number_integer: {
            char buf[32];
            auto r = std::to_chars(buf, buf + sizeof buf, v.template get<std::int64_t>());
            out.append(buf, r.ptr);
            return ok();
        }
        case value_t::number_unsigned: {
            char buf[32];
            auto r = std::to_chars(buf, buf + sizeof buf, v.template get<std::uint64_t>());
            out.append(buf, r.ptr);
            return ok();
        }
        case value_t::number_float: {
            double d = v.template get<double>();
            // JSON has no text for NaN or infinities. They must be refused before
            // format_json_number, which would return them as bare words.
            if (std::isnan(d)) return fail(Error::internal("json: unsupported value: NaN"));
            if (std::isinf(d)) return fail(Error::internal(d > 0 ? "json: unsupported value: +Inf"
                                                                 : "json: unsupported value: -Inf"));
            out += format_json_number(d);
            return ok();
        }
        case value_t::string:
            append_json_string(out, v.template get_ref<const typename J::string_t&>());
            return ok();
        case value_t::array: {
            out.push_back('[');
            bool first = true;
            for (const auto& item : v) {
                if (!first) out.push_back(',');
                first = false;
                // The first failing element ends the whole walk, leaving the bracket open in out.
                if (auto st = append_value(out, item); !st) return st;
            }
            out.push_back(']');
            return ok();
        }
        case value_t::object: {
            out.push_back('{');
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!first) out.push_back(',');
                first = false;
                append_json_string(out, it.key());
                out.push_back(':');
                if (auto st = append_value(out, it.value()); !st) return st;
            }
            out.push_back('}');
            return ok();
        }
        case value_t::binary:
            return fail(Error::internal("json: unsupported type: binary"));
        case value_t::discarded:
        default:
            return fail(Error::internal("json: unsupported value: discarded"));
    }
}

}  // namespace

// Length in bytes of the valid UTF-8 sequence at i, with its code point in rune; 0 when it is
// malformed or cut short, and then rune is untouched. i must be below s.size(). ASCII bytes also
// give 0, so callers handle them first. E2 80 A8 gives 3 and 0x2028.
std::size_t utf8_sequence(std::string_view s, std::size_t i, std::uint32_t& rune) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    const std::size_t left = s.size() - i;
    auto cont = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    auto is_cont = [](unsigned char c) { return (c & 0xC0) == 0x80; };
    // C0 and C1 could only start overlong forms of ASCII, so they fall through to 0, as do stray
    // continuation bytes.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        if (left < 2 || !is_cont(cont(1))) return 0;
        rune = ((b0 & 0x1Fu) << 6) | (cont(1) & 0x3Fu);
        return 2;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (left < 3) return 0;
        unsigned char lo = 0x80, hi = 0xBF;
        // After E0 a second byte below A0 would be an overlong form of a code point under U+0800.
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;  // no surrogates
        if (cont(1) < lo || cont(1) > hi || !is_cont(cont(2))) return 0;
        rune = ((b0 & 0x0Fu) << 12) | ((cont(1) & 0x3Fu) << 6) | (cont(2) & 0x3Fu);
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (left < 4) return 0;
        unsigned char lo = 0x80, hi = 0xBF;
        // Likewise, F0 followed by less than 90 would encode a code point under U+10000.
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;  // at most U+10FFFF
        if (cont(1) < lo || cont(1) > hi || !is_cont(cont(2)) || !is_cont(cont(3))) return 0;
        rune = ((b0 & 0x07u) << 18) | ((cont(1) & 0x3Fu) << 12) | ((cont(2) & 0x3Fu) << 6) |
               (cont(3) & 0x3Fu);
        return 4;
    }
    return 0;
}

namespace {

// Bytes that a string cannot carry as they are: control characters, the
// quote, the backslash, the HTML-sensitive three, and every byte of a
// multi-byte sequence (looked at more closely below).
constexpr std::array<bool, 256> kSpecialBytes = [] {
    std::array<bool, 256> t{};
    for (int b = 0; b < 256; ++b) {
        // This set must match the comparisons in skip_plain; otherwise the escaping of a byte
        // would depend on whether it fell in a sixteen-byte block or in the tail.
        t[b] = b < 0x20 || b >= 0x80 || b == '"' || b == '\\' || b == '<' || b == '>' || b == '&';
    }
    return t;
}();

// The position of the first byte at or after i that may be special: plain
// text is skipped sixteen bytes at a time where the processor has SSE2 (every
// x86-64 one); the rest is looked at byte by byte.
std::size_t skip_plain(std::string_view s, std::size_t i) {
#if defined(__SSE2__)
    const __m128i below = _mm_set1_epi8(0x20);  // signed: bytes of 0x80 and up are below it too
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), lt = _mm_set1_epi8('<'),
                  gt = _mm_set1_epi8('>'), amp = _mm_set1_epi8('&');
    // Only full blocks are loaded, so no read passes the end of s.
    while (i + 16 <= s.size()) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
        const __m128i special = _mm_or_si128(
            _mm_or_si128(_mm_cmplt_epi8(v, below), _mm_cmpeq_epi8(v, quote)),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, backslash), _mm_cmpeq_epi8(v, lt)),
                         _mm_or_si128(_mm_cmpeq_epi8(v, gt), _mm_cmpeq_epi8(v, amp))));
        // The mask has one bit per byte, lowest first, so its trailing zeros count the plain bytes
        // before the hit: bit 5 set means i + 5. A zero mask must not reach __builtin_ctz, whose
        // result is then undefined.
        if (const int mask = _mm_movemask_epi8(special)) return i + static_cast<std::size_t>(__builtin_ctz(mask));
        i += 16;
    }
#endif
    while (i < s.size() && !kSpecialBytes[static_cast<unsigned char>(s[i])]) ++i;
    return i;
}

}  // namespace

// Bytes from start to i are pending: they need no change and are copied in one append when an
// escape or the end is reached. Each escape therefore flushes first and then moves start past the
// bytes it replaced.
void append_json_string(std::string& out, std::string_view s) {
    out.reserve(out.size() + s.size() + 2);
    out.push_back('"');
    std::size_t start = 0;  // first byte not yet copied
    std::size_t i = 0;
    while (i < s.size()) {
        i = skip_plain(s, i);
        if (i >= s.size()) break;
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out.append(s, start, i - start);
            switch (b) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                default:
                    out += "\\u00";
                    out.push_back(kHex[b >> 4]);
                    out.push_back(kHex[b & 0xF]);
            }
            start = ++i;
            continue;
        }
        std::uint32_t rune = 0;
        std::size_t n = utf8_sequence(s, i, rune);
        // Only one byte is consumed, so decoding resumes at the very next one. A string ending in
        // the cut-off pair E2 80 yields two replacement escapes.
        if (n == 0) {
            out.append(s, start, i - start);
            out += "\\ufffd";
            start = ++i;
            continue;
        }
        // Valid in JSON, but line terminators in older JavaScript, so they are escaped even though
        // the sequence is well formed.
        if (rune == 0x2028 || rune == 0x2029) {
            out.append(s, start, i - start);
            out += rune == 0x2028 ? "\\u2028" : "\\u2029";
            i += n;
            start = i;
            continue;
        }
        // Any other valid sequence stays in the pending run and is copied unescaped.
        i += n;
    }
    out.append(s, start, s.size() - start);
    out.push_back('"');
}

std::string format_json_number(double v) {
    std::string out;
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
    // signbit rather than v < 0, so that negative zero keeps its sign and prints as "-0".
    if (std::signbit(v)) out.push_back('-');
    if (v == 0) {
        out.push_back('0');
        return out;
    }
    const double a = std::fabs(v);
    ShortestDigits d = shortest_digits(v);
    // 0.000001 is still written out in full, while 1e21 already takes the exponent form.
    if (a < 1e-6 || a >= 1e21) {
        append_exponent(out, d);
    } else {
        append_fixed(out, d);
    }
    return out;
}

// Differs from format_json_number in switching to exponents much sooner and keeping two exponent
// digits: 1234567 gives "1.234567e+06" here and "1234567" there.
std::string format_go_float(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
    std::string out;
    if (std::signbit(v)) out.push_back('-');
    if (v == 0) {
        out.push_back('0');
        return out;
    }
    ShortestDigits d = shortest_digits(v);
    const int exp = d.point - 1;
    // The exponent is that of the leading digit: 100000 has 5 and stays fixed, 1000000 has 6 and
    // becomes "1e+06"; 0.0001 has -4 and stays fixed.
    if (exp < -4 || exp >= 6) {  // %g with the shortest digits decides at precision 6
        append_exponent(out, d, false);
    } else {
        append_fixed(out, d);
    }
    return out;
}

// Partial text is discarded on failure, so the caller gets either a complete document or the
// error.
Result<std::string> to_json_text(const Json& value) {
    std::string out;
    out.reserve(256);
    if (auto st = append_value(out, value); !st) return fail(st.error());
    return out;
}

// Adds to whatever out already holds. On failure the partial text remains there, so a caller that
// goes on using out must cut it back itself.
Status append_json(std::string& out, const Json& value) { return append_value(out, value); }

Status append_json(std::string& out, const JsonMap& value) { return append_value(out, value); }

}  // namespace pos::util
