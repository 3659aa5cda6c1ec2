/*
 * Reads numbers and flags from text and writes common values as JSON. The parsers return nullopt
 * for text they refuse, after checking the whole of it. JSON comes either as Json values from the
 * json_ helpers or as text from JsonObjectWriter, and both write a zero time from the same
 * constant so that they agree. The writer opens its object in the constructor, each member call
 * goes through key(), and finish() closes the object, so it has to be the last call.
 */
#include "internal/util/shapes.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "internal/util/text.hpp"

namespace pos::util {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Decimal: digits with at most one '.', at least one digit, then an optional
// exponent with an optional sign and at least one digit.
bool decimal_float_syntax(std::string_view s) {
    // Digits before and after the point share one count, so "5." and ".5" pass while "." alone
    // does not.
    std::size_t i = 0, mantissa_digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++mantissa_digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_digit(s[i])) ++i, ++mantissa_digits;
    }
    if (mantissa_digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exp_digits = 0;
        while (i < s.size() && is_digit(s[i])) ++i, ++exp_digits;
        if (exp_digits == 0) return false;
    }
    // Text left over after the number, such as the "x" in "1.5x", makes the whole input invalid.
    return i == s.size();
}

// Hexadecimal: "0x" mantissa with an optional '.', then a required 'p' exponent.
bool hex_float_syntax(std::string_view s) {
    if (s.size() < 3 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return false;
    std::size_t i = 2, mantissa_digits = 0;
    while (i < s.size() && is_hex(s[i])) ++i, ++mantissa_digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_hex(s[i])) ++i, ++mantissa_digits;
    }
    if (mantissa_digits == 0) return false;
    // strtod would also take "0x10", so the exponent is demanded here: "0x1p4" passes and reads as
    // 16, "0x10" is refused.
    if (i >= s.size() || (s[i] != 'p' && s[i] != 'P')) return false;
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // The exponent is written in decimal digits even though the mantissa is hexadecimal.
    std::size_t exp_digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++exp_digits;
    return exp_digits > 0 && i == s.size();
}

}  // namespace

Json Pagination::to_json() const {
    Json j = Json::object();
    j["page"] = page;
    j["limit"] = limit;
    j["total_count"] = total_count;
    j["total_pages"] = total_pages;
    return j;
}

std::optional<std::int64_t> parse_int(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    // Collected without a sign because the magnitude of the smallest int64 is one more than the
    // largest int64 can hold.
    std::uint64_t magnitude = 0;
    for (char c : s) {
        if (!is_digit(c)) return std::nullopt;
        const auto d = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, since unsigned arithmetic would wrap silently. With magnitude
        // 1844674407370955161, a next digit of 5 gives exactly the uint64 maximum and passes; for
        // 6 the limit drops to 1844674407370955160 and the text is refused.
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
        magnitude = magnitude * 10 + d;
    }
    constexpr auto kMaxPositive = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        // "-9223372036854775808" is accepted and returned as the minimum directly, because its
        // magnitude cannot be converted to a positive int64 and then negated. One further down is
        // refused.
        if (magnitude > kMaxPositive + 1) return std::nullopt;
        return magnitude == kMaxPositive + 1 ? std::numeric_limits<std::int64_t>::min()
                                             : -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > kMaxPositive) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

