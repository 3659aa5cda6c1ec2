/*
 * Filters log calls by level, encodes them and gets the lines to stdout or stderr. Structured
 * lines gather in a buffer per thread, and one background writer collects the buffers and writes
 * them together; plain lines first drain those buffers and then go out directly. Level, format and
 * output lock sit in one process-wide State. Locks are taken in the order output, buffer list,
 * single buffer. Flush must run before the process ends for the last buffered lines to be sure of
 * reaching stdout.
 */
#include "internal/logger/logger.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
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

#include "internal/logger/line_encoding.hpp"
#include "internal/util/text.hpp"
#include "internal/util/time.hpp"

namespace pos::logger {

namespace {

struct State {
    std::mutex mu;  // the outputs: one writer at a time
    std::atomic<int> level{static_cast<int>(Level::Info)};
    std::atomic<bool> json{false};
    std::ostream* test_out = nullptr;  // guarded by mu
    // Lets emit_structured skip the output lock in normal running; test_out itself is read only
    // under mu.
    std::atomic<bool> testing{false};
};

State& state() {
    static State s;
    return s;
}

void write_fd(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            // An interrupted write is retried with the same data, since nothing was consumed.
            if (errno == EINTR) continue;
            return;  // nowhere left to report it
        }
        // A write may take only part of the data; the loop goes on with the rest.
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

// 1 << 20 is 1,048,576 bytes. This also slows a thread that logs faster than the writer empties
// its buffer.
constexpr std::size_t kWriteNowBytes = 1 << 20;   // a thread past this writes its lines itself
constexpr auto kWriterPause = std::chrono::milliseconds(2);

// The one writer: wakes when a thread's buffer gets its first line, lets a
// little more gather, and writes every buffer in turn.
class Writer {
public:
    static Writer& get() {
        // Allocated and never deleted, so threads that end during process shutdown can still call
        // detach.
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
            // Removal and the move to orphans_ happen under one hold of list_mu_, so a drain sees
            // the lines either in the listed buffer or among the orphans, never in neither.
            std::erase(buffers_, b);
            std::lock_guard blk(b->mu);
            if (!b->lines.empty()) orphans_ += b->lines;
            b->lines.clear();
        }
        wake();
    }

    void wake() {
        // While a wake-up is pending, further lines cost one atomic exchange and no lock or
        // notification.
        if (pending_.exchange(true)) return;
        {
            std::lock_guard lk(wake_mu_);
            // Set under wake_mu_ so that the writer cannot miss it between testing woken_ and
            // going to sleep.
            woken_ = true;
        }
        wake_cv_.notify_one();
    }

    // Writes everything buffered so far (under the output lock, so that per
    // thread the order of lines is kept).
    void drain() {
        State& st = state();
        std::lock_guard out(st.mu);
        // Cleared before the buffers are read: a line appended after its buffer was visited then
        // triggers a new wake-up. Cleared afterwards, such a line could sit there until someone
        // logged again.
        pending_.store(false);
        // Every buffer's lines are gathered and written with one call.
        std::vector<std::shared_ptr<LineBuffer>> all;
        out_.clear();
        {
            std::lock_guard lk(list_mu_);
            // The copied pointers keep the buffers alive if their threads end meanwhile, and
            // list_mu_ need not be held while each buffer is locked.
            all = buffers_;
            out_.swap(orphans_);
        }
        for (auto& b : all) {
            std::lock_guard blk(b->mu);
            if (b->lines.empty()) continue;
            if (out_.empty()) {
                // The first non-empty buffer is swapped in rather than copied, so a single busy
                // thread costs no copy, and the buffer gets back a string whose capacity can be
                // reused.
                out_.swap(b->lines);
            } else {
                out_ += b->lines;
                b->lines.clear();
            }
        }
        if (!out_.empty()) write_fd(STDOUT_FILENO, out_);
        // clear() would keep the memory after a burst; swapping with a temporary releases it once
        // the capacity passes 4 MiB.
        if (out_.capacity() > 4 * kWriteNowBytes) std::string().swap(out_);
    }

private:
    Writer() {
        // Detached, so nothing waits for this thread at exit.
        std::thread([this] { run(); }).detach();
    }
    void run() {
        for (;;) {
            {
                std::unique_lock lk(wake_mu_);
                wake_cv_.wait(lk, [&] { return woken_; });
                // Reset before draining, so that a wake-up arriving during the drain causes
                // another round instead of being lost.
                woken_ = false;
            }
            std::this_thread::sleep_for(kWriterPause);
            drain();
        }
    }

