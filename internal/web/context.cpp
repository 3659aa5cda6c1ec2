/*
 * Turns a raw request target into path and query, gives access to request data, and collects the
 * reply while a chain of handlers runs. The constructor splits and decodes the target at once; the
 * query pairs and the multipart form are parsed on first use and kept. The framework has to set
 * headers, body, parameters and chain before run(), which walks the chain through next(). Handlers
 * share one index and one abort flag, so each can run the rest of the chain from inside itself or
 * stop it.
 */
#include "internal/web/context.hpp"

#include <limits>

#include "internal/logger/logger.hpp"
#include "internal/util/text.hpp"
#include "internal/web/json_syntax.hpp"

namespace pos::web {

namespace {

// The largest size_t, so that the increment in next() wraps to 0 and the first handler runs.
constexpr std::size_t kNotStarted = std::numeric_limits<std::size_t>::max();

std::optional<std::string> unescape(std::string_view s, bool plus_is_space) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '%') {
            // Two digits must follow the '%': "%4" fails here, while "%41" gives 4 * 16 + 1 = 65,
            // the letter "A".
            if (i + 2 >= s.size()) return std::nullopt;
            const int hi = util::HexDigitValue(s[i + 1]);
            const int lo = util::HexDigitValue(s[i + 2]);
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
        // A ';' anywhere in the pair drops it, in the value as well as in the key. Empty pairs, as
        // in "a=1&&b=2", are dropped too.
        if (pair.find(';') != std::string_view::npos || pair.empty()) continue;
        // Splits at the first '=' only: "a=b=c" gives "a" and "b=c", and "flag" alone gives an
        // empty value. Decoding comes after the split, so an escaped "%3D" or "%26" stays part of
        // the text.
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
    resp_headers_.reserve(8);  // the global middleware sets six on every request
    std::string_view t = target;
    // Absolute form ("http://host/path"): only the path and query count.
    for (std::string_view scheme : {"http://", "https://"}) {
        if (t.size() > scheme.size() && util::EqualFoldASCII(t.substr(0, scheme.size()), scheme)) {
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
    // The bare "*" is accepted although it has no leading slash; HTTP uses it for OPTIONS on the
    // whole server.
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
    // The cache cannot go stale, because raw_query_ is set only in the constructor.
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
        if (util::EqualFoldASCII(k, name)) return v;
    }
    return "";
}

bool Context::has_header(std::string_view name) const {
    for (const auto& h : req_headers_) {
        if (util::EqualFoldASCII(h.first, name)) return true;
    }
    return false;
}

Result<nlohmann::json> Context::json_body() const {
    const auto length = check_json_value(body_);
    if (!length) return fail(Error::invalid(length.error()));
    // What follows the first value is not read, as with a streaming decoder.
    const std::string_view value = std::string_view(body_).substr(0, *length);
    // The last argument turns exceptions off, so a failed parse comes back as a discarded value.
    auto parsed = nlohmann::json::parse(value, nullptr, false);
    if (parsed.is_discarded()) {
        // The syntax is sound, so only the text inside strings can be at fault.
        parsed = nlohmann::json::parse(to_valid_utf8(value), nullptr, false);
        if (parsed.is_discarded()) return fail(Error::invalid("invalid character in string literal"));
    }
    return parsed;
}

Result<const MultipartForm*> Context::multipart() {
    // A failed parse is kept as well, so later calls return the same error. Headers and body must
    // therefore be set before the first call.
    if (!multipart_) multipart_ = parse_multipart(header("Content-Type"), body_);
    if (!*multipart_) return fail(multipart_->error());
    // The pointer leads into this object and is valid only as long as the Context.
    return &**multipart_;
}

void Context::set_header(std::string_view name, std::string value) {
    bool found = false;
    // The first match takes the new value and further ones are erased, leaving a single header of
    // that name. erase() returns the next element, so the iterator must not advance again in that
    // branch.
    for (auto it = resp_headers_.begin(); it != resp_headers_.end();) {
        if (util::EqualFoldASCII(it->first, name)) {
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

// The pointer refers into resp_headers_ and may dangle once a header is added or removed.
const std::string* Context::find_response_header(std::string_view name) const {
    for (const auto& [k, v] : resp_headers_) {
        if (util::EqualFoldASCII(k, name)) return &v;
    }
    return nullptr;
}

std::optional<std::string> Context::response_header(std::string_view name) const {
    const std::string* v = find_response_header(name);
    return v ? std::optional<std::string>(*v) : std::nullopt;
}

void Context::write_json(int status, const util::Json& value, std::string_view method_name) {
    write_json_text(status, util::to_json_text(value), method_name);
}

void Context::write_json_text(int status, Result<std::string> text, std::string_view method_name) {
    status_ = status;
    // A Content-Type set earlier by a handler is kept.
    if (!find_response_header("Content-Type")) set_header("Content-Type", "application/json; charset=utf-8");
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
    // With three handlers where the first calls next(), the inner loop runs the second and third
    // and leaves index_ at 3. Back in the outer loop it becomes 4, so nothing runs twice. A
    // handler that does not call next() is simply followed by the next one.
    while (!aborted_ && index_ < chain_->size()) {
        (*chain_)[index_](*this);
        ++index_;
    }
}

void Context::abort_with_json(int status, const util::Json& value) {
    write_json(status, value);
    // Stops only the handlers not yet started; the calling one goes on until it returns.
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
