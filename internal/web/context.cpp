#include "internal/web/context.hpp"

#include <cstdio>
#include <limits>

#include "internal/logger/logger.hpp"

namespace pos::web {

namespace {

constexpr std::size_t kNotStarted = std::numeric_limits<std::size_t>::max();

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> unescape(std::string_view s, bool plus_is_space) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '%') {
            if (i + 2 >= s.size()) return std::nullopt;
            const int hi = hex_value(s[i + 1]);
            const int lo = hex_value(s[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (c == '+' && plus_is_space) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// ---- JSON syntax check with the error texts of Go's decoder ----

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
                s.push_back(static_cast<char>(0xc0 | (c >> 6)));
                s.push_back(static_cast<char>(0x80 | (c & 0x3f)));
            }
        }
    }
    return s + "'";
}

struct JsonCheck {
    std::string_view s;
    std::size_t i = 0;
    std::optional<std::string> error;

    bool eof() const { return i >= s.size(); }
    unsigned char cur() const { return static_cast<unsigned char>(s[i]); }
    void skip_space() {
        while (!eof() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    }
    bool fail(std::string text) {
        error = std::move(text);
        return false;
    }
    bool unexpected_eof() { return fail("unexpected EOF"); }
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
                        if (hex_value(s[i]) < 0) return invalid("in \\u hexadecimal character escape");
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
        std::string stack;
        skip_space();
        if (eof()) return fail("EOF");
        bool want_value = true;
        for (;;) {
            if (want_value) {
                skip_space();
                if (eof()) return unexpected_eof();
                const char c = s[i];
                want_value = false;
                if (c == '{' || c == '[') {
                    if (stack.size() >= kMaxDepth) return fail("exceeded max depth");
                    stack.push_back(c);
                    ++i;
                    skip_space();
                    if (eof()) return unexpected_eof();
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

// Replaces every byte that does not start a valid UTF-8 sequence with U+FFFD.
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
        if (c >= 0xc2 && c <= 0xdf) len = 2, cp = c & 0x1f;
        else if (c >= 0xe0 && c <= 0xef) len = 3, cp = c & 0x0f;
        else if (c >= 0xf0 && c <= 0xf4) len = 4, cp = c & 0x07;
        bool ok = len > 0 && i + len <= s.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xc0) != 0x80) ok = false;
            cp = (cp << 6) | (d & 0x3f);
        }
        if (ok) {
            if ((len == 3 && (cp < 0x800 || (cp >= 0xd800 && cp <= 0xdfff))) || (len == 4 && (cp < 0x10000 || cp > 0x10ffff))) {
                ok = false;
            }
        }
        if (ok) {
            out.append(s.substr(i, len));
            i += len;
        } else {
            out.append("\xef\xbf\xbd");
            ++i;
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> path_unescape(std::string_view s) { return unescape(s, false); }
std::optional<std::string> query_unescape(std::string_view s) { return unescape(s, true); }

std::vector<std::pair<std::string, std::string>> parse_query_string(std::string_view raw) {
    std::vector<std::pair<std::string, std::string>> out;
    while (!raw.empty()) {
        std::string_view pair = raw;
        if (auto amp = raw.find('&'); amp != std::string_view::npos) {
            pair = raw.substr(0, amp);
            raw.remove_prefix(amp + 1);
        } else {
            raw = {};
        }
        if (pair.find(';') != std::string_view::npos || pair.empty()) continue;
        std::string_view k = pair, v;
        if (auto eq = pair.find('='); eq != std::string_view::npos) {
            k = pair.substr(0, eq);
            v = pair.substr(eq + 1);
        }
        auto key = query_unescape(k);
        if (!key) continue;
        auto value = query_unescape(v);
        if (!value) continue;
        out.emplace_back(std::move(*key), std::move(*value));
    }
    return out;
}

Context::Context(std::string method, std::string target) : method_(std::move(method)) {
    std::string_view t = target;
    // Absolute form ("http://host/path"): only the path and query count.
    for (std::string_view scheme : {"http://", "https://"}) {
        if (t.size() > scheme.size() && iequals(t.substr(0, scheme.size()), scheme)) {
            const auto slash = t.find_first_of("/?", scheme.size());
            t = slash == std::string_view::npos ? std::string_view("/") : t.substr(slash);
            if (!t.empty() && t[0] == '?') {
                raw_path_ = "/";
                raw_query_ = std::string(t.substr(1));
                path_ = "/";
                return;
            }
            break;
        }
    }
    const auto q = t.find('?');
    raw_path_ = std::string(t.substr(0, q));
    if (q != std::string_view::npos) raw_query_ = std::string(t.substr(q + 1));
    if (raw_path_ == "*") {
        path_ = raw_path_;
    } else if (raw_path_.empty() || raw_path_[0] != '/') {
        target_ok_ = false;
        path_ = raw_path_;
    } else if (raw_path_.find('%') == std::string::npos) {
        path_ = raw_path_;
    } else if (auto decoded = path_unescape(raw_path_)) {
        path_ = std::move(*decoded);
    } else {
        target_ok_ = false;
        path_ = raw_path_;
    }
}

std::string Context::param(std::string_view name) const {
    for (const auto& [k, v] : params_) {
        if (k == name) return v;
    }
    return "";
}

void Context::parse_query() const {
    if (!query_) query_ = parse_query_string(raw_query_);
}

std::optional<std::string> Context::query(std::string_view key) const {
    parse_query();
    for (const auto& [k, v] : *query_) {
        if (k == key) return v;
    }
    return std::nullopt;
}

std::string Context::query_or(std::string_view key, std::string fallback) const {
    auto v = query(key);
    return v ? std::move(*v) : std::move(fallback);
}

std::vector<std::string> Context::query_all(std::string_view key) const {
    parse_query();
    std::vector<std::string> out;
    for (const auto& [k, v] : *query_) {
        if (k == key) out.push_back(v);
    }
    return out;
}

std::string Context::header(std::string_view name) const {
    for (const auto& [k, v] : req_headers_) {
        if (iequals(k, name)) return v;
    }
    return "";
}

bool Context::has_header(std::string_view name) const {
    for (const auto& h : req_headers_) {
        if (iequals(h.first, name)) return true;
    }
    return false;
}

Result<nlohmann::json> Context::json_body() const {
    JsonCheck check;
    check.s = body_;
    if (!check.run()) return fail(Error::invalid(*check.error));
    // What follows the first value is not read, as with a streaming decoder.
    const std::string_view value = std::string_view(body_).substr(0, check.i);
    auto parsed = nlohmann::json::parse(value, nullptr, false);
    if (parsed.is_discarded()) {
        // The syntax is sound, so only the text inside strings can be at fault.
        parsed = nlohmann::json::parse(to_valid_utf8(value), nullptr, false);
        if (parsed.is_discarded()) return fail(Error::invalid("invalid character in string literal"));
    }
    return parsed;
}

Result<const MultipartForm*> Context::multipart() {
    if (!multipart_) multipart_ = parse_multipart(header("Content-Type"), body_);
    if (!*multipart_) return fail(multipart_->error());
    return &**multipart_;
}

void Context::set_header(std::string_view name, std::string value) {
    bool found = false;
    for (auto it = resp_headers_.begin(); it != resp_headers_.end();) {
        if (iequals(it->first, name)) {
            if (!found) {
                it->second = std::move(value);
                found = true;
                ++it;
            } else {
                it = resp_headers_.erase(it);
            }
        } else {
            ++it;
        }
    }
    if (!found) resp_headers_.emplace_back(std::string(name), std::move(value));
}

std::optional<std::string> Context::response_header(std::string_view name) const {
    for (const auto& [k, v] : resp_headers_) {
        if (iequals(k, name)) return v;
    }
    return std::nullopt;
}

void Context::write_json(int status, const util::Json& value, std::string_view method_name) {
    status_ = status;
    if (!response_header("Content-Type")) set_header("Content-Type", "application/json; charset=utf-8");
    auto text = util::to_json_text(value);
    if (!text) {
        resp_body_.clear();
        logger::FromContext(app_).error(std::string(method_name) + "unable to marshal json response" +
                                        text.error().text());
        return;
    }
    resp_body_ = std::move(*text);
}

void Context::next() {
    if (!chain_) return;
    ++index_;
    while (!aborted_ && index_ < chain_->size()) {
        (*chain_)[index_](*this);
        ++index_;
    }
}

void Context::abort_with_json(int status, const util::Json& value) {
    write_json(status, value);
    abort();
}

void Context::abort_with_status(int status) {
    status_ = status;
    abort();
}

void Context::run() {
    index_ = kNotStarted;
    next();
}

}  // namespace pos::web