    std::mutex list_mu_;
    std::vector<std::shared_ptr<LineBuffer>> buffers_;
    std::string orphans_;
    std::string out_;   // under the output lock
    std::atomic<bool> pending_{false};
    std::mutex wake_mu_;
    std::condition_variable wake_cv_;
    bool woken_ = false;
};

// Ties a buffer to its thread: the first structured line attaches it, and the end of the thread
// hands over what is left.
struct ThreadBuffer {
    std::shared_ptr<LineBuffer> buf = Writer::get().attach();
    ~ThreadBuffer() { Writer::get().detach(buf); }
};

// One structured line, whole.
void emit_structured(std::string_view line) {
    State& s = state();
    if (s.testing.load(std::memory_order_relaxed)) {
        std::lock_guard lock(s.mu);
        // Tested again under the lock, because the stream may have been taken away since the flag
        // was read; the line then takes the normal path.
        if (s.test_out) {
            s.test_out->write(line.data(), static_cast<std::streamsize>(line.size()));
            s.test_out->flush();
            return;
        }
    }
    thread_local ThreadBuffer tb;
    std::size_t size = 0;
    {
        // This lock must be released before drain() is called below, as drain locks the same
        // buffer and the mutex is not recursive.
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
    // drain takes the output lock itself, so it has to finish before the lock is taken here.
    Writer::get().drain();
    std::lock_guard lock(state().mu);
    write_fd(fd, line);
}

// The time of a line, formatted once per second per thread.
const std::string& line_time() {
    // The smallest possible value matches no real second, which makes the first call format.
    thread_local std::int64_t cached_second = std::numeric_limits<std::int64_t>::min();
    thread_local std::string cached;
    const auto now = std::chrono::system_clock::now();
    const std::int64_t sec = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    if (sec != cached_second) {
        const util::Timestamp t = util::now_local();
        cached = util::format_rfc3339_seconds(t);
        // The key comes from t, not from sec: if the clock ticked between the two readings, the
        // cached text belongs to the later second and is stored under it.
        cached_second = std::chrono::duration_cast<std::chrono::seconds>(t.utc.time_since_epoch()).count();
    }
    return cached;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        // Only ASCII letters change, whatever the locale.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string plain_log_prefix() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // With a four-digit year the prefix is 20 characters plus the terminator, which fits well
    // inside 32.
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S ", &tm);
    return buf;
}

std::string plain_line(std::string_view msg) {
    std::string line = plain_log_prefix();
    line.append(msg);
    // A message that already ends in a newline does not get a second one.
    if (line.empty() || line.back() != '\n') line.push_back('\n');
    return line;
}

}  // namespace

// Sets the process-wide level and format. The level ignores case, so "WARN" and "warning" mean the
// same, while the format is compared exactly and anything but "json" gives text. An unknown level
// returns an error before either setting is touched.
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
        return fail(Error::invalid("not a valid logrus Level: " + util::Quote(level)));
    }
    State& s = state();
    s.level.store(static_cast<int>(parsed));
    s.json.store(format == "json");
    return ok();
}

// Lower numbers are more severe: with the threshold at Warn, Error passes and Info does not.
bool enabled(Level level) { return static_cast<int>(level) <= state().level.load(); }

// Keeps fields_ sorted with unique keys, on which the binary search relies. A key set twice keeps
// the later value.
void Entry::set(Field f) {
    auto it = std::lower_bound(fields_.begin(), fields_.end(), f.key,
                               [](const Field& a, const std::string& k) { return a.key < k; });
    if (it != fields_.end() && it->key == f.key) {
        *it = std::move(f);
    } else {
        fields_.insert(it, std::move(f));
    }
}

