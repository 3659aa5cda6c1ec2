#include "internal/validator/common.hpp"

namespace pos::validator {

namespace {

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool local_char(char c) {
    return ascii_letter(c) || ascii_digit(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-';
}
bool domain_char(char c) { return ascii_letter(c) || ascii_digit(c) || c == '.' || c == '-'; }

}  // namespace

// Both checks decide exactly what their patterns match, scanning the text once:
// a backtracking regex engine recurses once per character and overflows the
// stack on a long enough text, which a request body can carry.

// ^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\.[a-zA-Z]{2,}$
// Neither class holds '@', so there is exactly one; the last part after the
// domain's last dot must be all letters, so that dot is the split point.
bool isValidEmail(std::string_view s) {
    const std::size_t at = s.find('@');
    if (at == std::string_view::npos || at == 0) return false;
    for (std::size_t i = 0; i < at; ++i) {
        if (!local_char(s[i])) return false;
    }
    const std::string_view domain = s.substr(at + 1);
    const std::size_t dot = domain.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || domain.size() - dot - 1 < 2) return false;
    for (std::size_t i = 0; i < dot; ++i) {
        if (!domain_char(domain[i])) return false;
    }
    for (std::size_t i = dot + 1; i < domain.size(); ++i) {
        if (!ascii_letter(domain[i])) return false;
    }
    return true;
}

// ^\+?[1-9]\d{1,14}$
bool isValidPhone(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.size() < 2 || s.size() > 15 || s.front() < '1' || s.front() > '9') return false;
    for (char c : s) {
        if (!ascii_digit(c)) return false;
    }
    return true;
}

std::string ValidationErrors::text(std::string_view type_name) const {
    std::string out;
    for (const auto& e : errors) {
        if (!out.empty()) out.push_back('\n');
        out += "Key: '";
        out.append(type_name).append(".").append(e.field);
        out += "' Error:Field validation for '" + e.field + "' failed on the '" + e.tag + "' tag";
    }
    return out;
}

std::string formatValidationError(const ValidationErrors& errs) {
    std::string out;
    for (const auto& e : errs.errors) {
        if (!out.empty()) out += "; ";
        out += e.field;
        if (e.tag == "required") {
            out += " is required";
        } else if (e.tag == "email") {
            out += " must be a valid email";
        } else if (e.tag == "min") {
            out += " must be at least " + e.param;
        } else if (e.tag == "max") {
            out += " must be at most " + e.param;
        } else if (e.tag == "oneof") {
            out += " must be one of: " + e.param;
        } else {
            out += " is invalid";
        }
    }
    return out;
}

}  // namespace pos::validator
