/*
 * Checks one JSON value against the grammar without building it, and separately replaces invalid
 * UTF-8. check_json_value() points a JsonCheck at the text and lets run() walk it, keeping open
 * brackets on its own stack and calling a helper for each string, number or literal. The walk
 * shares one index, and a failing step stores its message and returns false, which is passed
 * straight up, so the first error is the one reported. to_valid_utf8() shares nothing with the
 * check, which lets bytes from 0x80 up pass inside strings.
 */
#include "internal/web/json_syntax.hpp"

#include <cstdio>
#include <optional>

#include "internal/util/text.hpp"

namespace pos::web {

namespace {

std::string quote_char(unsigned char c) {
    if (c == '\'') return "'\\''";
    if (c == '"') return "'\"'";
    std::string s = "'";
    switch (c) {
        case '\a': s += "\\a"; break;
        case '\b': s += "\\b"; break;
        case '\f': s += "\\f"; break;
        case '\n': s += "\\n"; break;
        case '\r': s += "\\r"; break;
        case '\t': s += "\\t"; break;
        case '\v': s += "\\v"; break;
        case '\\': s += "\\\\"; break;
        default: {
            char buf[8];
            if (c < 0x20 || c == 0x7f) {
                std::snprintf(buf, sizeof buf, "\\x%02x", c);
                s += buf;
            } else if (c < 0x80) {
                s.push_back(static_cast<char>(c));
            } else if (c <= 0xa0 || c == 0xad) {  // not printable as a code point
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                s += buf;
            } else {  // the byte read as the code point U+00XX
                // Two-byte UTF-8 form: 0xe9 gives 0xc0 | 3 = 0xc3 and 0x80 | 0x29 = 0xa9, so the
                // message stays valid UTF-8 even when the input was not.
                s.push_back(static_cast<char>(0xc0 | (c >> 6)));
                s.push_back(static_cast<char>(0x80 | (c & 0x3f)));
            }
        }
    }
    return s + "'";
}

// Each helper starts at its first byte and, on success, leaves i just past what it consumed. On
// failure it has set error, which check_json_value() dereferences without a test, so a new failure
// path must go through fail(). The text is only viewed and must outlive the check.
struct JsonCheck {
    std::string_view s;
    std::size_t i = 0;
    std::optional<std::string> error;

    bool eof() const { return i >= s.size(); }
    // No bounds check: test eof() first. The cast matters for the comparison with 0x20 in
    // string(), where a signed char from 0x80 up would look like a control character.
    unsigned char cur() const { return static_cast<unsigned char>(s[i]); }
    void skip_space() {
        while (!eof() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    }
    bool fail(std::string text) {
        error = std::move(text);
        return false;
    }
    bool unexpected_eof() { return fail("unexpected EOF"); }
    // Quotes the byte at i, so a caller must leave i on the offending byte and must have ruled out
    // the end of the text.
    bool invalid(const char* context) { return fail("invalid character " + quote_char(cur()) + " " + context); }

    bool string() {  // at the opening quote
        ++i;
        for (;;) {
            if (eof()) return unexpected_eof();
            const unsigned char c = cur();
            if (c == '"') {
                ++i;
                return true;
            }
            if (c == '\\') {
                ++i;
                if (eof()) return unexpected_eof();
                const char e = s[i];
                if (e == 'u') {
                    ++i;
                    for (int k = 0; k < 4; ++k, ++i) {
                        if (eof()) return unexpected_eof();
                        if (util::HexDigitValue(s[i]) < 0) return invalid("in \\u hexadecimal character escape");
                    }
                    continue;
                }
                if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                    return invalid("in string escape code");
                }
                ++i;
                continue;
            }
            if (c < 0x20) return invalid("in string literal");
            ++i;
        }
    }

    // Accepts an empty run too, so callers that need at least one digit test the first one
    // themselves.
    bool digits() {
        while (!eof() && s[i] >= '0' && s[i] <= '9') ++i;
        return true;
    }

    bool number() {
        if (s[i] == '-') {
            ++i;
            if (eof()) return unexpected_eof();
            if (s[i] < '0' || s[i] > '9') return invalid("in numeric literal");
        }
        // A leading zero stands alone. For "01" the number ends after the 0: at the top level that
        // is a complete value of length 1, while inside an array run() then rejects the 1 as
        // "after array element".
        if (s[i] == '0') {
            ++i;
        } else {
            digits();
        }
        if (!eof() && s[i] == '.') {
            ++i;
            if (eof()) return unexpected_eof();
            if (s[i] < '0' || s[i] > '9') return invalid("after decimal point in numeric literal");
            digits();
        }
        if (!eof() && (s[i] == 'e' || s[i] == 'E')) {
            ++i;
            if (eof()) return unexpected_eof();
            if (s[i] == '+' || s[i] == '-') {
                ++i;
                if (eof()) return unexpected_eof();
            }
            if (s[i] < '0' || s[i] > '9') return invalid("in exponent of numeric literal");
            digits();
        }
        return true;
    }

    // run() has already matched the first letter, so comparison starts at index 1. For "trux", i
    // stops on the x and the message says "in literal true (expecting 'e')".
    bool literal(std::string_view word) {
        ++i;
        for (std::size_t k = 1; k < word.size(); ++k, ++i) {
            if (eof()) return unexpected_eof();
            if (s[i] != word[k]) {
                std::string ctx = "in literal " + std::string(word) + " (expecting '" + word[k] + "')";
                return invalid(ctx.c_str());
            }
        }
        return true;
    }