// Returns a changed copy and leaves this entry as it was, so a base entry can be extended in
// several directions.
Entry Entry::with_field(std::string key, util::JsonMap value) const {
    Entry e = *this;
    Field f;
    f.key = std::move(key);
    // A JSON string is stored as plain text, so it is encoded just like one given through the
    // std::string overload.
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

namespace {

void write_line(Level level, std::string_view msg, const std::vector<Entry::Field>& fields) {
    if (!enabled(level)) return;
    thread_local std::string line;
    // The level test above comes first so that a suppressed line costs no time lookup or encoding.
    // If encoding fails, the line is dropped and the reason goes to stderr instead.
    if (auto st = encode_line(line, state().json.load(), level, msg, line_time(), fields); !st) {
        emit_fd(STDERR_FILENO,
                "Failed to obtain reader, failed to marshal fields to JSON, " + st.error().text() + "\n");
        return;
    }
    emit_structured(line);
}

// The request fields of a context logger, in key order: the context's keys
// and "Method". Filled in place, so that a vector used again keeps its strings.
void fill_context_fields(std::vector<Entry::Field>& fields, const appcontext::Context& ctx, std::string_view method) {
    using appcontext::Key;
    // Sorted by key text ("AppID" < ... < "Method" < ... < "userLocale"); an
    // empty key stands for "Method".
    static constexpr std::array<std::optional<Key>, 11> kOrder = {
        Key::AppID,  Key::AppType, Key::AppVersion, Key::CorrelationID, std::nullopt, Key::OrganizationID,
        Key::OutletID, Key::UserID, Key::DeviceOS,  Key::Platform,      Key::UserLocale};
    // The size alone tells whether the keys are already laid out, so callers must pass an empty
    // vector or one filled here before. The order of kOrder matters too, because these fields
    // bypass Entry::set and a later with_field searches them as sorted.
    if (fields.size() != kOrder.size()) {
        fields.assign(kOrder.size(), Entry::Field{});
        for (std::size_t i = 0; i < kOrder.size(); ++i) fields[i].key = kOrder[i] ? appcontext::key_name(*kOrder[i]) : "Method";
    }
    for (std::size_t i = 0; i < kOrder.size(); ++i) {
        if (!kOrder[i]) {
            fields[i].text.assign(method);
        } else if (const std::string* v = ctx.value(*kOrder[i])) {
            fields[i].text.assign(*v);
        } else {
            // A missing context value is logged as empty text; clearing also removes what an
            // earlier request left in a reused vector.
            fields[i].text.clear();
        }
    }
}

}  // namespace

void Entry::log(Level level, std::string_view msg) const { write_line(level, msg, fields_); }

void ContextLogger::Errorf(const Error* err, std::string_view msg) const {
    // The field is written even without an error: null in JSON, <nil> in text. Its key "Error" is
    // distinct from the "error" of with_error.
    entry_.with_field("Error", err ? util::JsonMap(err->text()) : util::JsonMap(nullptr)).error(msg);
}

void ContextLogger::Infof(std::string_view msg) const { entry_.info(msg); }

std::map<std::string, std::string> LogFields(const appcontext::Context& ctx) {
    using appcontext::Key;
    std::map<std::string, std::string> fields;
    // The same ten context keys as in the context loggers, without "Method"; the map orders them,
    // so this sequence has no effect.
    for (Key k : {Key::CorrelationID, Key::OrganizationID, Key::OutletID, Key::AppVersion, Key::AppID,
                  Key::AppType, Key::UserID, Key::Platform, Key::DeviceOS, Key::UserLocale}) {
        fields.emplace(appcontext::key_name(k), ctx.text(k));
    }
    return fields;
}

ContextLogger NewContextLogger(const appcontext::Context& ctx, std::string_view method) {
    Entry e;
    // Written straight into the entry, already in key order, which avoids a search and insertion
    // per field.
    fill_context_fields(e.fields_, ctx, method);
    return ContextLogger(std::move(e));
}

void InfoWithContext(const appcontext::Context& ctx, std::string_view method, std::string_view msg) {
    // Tested before the fields are filled, so a suppressed call copies no context values. The
    // vector below is kept per thread and reuses its strings.
    if (!enabled(Level::Info)) return;
    thread_local std::vector<Entry::Field> fields;
    fill_context_fields(fields, ctx, method);
    write_line(Level::Info, msg, fields);
}

Entry FromContext(const appcontext::Context&) { return Entry{}; }

const ContextLogger& NonContext() {
    static const ContextLogger non_context{Entry{}};
    return non_context;
}

void Println(std::string_view msg) { emit_fd(STDERR_FILENO, plain_line(msg)); }

void Fatal(std::string_view msg) {
    Println(msg);
    // Println has already drained once; this catches lines that other threads buffered in the
    // meantime.
    Flush();
    // _Exit runs no destructors or exit handlers and need not flush stdio, so open C streams are
    // flushed by hand first.
    std::fflush(nullptr);
    std::_Exit(1);
}

void Stdout(std::string_view msg) {
    std::string line(msg);
    // Added unconditionally, so a message with its own newline is followed by a blank line.
    line.push_back('\n');
    emit_fd(STDOUT_FILENO, line);
}

void Flush() { Writer::get().drain(); }

void SetOutputForTest(std::ostream* out) {
    // Lines buffered earlier go to stdout before the switch. This must precede the lock, which
    // drain also takes.
    Flush();
    State& s = state();
    std::lock_guard lock(s.mu);
    // The stream is borrowed and must outlive its use; passing null returns structured lines to
    // stdout.
    s.test_out = out;
    s.testing.store(out != nullptr);
}

}  // namespace pos::logger
