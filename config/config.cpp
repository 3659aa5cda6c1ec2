#include "config/config.hpp"

#include <yaml-cpp/yaml.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <vector>

#include "internal/logger/logger.hpp"
#include "internal/util/shapes.hpp"

namespace pos::config {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// libpq's connection-string quoting: the value in single quotes with
// backslashes and single quotes escaped.
std::string conninfo_quote(std::string_view v) {
    std::string out = "'";
    for (char c : v) {
        if (c == '\\' || c == '\'') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('\'');
    return out;
}

// ---- decoding ------------------------------------------------------------

// Collects every decode failure, as the decoder reports them all at once.
struct Decoder {
    std::vector<std::string> errors;

    // The member of `map` whose key equals `key` without regard to case; a
    // later spelling of the same key wins.
    static YAML::Node member(const YAML::Node& map, std::string_view key) {
        YAML::Node found;
        if (!map.IsMap()) return found;
        for (const auto& kv : map) {
            if (!kv.first.IsScalar()) continue;
            if (lower(kv.first.Scalar()) == key) found.reset(kv.second);  // rebind, never assign through
        }
        return found;
    }

    static bool is_null(const YAML::Node& n) {
        if (!n.IsDefined() || n.IsNull()) return true;
        // A plain "~" or "null" is YAML's null (yaml-cpp marks those as Null already).
        return false;
    }

    static bool is_plain(const YAML::Node& n) { return n.Tag() == "?"; }

    static const char* kind_name(const YAML::Node& n) {
        if (n.IsMap()) return "map[string]interface {}";
        if (n.IsSequence()) return "[]interface {}";
        return "string";
    }

    // A section: absent or null leaves the record at zero; anything but a map fails.
    bool section(const YAML::Node& parent, std::string_view key, const std::string& path, YAML::Node& out) {
        YAML::Node n = member(parent, key);
        if (is_null(n)) return false;
        if (!n.IsMap()) {
            errors.push_back("'" + path + "' expected a map, got '" +
                             (n.IsSequence() ? std::string("slice") : std::string("string")) + "'");
            return false;
        }
        out.reset(n);
        return true;
    }

    void text(const YAML::Node& parent, std::string_view key, const std::string& path, std::string& out) {
        YAML::Node n = member(parent, key);
        if (is_null(n)) return;
        if (!n.IsScalar()) {
            errors.push_back("'" + path + "' expected type 'string', got unconvertible type '" +
                             kind_name(n) + "'");
            return;
        }
        // A number or a boolean written for a text key is read as it is written.
        out = n.Scalar();
    }

    void boolean(const YAML::Node& parent, std::string_view key, const std::string& path, bool& out) {
        YAML::Node n = member(parent, key);
        if (is_null(n)) return;
        if (!n.IsScalar()) {
            errors.push_back("'" + path + "' expected type 'bool', got unconvertible type '" + kind_name(n) +
                             "'");
            return;
        }
        const std::string& s = n.Scalar();
        if (s.empty()) {
            out = false;
            return;
        }
        if (auto b = util::parse_bool(s)) {
            out = *b;
            return;
        }
        if (is_plain(n)) {
            if (auto i = parse_int_literal(s)) {
                out = *i != 0;
                return;
            }
            if (auto f = util::parse_float(s)) {
                out = *f != 0;
                return;
            }
        }
        errors.push_back("cannot parse '" + path + "' as bool: strconv.ParseBool: parsing \"" + s +
                         "\": invalid syntax");
    }

    void integer(const YAML::Node& parent, std::string_view key, const std::string& path, std::int64_t& out) {
        YAML::Node n = member(parent, key);
        if (is_null(n)) return;
        if (!n.IsScalar()) {
            errors.push_back("'" + path + "' expected type 'int64', got unconvertible type '" + kind_name(n) +
                             "'");
            return;
        }
        const std::string& s = n.Scalar();
        if (s.empty()) {
            out = 0;
            return;
        }
        if (auto i = parse_int_literal(s)) {
            out = *i;
            return;
        }
        if (is_plain(n)) {
            // A plain YAML float or boolean converts (floats truncated toward zero).
            if (s == "true" || s == "True" || s == "TRUE") {
                out = 1;
                return;
            }
            if (s == "false" || s == "False" || s == "FALSE") {
                out = 0;
                return;
            }
            if (auto f = util::parse_float(s); f && std::isfinite(*f) && *f > -9.2e18 && *f < 9.2e18) {
                out = static_cast<std::int64_t>(*f);
                return;
            }
        }
        errors.push_back("cannot parse '" + path + "' as int: strconv.ParseInt: parsing \"" + s +
                         "\": invalid syntax");
    }

    // An integer with an optional sign and an optional 0x, 0o, 0b or 0 (octal) prefix.
    static std::optional<std::int64_t> parse_int_literal(std::string_view s) {
        bool negative = false;
        if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
            negative = s[0] == '-';
            s.remove_prefix(1);
        }
        int base = 10;
        if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
            base = 16;
            s.remove_prefix(2);
        } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'o' || s[1] == 'O')) {
            base = 8;
            s.remove_prefix(2);
        } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'b' || s[1] == 'B')) {
            base = 2;
            s.remove_prefix(2);
        } else if (s.size() > 1 && s[0] == '0') {
            base = 8;
            s.remove_prefix(1);
        }
        if (s.empty()) return std::nullopt;
        unsigned __int128 v = 0;
        for (char c : s) {
            int d = -1;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            if (d < 0 || d >= base) return std::nullopt;
            v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
            if (v > (static_cast<unsigned __int128>(1) << 63)) return std::nullopt;
        }
        if (!negative && v > static_cast<unsigned __int128>(INT64_MAX)) return std::nullopt;
        return negative ? static_cast<std::int64_t>(-static_cast<__int128>(v)) : static_cast<std::int64_t>(v);
    }
};

