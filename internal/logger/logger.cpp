#include "internal/logger/logger.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <memory>
#include <thread>
#include <vector>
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
    std::mutex mu;  // the outputs: one writer at a time
    std::atomic<int> level{static_cast<int>(Level::Info)};
    std::atomic<bool> json{false};
    std::ostream* test_out = nullptr;  // guarded by mu
    std::atomic<bool> testing{false};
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

// The structured lines of one thread, waiting for the writer. The owning
// thread appends under the buffer's own lock (never contended but by the
// writer's swap); a line is appended whole, so it is written whole.
struct LineBuffer {
    std::mutex mu;
    std::string lines;
};

constexpr std::size_t kWriteNowBytes = 1 << 20;   // a thread past this writes its lines itself
constexpr auto kWriterPause = std::chrono::milliseconds(2);

// The one writer: wakes when a thread's buffer gets its first line, lets a
// little more gather, and writes every buffer in turn.
class Writer {
public:
    static Writer& get() {
        static Writer* w = new Writer();   // lives until the process ends
        return *w;
    }

    std::shared_ptr<LineBuffer> attach() {
        auto b = std::make_shared<LineBuffer>();
        std::lock_guard lk(list_mu_);
        buffers_.push_back(b);
        return b;
    }
    // A thread ends: what it left is written with the rest.
    void detach(const std::shared_ptr<LineBuffer>& b) {
        {
            std::lock_guard lk(list_mu_);
            std::erase(buffers_, b);
            std::lock_guard blk(b->mu);
            if (!b->lines.empty()) orphans_ += b->lines;
            b->lines.clear();
        }
        wake();
    }

    void wake() {
        if (pending_.exchange(true)) return;
        {
            std::lock_guard lk(wake_mu_);
            woken_ = true;
        }
        wake_cv_.notify_one();
    }

    // Writes everything buffered so far (under the output lock, so that per
    // thread the order of lines is kept).
    void drain() {
        State& st = state();
        std::lock_guard out(st.mu);
        pending_.store(false);
        std::vector<std::shared_ptr<LineBuffer>> all;
        std::string chunk;
        {
            std::lock_guard lk(list_mu_);
            all = buffers_;
            chunk.swap(orphans_);
        }
        if (!chunk.empty()) write_fd(STDOUT_FILENO, chunk);
        for (auto& b : all) {
            chunk.clear();
            {
                std::lock_guard blk(b->mu);
                chunk.swap(b->lines);
            }
            if (!chunk.empty()) write_fd(STDOUT_FILENO, chunk);
        }
    }

private:
    Writer() {
        std::thread([this] { run(); }).detach();
    }
    void run() {
        for (;;) {
            {
                std::unique_lock lk(wake_mu_);
                wake_cv_.wait(lk, [&] { return woken_; });
                woken_ = false;
            }
            std::this_thread::sleep_for(kWriterPause);
            drain();
        }
    }

    std::mutex list_mu_;
    std::vector<std::shared_ptr<LineBuffer>> buffers_;
    std::string orphans_;
    std::atomic<bool> pending_{false};
    std::mutex wake_mu_;
    std::condition_variable wake_cv_;
    bool woken_ = false;
};

struct ThreadBuffer {
    std::shared_ptr<LineBuffer> buf = Writer::get().attach();
    ~ThreadBuffer() { Writer::get().detach(buf); }
};

// One structured line, whole.
void emit_structured(std::string_view line) {
    State& s = state();
    if (s.testing.load(std::memory_order_relaxed)) {
        std::lock_guard lock(s.mu);
        if (s.test_out) {
            s.test_out->write(line.data(), static_cast<std::streamsize>(line.size()));
            s.test_out->flush();
            return;
        }
    }
    thread_local ThreadBuffer tb;
    std::size_t size = 0;
    {
        std::lock_guard lk(tb.buf->mu);
        tb.buf->lines.append(line);
        size = tb.buf->lines.size();
    }
    if (size >= kWriteNowBytes) {
        Writer::get().drain();
        return;
    }
    Writer::get().wake();
}

// Plain lines go out at once, after the structured lines buffered before them.
void emit_fd(int fd, std::string_view line) {
    Writer::get().drain();
    std::lock_guard lock(state().mu);
    write_fd(fd, line);
}

