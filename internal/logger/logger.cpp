#include "internal/logger/logger.hpp"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <ostream>

#include "internal/util/time.hpp"

namespace pos::logger {

namespace {

struct State {
    std::mutex mu;  // one line at a time, on every output
    std::atomic<int> level{static_cast<int>(Level::Info)};
    std::atomic<bool> json{false};
    std::ostream* test_out = nullptr;  // guarded by mu
};

State& state() {
    static State s;
    return s;
}

constexpr const char* kLevelNames[] = {"panic", "fatal", "error", "warning", "info", "debug", "trace"};

const char* level_name(Level l) {
    const auto i = static_cast<std::size_t>(l);
    return i < std::size(kLevelNames) ? kLevelNames[i] : "unknown";
}

void write_fd(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // nowhere left to report it
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

// One structured line, whole, under the lock.
void emit_structured(std::string_view line) {
    State& s = state();
    std::lock_guard lock(s.mu);
    if (s.test_out) {
        s.test_out->write(line.data(), static_cast<std::streamsize>(line.size()));
        s.test_out->flush();
        return;
    }
    write_fd(STDOUT_FILENO, line);
}

void emit_fd(int fd, std::string_view line) {
    std::lock_guard lock(state().mu);
    write_fd(fd, line);
}

// A double-quoted text with Go's escapes (strconv.Quote).
std::string go_quote(std::string_view s) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "\"";
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            switch (b) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\a': out += "\\a"; break;
                case '\b': out += "\\b"; break;
                case '\f': out += "\\f"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                case '\v': out += "\\v"; break;
                default:
                    if (b < 0x20 || b == 0x7F) {
                        out += "\\x";
                        out.push_back(hex[b >> 4]);
                        out.push_back(hex[b & 0xF]);
                    } else {
                        out.push_back(static_cast<char>(b));
                    }
            }
            ++i;
            continue;
        }
        std::uint32_t r = 0;
        std::size_t n = util::utf8_sequence(s, i, r);
        if (n == 0) {
            out += "\\x";
            out.push_back(hex[b >> 4]);
            out.push_back(hex[b & 0xF]);
            ++i;
            continue;
        }
        // Invisible or layout-breaking code points are escaped, the rest kept.
        if (r < 0xA0 || r == 0xAD || r == 0x2028 || r == 0x2029 || r == 0xFEFF) {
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

// Go's default text form of a value (fmt.Sprint).
void append_sprint(std::string& out, const util::JsonMap& v) {
    using nlohmann::detail::value_t;
    switch (v.type()) {
        case value_t::null: out += "<nil>"; break;
        case value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
        case value_t::number_integer: out += std::to_string(v.get<std::int64_t>()); break;
        case value_t::number_unsigned: out += std::to_string(v.get<std::uint64_t>()); break;
        case value_t::number_float: out += util::format_go_float(v.get<double>()); break;
        case value_t::string: out += v.get_ref<const std::string&>(); break;
        case value_t::array: {
            out.push_back('[');
            bool first = true;
            for (const auto& item : v) {
                if (!first) out.push_back(' ');
                first = false;
                append_sprint(out, item);
            }
            out.push_back(']');
            break;
        }
        case value_t::object: {
            out += "map[";
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!first) out.push_back(' ');
                first = false;
                out += it.key();
                out.push_back(':');
                append_sprint(out, it.value());
            }
            out.push_back(']');
            break;
        }
        default: break;
    }
}

bool needs_quoting(std::string_view text) {
    for (char ch : text) {
        const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                           ch == '-' || ch == '.' || ch == '_' || ch == '/' || ch == '@' || ch == '^' ||
                           ch == '+';
        if (!plain) return true;
    }
    return false;
}

void append_text_pair(std::string& out, std::string_view key, std::string_view value) {
    if (!out.empty()) out.push_back(' ');
    out.append(key);
    out.push_back('=');
    if (needs_quoting(value)) {
        out += go_quote(value);
    } else {
        out.append(value);
    }
}

// The fields of an entry with the names "level", "msg" and "time" moved to
// "fields.level", ... so that they cannot overwrite the line's own keys.
std::map<std::string, util::JsonMap> line_fields(const std::map<std::string, util::JsonMap>& fields) {
    std::map<std::string, util::JsonMap> data = fields;
    for (const char* fixed : {"time", "msg", "level"}) {
        auto it = data.find(fixed);
        if (it == data.end()) continue;
        util::JsonMap moved = std::move(it->second);
        data.erase(it);
        data["fields." + std::string(fixed)] = std::move(moved);
    }
    return data;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string plain_log_prefix() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S ", &tm);
    return buf;
}