Result<YAML::Node> parse_yaml(const std::string& yaml_text) {
    try {
        return YAML::Load(yaml_text);
    } catch (const YAML::Exception& e) {
        return fail(Error::invalid(std::string("While parsing config: yaml: ") + e.what()));
    }
}

Result<Config> decode_node(const YAML::Node& root) {
    Config cfg;
    if (!root.IsDefined() || root.IsNull()) return cfg;  // an empty file: every key zero
    if (!root.IsMap()) return fail(Error::invalid("'' expected a map, got 'string'"));

    Decoder d;
    YAML::Node n;
    if (d.section(root, "server", "server", n)) {
        d.text(n, "port", "server.port", cfg.server.Port);
        d.text(n, "common-url", "server.common-url", cfg.server.BaseUrl);
        d.text(n, "local-url", "server.local-url", cfg.server.LocalUrl);
    }
    if (d.section(root, "postgresql", "postgresql", n)) {
        auto& db = cfg.Database;
        d.text(n, "host", "postgresql.host", db.Host);
        d.text(n, "port", "postgresql.port", db.Port);
        d.text(n, "db", "postgresql.db", db.DB);
        d.text(n, "driver", "postgresql.driver", db.Driver);
        d.text(n, "username", "postgresql.username", db.Username);
        d.text(n, "password", "postgresql.password", db.Password);
        d.text(n, "ssl-mode", "postgresql.ssl-mode", db.SslMode);
        d.boolean(n, "debug", "postgresql.debug", db.Debug);
        d.integer(n, "max-idle-connections-in-second", "postgresql.max-idle-connections-in-second",
                  db.MaxIdleConnectionsInSecond);
        d.integer(n, "max-open-connections-in-second", "postgresql.max-open-connections-in-second",
                  db.MaxOpenConnectionsInSecond);
        d.integer(n, "connection-max-life-time-in-second", "postgresql.connection-max-life-time-in-second",
                  db.ConnectionMaxLifetimeInSecond);
        d.integer(n, "statement-timeout-in-second", "postgresql.statement-timeout-in-second",
                  db.StatementTimeoutInSecond);
        d.integer(n, "long-statement-timeout-in-second", "postgresql.long-statement-timeout-in-second",
                  db.LongStatementTimeoutInSecond);
    }
    if (d.section(root, "jwt", "jwt", n)) {
        YAML::Node token;
        if (d.section(n, "token", "jwt.token", token)) {
            d.integer(token, "expires-ttl", "jwt.token.expires-ttl", cfg.jwt.token.ExpiresTTL);
            d.text(token, "secret", "jwt.token.secret", cfg.jwt.token.Secret);
        }
    }
    if (d.section(root, "log", "log", n)) {
        d.text(n, "log_format", "log.log_format", cfg.log.LogFormat);
        d.text(n, "log_level", "log.log_level", cfg.log.LogLevel);
    }
    if (d.section(root, "s3", "s3", n)) {
        auto& s3 = cfg.S3;
        d.text(n, "access_key_id", "s3.access_key_id", s3.AccessKeyID);
        d.text(n, "access_key_secret", "s3.access_key_secret", s3.AccessKeySecret);
        d.text(n, "endpoint", "s3.endpoint", s3.Endpoint);
        d.text(n, "bucket_name", "s3.bucket_name", s3.BucketName);
        d.text(n, "photo_folder", "s3.photo_folder", s3.PhotoFolder);
        d.text(n, "log_level", "s3.log_level", s3.LogLevel);
        d.text(n, "host_url", "s3.host_url", s3.HostURL);
    }

    if (!d.errors.empty()) {
        std::string msg = std::to_string(d.errors.size()) + " error(s) decoding:\n";
        for (const auto& e : d.errors) msg += "\n* " + e;
        return fail(Error::invalid(std::move(msg)));
    }
    return cfg;
}

}  // namespace