    // An object key and its colon, at the opening quote of the key.
    bool key() {
        if (!string()) return false;
        skip_space();
        if (eof()) return unexpected_eof();
        if (s[i] != ':') return invalid("after object key");
        ++i;
        return true;
    }

    // Checks one value at the start of s (what follows it is not looked at);
    // on success i is just past the value.
    bool run() {
        constexpr std::size_t kMaxDepth = 10000;
        // Holds one '{' or '[' for each container still open. Nesting thus costs a byte here
        // rather than a call frame, and its size is the depth compared with the limit.
        std::string stack;
        skip_space();
        // Empty or blank input gets its own text; input that stops after a value has begun gets
        // "unexpected EOF".
        if (eof()) return fail("EOF");
        bool want_value = true;
        for (;;) {
            if (want_value) {
                skip_space();
                if (eof()) return unexpected_eof();
                const char c = s[i];
                // Cleared before the value is read; an opening bracket that is not closed at once
                // sets it again for its first element or member value.
                want_value = false;
                if (c == '{' || c == '[') {
                    if (stack.size() >= kMaxDepth) return fail("exceeded max depth");
                    stack.push_back(c);
                    ++i;
                    skip_space();
                    if (eof()) return unexpected_eof();
                    // An empty container is closed here, because the next round would demand a
                    // value. With want_value still false, it then counts as a complete value of
                    // whatever encloses it.
                    if (s[i] == (c == '{' ? '}' : ']')) {
                        ++i;
                        stack.pop_back();
                    } else if (c == '{') {
                        if (s[i] != '"') return invalid("looking for beginning of object key string");
                        if (!key()) return false;
                        want_value = true;
                    } else {
                        want_value = true;
                    }
                    continue;
                }
                if (c == '"') {
                    if (!string()) return false;
                } else if (c == '-' || (c >= '0' && c <= '9')) {
                    if (!number()) return false;
                } else if (c == 't') {
                    if (!literal("true")) return false;
                } else if (c == 'f') {
                    if (!literal("false")) return false;
                } else if (c == 'n') {
                    if (!literal("null")) return false;
                } else {
                    return invalid("looking for beginning of value");
                }
                continue;
            }
            // After a complete value.
            if (stack.empty()) return true;
            // Reached only inside a container. A top-level value returns before this skip, so
            // blanks after it are not counted.
            skip_space();
            if (eof()) return unexpected_eof();
            const char c = s[i];
            if (stack.back() == '{') {
                if (c == ',') {
                    ++i;
                    skip_space();
                    if (eof()) return unexpected_eof();
                    if (s[i] != '"') return invalid("looking for beginning of object key string");
                    if (!key()) return false;
                    want_value = true;
                } else if (c == '}') {
                    ++i;
                    stack.pop_back();
                } else {
                    return invalid("after object key:value pair");
                }
            } else {
                if (c == ',') {
                    ++i;
                    // A value must follow the comma, so "[1,]" fails on the bracket with "looking
                    // for beginning of value".
                    want_value = true;
                } else if (c == ']') {
                    ++i;
                    stack.pop_back();
                } else {
                    return invalid("after array element");
                }
            }
        }
    }
};

}  // namespace

std::expected<std::size_t, std::string> check_json_value(std::string_view s) {
    JsonCheck check;
    check.s = s;
    if (!check.run()) return std::unexpected(std::move(*check.error));
    // Blanks before the value are included: " 1 x" gives 2.
    return check.i;
}

std::string to_valid_utf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t len = 0;
        unsigned cp = 0;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        // Other lead bytes leave len at 0 and are replaced: stray continuation bytes, 0xc0 and
        // 0xc1, which could only start overlong forms, and everything above 0xf4.
        if (c >= 0xc2 && c <= 0xdf) len = 2, cp = c & 0x1f;
        else if (c >= 0xe0 && c <= 0xef) len = 3, cp = c & 0x0f;
        else if (c >= 0xf0 && c <= 0xf4) len = 4, cp = c & 0x07;
        bool ok = len > 0 && i + len <= s.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xc0) != 0x80) ok = false;
            // Each continuation byte adds six bits: e2 82 ac goes from 0x2 to 0x82 to 0x20ac.
            cp = (cp << 6) | (d & 0x3f);
        }
        if (ok) {
            // Rejects overlong forms, surrogates and values above U+10FFFF. Two-byte sequences
            // need no such test, as their lead byte starts at 0xc2.
            if ((len == 3 && (cp < 0x800 || (cp >= 0xd800 && cp <= 0xdfff))) || (len == 4 && (cp < 0x10000 || cp > 0x10ffff))) {
                ok = false;
            }
        }
        if (ok) {
            out.append(s.substr(i, len));
            i += len;
        } else {
            // Only one byte is skipped, so the bytes after a broken lead are judged afresh: e2 82
            // followed by "A" gives two replacements and the "A". The output can therefore outgrow
            // the reserved size, by up to three times.
            out.append("\xef\xbf\xbd");
            ++i;
        }
    }
    return out;
}

}  // namespace pos::web
