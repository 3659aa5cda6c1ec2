// multipart/form-data reading (RFC 7578 over RFC 2046), the way Go's
// mime/multipart reads a form: preamble skipped, CRLF or bare LF line ends,
// blanks allowed after a boundary, parts without a form name skipped, file
// names stripped of any directory, a missing closing boundary an error.

#include <map>

#include "internal/util/text.hpp"
#include "internal/web/context.hpp"

namespace pos::web {

namespace {

// Serves two purposes: these characters end a token, and they are the ones a backslash can escape
// inside a quoted string.
constexpr std::string_view kTSpecials = "()<>@,;:\\\"/[]?=";

// Changes ASCII letters only and does not depend on the locale.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string to_lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = lower(c);
    return out;
}

bool is_token_char(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u < 0x7f && kTSpecials.find(c) == std::string_view::npos;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

// Takes the longest run of token characters off the front of s. The result may be empty, with s
// unchanged, and callers treat that as a syntax error.
std::string_view consume_token(std::string_view& s) {
    std::size_t n = 0;
    while (n < s.size() && is_token_char(s[n])) ++n;
    auto tok = s.substr(0, n);
    s.remove_prefix(n);
    return tok;
}

// A token or a quoted string; nothing when neither stands at the start.
std::optional<std::string> consume_value(std::string_view& s) {
    if (s.empty()) return std::nullopt;
    if (s[0] != '"') {
        auto tok = consume_token(s);
        if (tok.empty()) return std::nullopt;
        return std::string(tok);
    }
    std::string out;
    for (std::size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            // Drops the closing quote as well, so the caller continues right behind the value.
            s.remove_prefix(i + 1);
            return out;
        }
        // A backslash escapes only a special character; before anything else
        // it is a literal backslash (as in a Windows path sent unescaped).
        if (c == '\\' && i + 1 < s.size() && kTSpecials.find(s[i + 1]) != std::string_view::npos) {
            out.push_back(s[i + 1]);
            ++i;
            continue;
        }
        // A quoted string may not span lines; like a missing closing quote, this fails the whole
        // value.
        if (c == '\r' || c == '\n') return std::nullopt;
        out.push_back(c);
    }
    return std::nullopt;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// RFC 2231 extended value: charset'language'percent-encoded.
std::optional<std::string> decode_extended(std::string_view v) {
    const auto q1 = v.find('\'');
    if (q1 == std::string_view::npos) return std::nullopt;
    const auto q2 = v.find('\'', q1 + 1);
    if (q2 == std::string_view::npos) return std::nullopt;
    const std::string charset = to_lower(v.substr(0, q1));
    // Only these two charsets are accepted, in either case. The language between the quotes is
    // ignored.
    if (charset != "utf-8" && charset != "us-ascii") return std::nullopt;
    std::string out;
    for (std::size_t i = q2 + 1; i < v.size(); ++i) {
        if (v[i] == '%') {
            // Two more characters must follow the percent sign. In utf-8''a%20b the text starts at
            // index 7 and decodes to "a b"; a value ending in "%2" is refused.
            if (i + 2 >= v.size()) return std::nullopt;
            const int hi = hex_digit(v[i + 1]), lo = hex_digit(v[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(v[i]);
        }
    }
    return out;
}

// Look parameters up by lower-case key. Their values keep their case, which matters for the
// boundary, since it is compared byte for byte.
struct MediaType {
    std::string type;                          // lower case
    std::map<std::string, std::string> params;  // keys lower case
};

// "type; key=value; key="quoted value"" as a media type or a content disposition.
std::optional<MediaType> parse_media_type(std::string_view v) {
    MediaType mt;
    const auto semi = v.find(';');
    mt.type = to_lower(trim(v.substr(0, semi)));
    if (mt.type.empty()) return std::nullopt;
    {
        // Accepts one token, or two joined by a slash, with nothing left over. The single form is
        // what lets a disposition such as "form-data" through the same parser as
        // "multipart/form-data".
        std::string_view t = mt.type;
        if (consume_token(t).empty()) return std::nullopt;
        if (!t.empty()) {
            if (t[0] != '/') return std::nullopt;
            t.remove_prefix(1);
            if (consume_token(t).empty() || !t.empty()) return std::nullopt;
        }
    }
    if (semi == std::string_view::npos) return mt;
    // Starts on the semicolon, so each round of the loop can expect one before its parameter.
    std::string_view rest = v.substr(semi);
    // Kept apart from the plain parameters so that "filename" and "filename*" may appear together,
    // in either order, without counting as duplicates.
    std::map<std::string, std::string> extended;
    for (;;) {
        rest = trim(rest);
        if (rest.empty()) break;
        if (rest[0] != ';') return std::nullopt;
        rest.remove_prefix(1);
        rest = trim(rest);
        if (rest.empty()) break;  // a trailing ';'
        std::string key = to_lower(consume_token(rest));
        if (key.empty()) return std::nullopt;
        rest = trim(rest);
        if (rest.empty() || rest[0] != '=') return std::nullopt;
        rest.remove_prefix(1);
        rest = trim(rest);
        auto value = consume_value(rest);
        if (!value) return std::nullopt;
        // The length test keeps a lone "*" from turning into an empty key.
        if (key.size() > 1 && key.back() == '*') {
            key.pop_back();
            auto decoded = decode_extended(*value);
            // An extended value that cannot be decoded is dropped without failing the header, so a
            // plain parameter of the same name remains in force.
            if (!decoded) continue;
            extended[key] = std::move(*decoded);
            continue;
        }
        // Keys are already lower case here, so "Name=a; name=b" is refused too.
        if (mt.params.count(key)) return std::nullopt;  // duplicate parameter
        mt.params[key] = std::move(*value);
    }
    for (auto& [k, v2] : extended) mt.params[k] = std::move(v2);  // the extended form wins
    return mt;
}

// The last element of a slash-separated path, as filepath.Base gives it.
std::string base_name(std::string_view p) {
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
    // Trailing slashes are gone by now, except when the whole path was slashes: "/a/b/" gives "b"
    // and "///" gives "/".
    if (p == "/") return "/";
    if (auto slash = p.rfind('/'); slash != std::string_view::npos) p.remove_prefix(slash + 1);
    return std::string(p);
}

// Unlike trim(), this leaves the line end in place, because the boundary tests compare what
// remains with nl_.
std::string_view skip_lwsp(std::string_view s) {
    while (!s.empty() && (s[0] == ' ' || s[0] == '\t')) s.remove_prefix(1);
    return s;
}

// Walks the body once through pos_. first_delimiter() skips the preamble, then each part goes
// through headers, content, the keep decision and the next boundary line, until a closing boundary
// sets done_. Every step relies on where the one before left pos_, so their order is fixed. The
// body is only viewed and must outlive the reader, while the form receives copies.
class Reader {
public:
    Reader(std::string_view body, std::string_view boundary)
        : body_(body),
          dash_boundary_("--" + std::string(boundary)),
          dash_boundary_dash_(dash_boundary_ + "--"),
          nl_dash_boundary_("\r\n" + dash_boundary_) {}

    // Call once per reader, since pos_ and done_ are not reset. The first error ends the reading,
    // and the parts gathered until then are not returned.
    Result<MultipartForm> read() {
        MultipartForm form;
        if (auto st = first_delimiter(); !st) return fail(st.error());
        if (done_) return form;
        for (;;) {
            FormPart part;
            if (auto st = read_headers(part); !st) return fail(st.error());
            if (auto st = read_content(part); !st) return fail(st.error());
            if (auto st = keep_if_named(part, form); !st) return fail(st.error());
            if (auto st = next_delimiter(); !st) return fail(st.error());
            if (done_) return form;
        }
    }

private:
    // One line with its line end; false at the end of the body.
    bool line(std::string_view& out, bool& at_eof) {
        if (pos_ >= body_.size()) return false;
        const auto nl = body_.find('\n', pos_);
        // A last line without a newline runs to the end of the body and is flagged through at_eof,
        // which read_headers() treats as truncation.
        const std::size_t end = nl == std::string_view::npos ? body_.size() : nl + 1;
        out = body_.substr(pos_, end - pos_);
        at_eof = nl == std::string_view::npos;
        pos_ = end;
        return true;
    }

    // Also settles the line-end style, so calling it can change nl_ and nl_dash_boundary_. That
    // can happen only before a part's content has been read; from then on, a boundary line ending
    // differently is not accepted.
    bool is_delimiter_line(std::string_view l) {
        if (l.substr(0, dash_boundary_.size()) != dash_boundary_) return false;
        auto rest = skip_lwsp(l.substr(dash_boundary_.size()));
        if (parts_read_ == 0 && rest == "\n") {
            // Bare LF line ends throughout.
            nl_ = "\n";
            nl_dash_boundary_ = "\n" + dash_boundary_;
        }
        // The line end is required, so neither "--bX" nor an unterminated "--b" at the end of the
        // body passes for boundary "b".
        return rest == nl_;
    }

    bool is_final_line(std::string_view l) const {
        if (l.substr(0, dash_boundary_dash_.size()) != dash_boundary_dash_) return false;
        auto rest = skip_lwsp(l.substr(dash_boundary_dash_.size()));
        // The closing line may lack its line end when it is the last thing in the body.
        return rest.empty() || rest == nl_;
    }

    Status first_delimiter() {
        std::string_view l;
        bool at_eof = false;
        while (line(l, at_eof)) {
            if (is_final_line(l)) {
                // A closing boundary with no part before it is a valid, empty form.
                done_ = true;
                return ok();
            }
            if (is_delimiter_line(l)) return ok();
            // preamble
        }
        return fail(Error::invalid("multipart: NextPart: EOF"));
    }

    Status next_delimiter() {
        std::string_view l;
        bool at_eof = false;
        // read_content() leaves pos_ at the start of the boundary, so this line must be a
        // boundary; there is no skipping as in the preamble.
        if (!line(l, at_eof)) return fail(Error::invalid("multipart: NextPart: EOF"));
        if (is_final_line(l)) {
            done_ = true;
            return ok();
        }
        if (is_delimiter_line(l)) return ok();
        // Reached when a boundary is followed by a blank and then other text, as in "--b x": that
        // was enough to end the content, but it is no delimiter line.
        return fail(Error::invalid("multipart: expecting a new Part; got line \"" + std::string(l) + "\""));
    }

    Status read_headers(FormPart& part) {
        std::string_view l;
        bool at_eof = false;
        for (;;) {
            // A header line without a newline cannot be followed by the blank line that ends the
            // headers, so it counts as truncated.
            if (!line(l, at_eof) || at_eof) return fail(Error::invalid("unexpected EOF"));
            std::string_view content = l;
            if (content.ends_with("\n")) content.remove_suffix(1);
            if (content.ends_with("\r")) content.remove_suffix(1);
            if (content.empty()) return ok();
            // A folded line continues the previous header, joined by one blank. With no header yet
            // there is nothing to extend, and the line is parsed as a header of its own.
            if ((content[0] == ' ' || content[0] == '\t') && !part.headers.empty()) {
                part.headers.back().second += " ";
                part.headers.back().second += std::string(trim(content));
                continue;
            }
            const auto colon = content.find(':');
            if (colon == std::string_view::npos || colon == 0) {
                return fail(Error::invalid("malformed MIME header line: " + std::string(content)));
            }
            part.headers.emplace_back(std::string(trim(content.substr(0, colon))),
                                      std::string(trim(content.substr(colon + 1))));
        }
    }

    // The content runs up to the line end before the next "--boundary" that is
    // followed by a blank, a line end or "--".
    bool boundary_ends_at(std::size_t after) const {
        // The index cannot exceed the body size, since both callers have just matched the bytes
        // before it.
        if (after == body_.size()) return true;
        const char c = body_[after];
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' ||
               (c == '-' && after + 1 < body_.size() && body_[after + 1] == '-');
    }

    Status read_content(FormPart& part) {
        // Right after the headers the boundary may follow without a line end.
        if (body_.substr(pos_, dash_boundary_.size()) == dash_boundary_ &&
            boundary_ends_at(pos_ + dash_boundary_.size())) {
            // The part stays empty and pos_ stays on the boundary for next_delimiter(). It still
            // counts as read, which fixes the line-end style.
            ++parts_read_;
            return ok();
        }
        // Only the search position moves; pos_ keeps marking where the content starts until its
        // end is found.
        std::size_t from = pos_;
        for (;;) {
            const auto at = body_.find(nl_dash_boundary_, from);
            if (at == std::string_view::npos) return fail(Error::invalid("unexpected EOF"));
            if (boundary_ends_at(at + nl_dash_boundary_.size())) {
                part.data = std::string(body_.substr(pos_, at - pos_));
                // Skips the line end but not the boundary. For "hi" followed by CRLF and "--b--",
                // at is 2, the data is "hi" and pos_ advances to 4, the first dash.
                pos_ = at + nl_.size();
                ++parts_read_;
                return ok();
            }
            // The match was only the beginning of longer text, such as "--bar" for boundary "b",
            // so it belongs to the content and the search goes on behind it.
            from = at + 1;
        }
    }

    Status keep_if_named(FormPart& part, MultipartForm& form) {
        std::string disposition;
        for (const auto& [k, v] : part.headers) {
            // The first non-empty header of each kind wins; later ones are ignored.
            if (util::EqualFoldASCII(k, "Content-Disposition") && disposition.empty()) disposition = v;
            if (util::EqualFoldASCII(k, "Content-Type") && part.content_type.empty()) part.content_type = v;
        }
        auto mt = parse_media_type(disposition);
        // A part that is not form data, or whose disposition cannot be parsed, is left out without
        // an error, and reading continues with the next one.
        if (!mt || mt->type != "form-data") return ok();
        auto name = mt->params.find("name");
        if (name == mt->params.end() || name->second.empty()) return ok();
        part.name = name->second;
        // With a missing or empty file name, filename stays unset, and that is how value() and
        // file() tell a plain field from an upload.
        if (auto fn = mt->params.find("filename"); fn != mt->params.end() && !fn->second.empty()) {
            part.filename = base_name(fn->second);
        }
        // The part is moved from and must not be used afterwards; read() makes a new one for each
        // round.
        form.parts.push_back(std::move(part));
        return ok();
    }

    std::string_view body_;
    std::size_t pos_ = 0;
    // The first of these must stay declared ahead of the other two: members are initialised in
    // declaration order, and both are built from it.
    std::string dash_boundary_, dash_boundary_dash_, nl_dash_boundary_;
    std::string nl_ = "\r\n";
    // Counts parts left out of the form as well.
    int parts_read_ = 0;
    bool done_ = false;
};

}  // namespace

// Returns the first upload with this name, or null. The pointer refers into parts, so it holds
// only as long as the form and its parts stay unchanged.
const FormPart* MultipartForm::file(std::string_view field) const {
    for (const auto& p : parts) {
        if (p.filename && p.name == field) return &p;
    }
    return nullptr;
}

// Returns a copy of the first plain field's data. A field sent empty gives an empty string, an
// absent one gives nothing.
std::optional<std::string> MultipartForm::value(std::string_view field) const {
    for (const auto& p : parts) {
        if (!p.filename && p.name == field) return p.data;
    }
    return std::nullopt;
}

Result<MultipartForm> parse_multipart(std::string_view content_type, std::string_view body) {
    auto mt = parse_media_type(content_type);
    if (!mt || mt->type != "multipart/form-data") {
        return fail(Error::invalid("request Content-Type isn't multipart/form-data"));
    }
    auto b = mt->params.find("boundary");
    // An empty boundary is refused because a bare "--" at the start of a line would then act as
    // the delimiter.
    if (b == mt->params.end() || b->second.empty()) {
        return fail(Error::invalid("no multipart boundary param in Content-Type"));
    }
    return Reader(body, b->second).read();
}

}  // namespace pos::web