std::string Database::DSN() const {
    // Each value is quoted so that blanks, quotes and backslashes cannot change
    // the meaning of the string; an empty value is left out so that the driver
    // uses its default. The session time zone goes through the server options.
    std::string dsn;
    auto add = [&](std::string_view key, const std::string& value) {
        if (value.empty()) return;
        if (!dsn.empty()) dsn.push_back(' ');
        dsn.append(key).push_back('=');
        dsn += conninfo_quote(value);
    };
    add("host", Host);
    add("port", Port);
    add("dbname", DB);
    add("user", Username);
    add("password", Password);
    add("sslmode", SslMode);
    add("options", "-c TimeZone=Asia/Jakarta");
    // A link that goes silent (a partition, a host that vanished) is noticed
    // by TCP itself: probes after 10 s idle, every 5 s, 3 unanswered end it;
    // data left unacknowledged for as long ends it too.
    add("keepalives", "1");
    add("keepalives_idle", "10");
    add("keepalives_interval", "5");
    add("keepalives_count", "3");
    add("tcp_user_timeout", "25000");
    return dsn;
}

std::string EnvMode() {
    const char* v = std::getenv("ENV_MODE");
    if (v == nullptr) return "development";
    const std::string_view mode(v);
    if (mode == "local" || mode == "development" || mode == "production") return std::string(mode);
    return "development";
}

Result<std::string> ReadConfigFile(const std::string& base_name) {
    namespace fs = std::filesystem;
    for (const char* ext : {".yaml", ".yml", ".json", ""}) {
        const std::string path = base_name + ext;
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) continue;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            return fail(Error::internal("open " + path + ": " + std::strerror(errno)));
        }
        std::ostringstream content;
        content << in.rdbuf();
        if (in.bad()) return fail(Error::internal("read " + path + ": " + std::strerror(errno)));
        return content.str();
    }
    std::error_code ec;
    std::string cwd = fs::current_path(ec).string();
    return fail(Error::not_found("Config File \"" + base_name + "\" Not Found in \"[" + cwd + "]\""));
}

Result<Config> DecodeConfig(const std::string& yaml_text) {
    auto root = parse_yaml(yaml_text);
    if (!root) return fail(root.error());
    return decode_node(*root);
}

const Config& LoadConfig() {
    static std::once_flag once;
    static Config config;
    std::call_once(once, [] {
        const std::string name = "infra/" + EnvMode();
        auto text = ReadConfigFile(name);
        if (!text) logger::Fatal("failed to read config file: " + text.error().text());
        // A file that is not YAML fails while it is read, as the reader parses it.
        auto root = parse_yaml(*text);
        if (!root) logger::Fatal("failed to read config file: " + root.error().text());
        auto decoded = decode_node(*root);
        if (!decoded) logger::Fatal("failed to unmarshal config: " + decoded.error().text());
        config = std::move(*decoded);
    });
    return config;
}

}  // namespace pos::config