std::optional<double> parse_float(std::string_view s) {
    std::string_view body = s;
    bool negative = false;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    // The words are matched before the syntax checks, which accept only digits and would refuse
    // them. The sign has been removed by now, so "-Inf" matches too.
    if (EqualFoldASCII(body, "inf") || EqualFoldASCII(body, "infinity")) {
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    if (EqualFoldASCII(s, "nan")) return std::numeric_limits<double>::quiet_NaN();  // no sign allowed
    // strtod alone is too lenient: it skips leading white space and stops quietly at trailing
    // text. These checks decide what is accepted, strtod only computes the value.
    if (!decimal_float_syntax(body) && !hex_float_syntax(body)) return std::nullopt;

    const std::string text(s);  // strtod needs a terminated text; the syntax is already checked
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // In a locale whose decimal point is not '.', strtod stops early at the point; the text is
    // then refused rather than read as a shortened number.
    if (end != text.c_str() + text.size()) return std::nullopt;
    // Overflow is an error; a result that underflows to zero or a subnormal is not.
    if (errno == ERANGE && std::isinf(v)) return std::nullopt;
    return v;
}

std::optional<bool> parse_bool(std::string_view s) {
    if (s == "1" || s == "t" || s == "T" || s == "TRUE" || s == "true" || s == "True") return true;
    if (s == "0" || s == "f" || s == "F" || s == "FALSE" || s == "false" || s == "False") return false;
    return std::nullopt;
}

Json json_uuid(const Uuid& u) { return Json(to_string(u)); }

Json json_opt_uuid(const std::optional<Uuid>& u) { return u ? json_uuid(*u) : Json(nullptr); }

namespace {
// The zero value of a time is written as the zero instant of the calendar.
constexpr const char* kZeroTimeText = "0001-01-01T00:00:00Z";
}  // namespace

Json json_time(const Timestamp& t) {
    if (t.is_zero()) return Json(kZeroTimeText);
    return Json(format_rfc3339(t));
}

Json json_opt_time(const std::optional<Timestamp>& t) { return t ? json_time(*t) : Json(nullptr); }

JsonObjectWriter::JsonObjectWriter(std::size_t expected_size) {
    // The size is only a hint to avoid reallocations; a longer object still grows as needed.
    out_.reserve(expected_size);
    out_.push_back('{');
}

void JsonObjectWriter::key(std::string_view k) {
    // A length of 1 means only the opening brace is there, so the first member gets no comma. Keys
    // are not compared with earlier ones: a repeated key is written twice.
    if (out_.size() > 1) out_.push_back(',');
    append_json_string(out_, k);
    out_.push_back(':');
}

JsonObjectWriter& JsonObjectWriter::text(std::string_view k, std::string_view value) {
    key(k);
    append_json_string(out_, value);
    return *this;
}

JsonObjectWriter& JsonObjectWriter::boolean(std::string_view k, bool value) {
    key(k);
    out_ += value ? "true" : "false";
    return *this;
}

// The canonical text and the RFC 3339 form need no escapes.
JsonObjectWriter& JsonObjectWriter::uuid(std::string_view k, const Uuid& value) {
    key(k);
    out_.push_back('"');
    append_uuid(out_, value);
    out_.push_back('"');
    return *this;
}

JsonObjectWriter& JsonObjectWriter::uuid(std::string_view k, const std::optional<Uuid>& value) {
    // Dereferencing selects the overload for a plain Uuid, which writes the key itself; key() is
    // called below only for the null case.
    if (value) return uuid(k, *value);
    key(k);
    out_ += "null";
    return *this;
}

JsonObjectWriter& JsonObjectWriter::time(std::string_view k, const Timestamp& value) {
    key(k);
    out_.push_back('"');
    if (value.is_zero()) {
        out_ += kZeroTimeText;
    } else {
        append_rfc3339(out_, value);
    }
    out_.push_back('"');
    return *this;
}

JsonObjectWriter& JsonObjectWriter::value(std::string_view k, const JsonMap& value) {
    key(k);
    // The first failure is kept and later ones are ignored. Members can still be added after it,
    // but finish() then returns the failure instead of the text.
    if (auto st = append_json(out_, value); !st && !failure_) failure_ = st.error();
    return *this;
}

// Callable only on an rvalue, because it moves the text out and leaves the writer spent. With no
// members the result is "{}".
Result<std::string> JsonObjectWriter::finish() && {
    if (failure_) return fail(std::move(*failure_));
    out_.push_back('}');
    return std::move(out_);
}

}  // namespace pos::util