std::string plain_line(std::string_view msg) {
    std::string line = plain_log_prefix();
    line.append(msg);
    if (line.empty() || line.back() != '\n') line.push_back('\n');
    return line;
}

}  // namespace

Status Setup(std::string_view level, std::string_view format) {
    const std::string word = lower(level);
    Level parsed;
    if (word == "panic") {
        parsed = Level::Panic;
    } else if (word == "fatal") {
        parsed = Level::Fatal;
    } else if (word == "error") {
        parsed = Level::Error;
    } else if (word == "warn" || word == "warning") {
        parsed = Level::Warn;
    } else if (word == "info") {
        parsed = Level::Info;
    } else if (word == "debug") {
        parsed = Level::Debug;
    } else if (word == "trace") {
        parsed = Level::Trace;
    } else {
        return fail(Error::invalid("not a valid logrus Level: " + go_quote(level)));
    }
    State& s = state();
    s.level.store(static_cast<int>(parsed));
    s.json.store(format == "json");
    return ok();
}

bool enabled(Level level) { return static_cast<int>(level) <= state().level.load(); }

Entry Entry::with_field(std::string key, util::JsonMap value) const {
    Entry e = *this;
    e.fields_[std::move(key)] = std::move(value);
    return e;
}

Entry Entry::with_error(const Error& err) const { return with_field("error", err.text()); }

void Entry::log(Level level, std::string_view msg) const {
    if (!enabled(level)) return;
    const std::string time = util::format_rfc3339_seconds(util::now_local());
    const std::map<std::string, util::JsonMap> data = line_fields(fields_);

    if (state().json.load()) {
        // Every key in sorted order: the fields together with level, msg and time.
        std::map<std::string_view, util::Json> sorted;
        for (const auto& [k, v] : data) sorted.emplace(k, util::Json(v));
        sorted.emplace("level", util::Json(level_name(level)));
        sorted.emplace("msg", util::Json(std::string(msg)));
        sorted.emplace("time", util::Json(time));
        util::Json obj = util::Json::object();
        for (auto& [k, v] : sorted) obj[std::string(k)] = std::move(v);
        auto text = util::to_json_text(obj);
        if (!text) {
            emit_fd(STDERR_FILENO,
                    "Failed to obtain reader, failed to marshal fields to JSON, " + text.error().text() + "\n");
            return;
        }
        text->push_back('\n');
        emit_structured(*text);
        return;
    }

    std::string line;
    append_text_pair(line, "time", time);
    append_text_pair(line, "level", level_name(level));
    if (!msg.empty()) append_text_pair(line, "msg", msg);
    std::string value;
    for (const auto& [k, v] : data) {
        value.clear();
        append_sprint(value, v);
        append_text_pair(line, k, value);
    }
    line.push_back('\n');
    emit_structured(line);
}

void ContextLogger::Errorf(const Error* err, std::string_view msg) const {
    entry_.with_field("Error", err ? util::JsonMap(err->text()) : util::JsonMap(nullptr)).error(msg);
}

void ContextLogger::Infof(std::string_view msg) const { entry_.info(msg); }

std::map<std::string, std::string> LogFields(const appcontext::Context& ctx) {
    using appcontext::Key;
    std::map<std::string, std::string> fields;
    for (Key k : {Key::CorrelationID, Key::OrganizationID, Key::OutletID, Key::AppVersion, Key::AppID,
                  Key::AppType, Key::UserID, Key::Platform, Key::DeviceOS, Key::UserLocale}) {
        fields.emplace(appcontext::key_name(k), ctx.text(k));
    }
    return fields;
}

ContextLogger NewContextLogger(const appcontext::Context& ctx, std::string_view method) {
    Entry e;
    for (auto& [k, v] : LogFields(ctx)) e = e.with_field(k, std::move(v));
    return ContextLogger(e.with_field("Method", std::string(method)));
}

Entry FromContext(const appcontext::Context&) { return Entry{}; }

const ContextLogger& NonContext() {
    static const ContextLogger non_context{Entry{}};
    return non_context;
}

void Println(std::string_view msg) { emit_fd(STDERR_FILENO, plain_line(msg)); }

void Fatal(std::string_view msg) {
    Println(msg);
    std::fflush(nullptr);
    std::_Exit(1);
}

void Stdout(std::string_view msg) {
    std::string line(msg);
    line.push_back('\n');
    emit_fd(STDOUT_FILENO, line);
}

void SetOutputForTest(std::ostream* out) {
    State& s = state();
    std::lock_guard lock(s.mu);
    s.test_out = out;
}

}  // namespace pos::logger