// The time of a line, formatted once per second per thread.
const std::string& line_time() {
    thread_local std::int64_t cached_second = std::numeric_limits<std::int64_t>::min();
    thread_local std::string cached;
    const auto now = std::chrono::system_clock::now();
    const std::int64_t sec = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    if (sec != cached_second) {
        const util::Timestamp t = util::now_local();
        cached = util::format_rfc3339_seconds(t);
        cached_second = std::chrono::duration_cast<std::chrono::seconds>(t.utc.time_since_epoch()).count();
    }
    return cached;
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

// One key of a line: an entry's field (its name "level", "msg" or "time"
// moved to "fields.level", ... so that it cannot overwrite the line's own
// keys) or one of those three.
struct LineItem {
    std::string_view key;
    const Entry::Field* field = nullptr;   // null: text below
    std::string_view text;
    std::string renamed;
};

bool is_fixed_key(std::string_view k) { return k == "level" || k == "msg" || k == "time"; }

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

void Entry::set(Field f) {
    auto it = std::lower_bound(fields_.begin(), fields_.end(), f.key,
                               [](const Field& a, const std::string& k) { return a.key < k; });
    if (it != fields_.end() && it->key == f.key) {
        *it = std::move(f);
    } else {
        fields_.insert(it, std::move(f));
    }
}

Entry Entry::with_field(std::string key, util::JsonMap value) const {
    Entry e = *this;
    Field f;
    f.key = std::move(key);
    if (value.is_string()) {
        f.text = value.get<std::string>();
    } else {
        f.is_text = false;
        f.json = std::move(value);
    }
    e.set(std::move(f));
    return e;
}

Entry Entry::with_field(std::string key, std::string value) const {
    Entry e = *this;
    Field f;
    f.key = std::move(key);
    f.text = std::move(value);
    e.set(std::move(f));
    return e;
}

Entry Entry::with_error(const Error& err) const { return with_field("error", err.text()); }

void Entry::log(Level level, std::string_view msg) const {
    if (!enabled(level)) return;
    const std::string& time = line_time();

    // The keys of the line in sorted order, without building a map or a JSON value.
    constexpr std::size_t kInline = 24;
    LineItem inline_items[kInline];
    std::vector<LineItem> heap_items;
    const std::size_t n = fields_.size() + 3;
    LineItem* items = inline_items;
    if (n > kInline) {
        heap_items.resize(n);
        items = heap_items.data();
    }
    std::size_t count = 0;
    for (const Field& f : fields_) {
        LineItem& it = items[count++];
        it.field = &f;
        if (is_fixed_key(f.key)) {
            it.renamed = "fields." + f.key;
            it.key = it.renamed;
        } else {
            it.key = f.key;
        }
    }
    const bool json = state().json.load();
    thread_local std::string line;
    line.clear();

    if (json) {
        items[count].key = "level";
        items[count++].text = level_name(level);
        items[count].key = "msg";
        items[count++].text = msg;
        items[count].key = "time";
        items[count++].text = time;
        std::sort(items, items + count, [](const LineItem& a, const LineItem& b) { return a.key < b.key; });
        line.push_back('{');
        for (std::size_t i = 0; i < count; ++i) {
            if (i) line.push_back(',');
            util::append_json_string(line, items[i].key);
            line.push_back(':');
            const LineItem& it = items[i];
            if (!it.field) {
                util::append_json_string(line, it.text);
            } else if (it.field->is_text) {
                util::append_json_string(line, it.field->text);
            } else {
                auto text = util::to_json_text(util::Json(it.field->json));
                if (!text) {
                    emit_fd(STDERR_FILENO,
                            "Failed to obtain reader, failed to marshal fields to JSON, " + text.error().text() + "\n");
                    return;
                }
                line += *text;
            }
        }
        line += "}\n";
        emit_structured(line);
        return;
    }

    std::sort(items, items + count, [](const LineItem& a, const LineItem& b) { return a.key < b.key; });
    append_text_pair(line, "time", time);
    append_text_pair(line, "level", level_name(level));
    if (!msg.empty()) append_text_pair(line, "msg", msg);
    thread_local std::string value;
    for (std::size_t i = 0; i < count; ++i) {
        const Field& f = *items[i].field;
        if (f.is_text) {
            append_text_pair(line, items[i].key, f.text);
        } else {
            value.clear();
            append_sprint(value, f.json);
            append_text_pair(line, items[i].key, value);
        }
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
    using appcontext::Key;
    Entry e;
    e.fields_.reserve(11);
    for (Key k : {Key::CorrelationID, Key::OrganizationID, Key::OutletID, Key::AppVersion, Key::AppID,
                  Key::AppType, Key::UserID, Key::Platform, Key::DeviceOS, Key::UserLocale}) {
        Entry::Field f;
        f.key = appcontext::key_name(k);
        f.text = ctx.text(k);
        e.set(std::move(f));
    }
    Entry::Field m;
    m.key = "Method";
    m.text = std::string(method);
    e.set(std::move(m));
    return ContextLogger(std::move(e));
}

Entry FromContext(const appcontext::Context&) { return Entry{}; }

const ContextLogger& NonContext() {
    static const ContextLogger non_context{Entry{}};
    return non_context;
}

void Println(std::string_view msg) { emit_fd(STDERR_FILENO, plain_line(msg)); }

void Fatal(std::string_view msg) {
    Println(msg);
    Flush();
    std::fflush(nullptr);
    std::_Exit(1);
}

void Stdout(std::string_view msg) {
    std::string line(msg);
    line.push_back('\n');
    emit_fd(STDOUT_FILENO, line);
}

void Flush() { Writer::get().drain(); }

void SetOutputForTest(std::ostream* out) {
    Flush();
    State& s = state();
    std::lock_guard lock(s.mu);
    s.test_out = out;
    s.testing.store(out != nullptr);
}

}  // namespace pos::logger
