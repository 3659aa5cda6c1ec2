#pragma once
// Structured log lines (JSON or text) on standard output, and the plain process
// log on standard error. A line is built whole into its thread's buffer; one
// writer empties the buffers to the output, so lines never interleave, and
// Flush (called on shutdown and before a fatal exit) writes what is left.

#include <cstddef>
#include <iosfwd>
#include <map>
#include <vector>
#include <optional>
#include <string>
#include <string_view>

#include "internal/appcontext/appcontext.hpp"
#include "internal/util/error.hpp"
#include "internal/util/json.hpp"

namespace pos::logger {

enum class Level { Panic = 0, Fatal, Error, Warn, Info, Debug, Trace };

// Configures the process-wide logger: level word without regard to case
// ("warn" and "warning" alike); format exactly "json" gives JSON lines, anything
// else text lines. Fails with `not a valid logrus Level: "<word>"`-style text.
Status Setup(std::string_view level, std::string_view format);

class ContextLogger;
ContextLogger NewContextLogger(const appcontext::Context& ctx, std::string_view method);

// A set of named fields over the process-wide logger. Values are JSON values;
// an error field is written as its text.
class Entry {
public:
    Entry() = default;
    Entry with_field(std::string key, util::JsonMap value) const;
    Entry with_field(std::string key, std::string value) const;
    Entry with_field(std::string key, const char* value) const { return with_field(std::move(key), std::string(value)); }
    Entry with_field(std::string key, std::nullptr_t) const { return with_field(std::move(key), util::JsonMap(nullptr)); }
    Entry with_error(const Error& err) const;   // field "error" = the text
    void log(Level level, std::string_view msg) const;
    void error(std::string_view msg) const { log(Level::Error, msg); }
    void warn(std::string_view msg) const { log(Level::Warn, msg); }
    void info(std::string_view msg) const { log(Level::Info, msg); }
    void debug(std::string_view msg) const { log(Level::Debug, msg); }

    // A field: text (the common case, written without building a JSON value)
    // or any JSON value.
    struct Field {
        std::string key;
        bool is_text = true;
        std::string text;
        util::JsonMap json;
    };

private:
    friend ContextLogger NewContextLogger(const appcontext::Context& ctx, std::string_view method);
    void set(Field f);
    std::vector<Field> fields_;   // sorted by key, keys unique
};

class ContextLogger {
public:
    explicit ContextLogger(Entry e) : entry_(std::move(e)) {}
    // Error level; the error (or null) as the field "Error".
    void Errorf(const Error* err, std::string_view msg) const;
    void Infof(std::string_view msg) const;
    const Entry& entry() const { return entry_; }

private:
    Entry entry_;
};

// "CorrelationID", "OrganizationIDKey", "OutletID", "AppVersion", "AppID",
// "AppType", "UserID", "platform", "deviceOS", "userLocale" -> stored text or "".
std::map<std::string, std::string> LogFields(const appcontext::Context& ctx);
ContextLogger NewContextLogger(const appcontext::Context& ctx, std::string_view method);
// The same as NewContextLogger(ctx, method).Infof(msg), without building the
// logger: the access line of every request.
void InfoWithContext(const appcontext::Context& ctx, std::string_view method, std::string_view msg);
// The entry a request writes through: no request fields.
Entry FromContext(const appcontext::Context& ctx);
const ContextLogger& NonContext();

bool enabled(Level level);

// Plain process log on standard error: "YYYY/MM/DD HH:MM:SS message".
void Println(std::string_view msg);
[[noreturn]] void Fatal(std::string_view msg);   // Println, then exit(1)
// A plain line on standard output (connection line, warnings).
void Stdout(std::string_view msg);

// Writes every buffered line now (shutdown, fatal exit).
void Flush();

// Tests: send the structured lines to `out` instead of standard output
// (nullptr restores standard output).
void SetOutputForTest(std::ostream* out);

}  // namespace pos::logger
