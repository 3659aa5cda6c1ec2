/*
 * Checks how settings are chosen, found, decoded and turned into database options. The tests
 * follow the data: ENV_MODE gives a mode name, ReadConfigFile turns a path into text, DecodeConfig
 * turns that text into a struct, and DSN and PoolOptionsFor derive connection settings from its
 * database part. Decoding leaves missing values at zero, and the defaults for statement timeouts
 * come in only at the PoolOptionsFor step. The process environment is shared by the whole test
 * binary, so it is changed through a guard that restores it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

#include "config/config.hpp"
#include "internal/db/postgres.hpp"

namespace fs = std::filesystem;

namespace {

// Sets ENV_MODE for one scope and puts the old value back.
class EnvModeGuard {
public:
    explicit EnvModeGuard(const char* value) {
        // The value is copied into a string before setenv or unsetenv runs, since either call may
        // invalidate the pointer that getenv returned.
        if (const char* old = std::getenv("ENV_MODE")) old_ = old;
        if (value) {
            setenv("ENV_MODE", value, 1);
        } else {
            unsetenv("ENV_MODE");
        }
    }
    // Puts back exactly what was found: a variable that was unset is removed again, not left as an
    // empty string.
    ~EnvModeGuard() {
        if (old_) {
            setenv("ENV_MODE", old_->c_str(), 1);
        } else {
            unsetenv("ENV_MODE");
        }
    }

private:
    // Empty means the variable was unset on entry, which differs from being set to "".
    std::optional<std::string> old_;
};

// Climbs three levels from this source file: config_test.cpp to tests/unit, then tests, then the
// root. Moving the file to another depth means changing the number of parent_path calls. A
// relative __FILE__ also ties the result to the working directory.
fs::path source_root() { return fs::path(__FILE__).parent_path().parent_path().parent_path(); }

}  // namespace

TEST(ConfigTest, EnvMode) {
    struct Case {
        const char* env;  // nullptr: unset
        const char* want;
    };
    // Only the exact names select another mode. "Production" fails on its capital and " local" on
    // its leading space, so both fall back to "development", as do unset, empty and unknown
    // values.
    const Case cases[] = {
        {nullptr, "development"},     {"", "development"},        {"staging", "development"},
        {"Production", "development"}, {"local", "local"},         {"development", "development"},
        {"production", "production"},  {" local", "development"},
    };
    for (const auto& c : cases) {
        // The guard lives for one pass of the loop, so each case starts from the environment that
        // the test found.
        EnvModeGuard guard(c.env);
        EXPECT_EQ(pos::config::EnvMode(), c.want) << (c.env ? c.env : "(unset)");
    }
}

TEST(ConfigTest, DecodeIsLenientAndCaseInsensitive) {
    // The text mixes key case, quoted and bare numbers, unknown keys and a null value on purpose.
    // Quoted "50" must still fill an integer, and bare 8080 and 12345 must still fill strings.
    auto cfg = pos::config::DecodeConfig(R"(
SERVER:
  Port: 8080
  unknown: 1
PostgreSQL:
  HOST: db.internal
  port: "5432"
  db: pos
  username: pos
  password: 'p@ss word'
  ssl-mode: disable
  debug: "true"
  max-idle-connections-in-second: 10
  max-open-connections-in-second: "50"
  connection-max-life-time-in-second: 0x12c
  Statement-Timeout-In-Second: 2
  driver: ~
jwt:
  token:
    Expires-TTL: 60
    secret: 12345
log:
  log_format: json
  log_level: INFO
extra:
  anything: [1, 2]
)");
    // A fatal assertion, because the lines below dereference cfg.
    ASSERT_TRUE(cfg.has_value()) << cfg.error().text();
    EXPECT_EQ(cfg->server.Port, "8080");
    EXPECT_EQ(cfg->Database.Host, "db.internal");
    EXPECT_EQ(cfg->Database.Port, "5432");
    EXPECT_EQ(cfg->Database.Password, "p@ss word");
    EXPECT_TRUE(cfg->Database.Debug);
    EXPECT_EQ(cfg->Database.MaxIdleConnectionsInSecond, 10);
    EXPECT_EQ(cfg->Database.MaxOpenConnectionsInSecond, 50);
    // The input is the hexadecimal 0x12c: 256 + 32 + 12 = 300.
    EXPECT_EQ(cfg->Database.ConnectionMaxLifetimeInSecond, 300);
    EXPECT_EQ(cfg->Database.StatementTimeoutInSecond, 2);
    // An absent timeout decodes to 0 here. PoolOptionsFor later reads 0 as a request for the
    // default.
    EXPECT_EQ(cfg->Database.LongStatementTimeoutInSecond, 0);
    EXPECT_EQ(cfg->jwt.token.ExpiresTTL, 60);
    EXPECT_EQ(cfg->jwt.token.Secret, "12345");
    EXPECT_EQ(cfg->log.LogFormat, "json");
    EXPECT_EQ(cfg->log.LogLevel, "INFO");
    // Missing sections and keys stay zero.
    EXPECT_EQ(cfg->server.BaseUrl, "");
    EXPECT_EQ(cfg->S3.Endpoint, "");

    // An empty document is a valid configuration with zero values, not an error.
    auto empty = pos::config::DecodeConfig("");
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->server.Port, "");
}

TEST(ConfigTest, DecodeFailures) {
    struct Case {
        const char* yaml;
        const char* want;  // part of the error text
    };
    // Errors name the full dotted key, so a bad value can be found in a long file. The quoted
    // '1.5' shows that a string is not truncated to fit an integer.
    const Case cases[] = {
        {"server:\n  port:\n    nested: 1\n", "'server.port' expected type 'string'"},
        {"postgresql:\n  max-open-connections-in-second: many\n",
         "cannot parse 'postgresql.max-open-connections-in-second' as int"},
        {"postgresql:\n  debug: maybe\n", "cannot parse 'postgresql.debug' as bool"},
        {"postgresql:\n  max-idle-connections-in-second: '1.5'\n",
         "cannot parse 'postgresql.max-idle-connections-in-second' as int"},
        {"server: 8080\n", "'server' expected a map"},
        {"server: [\n", "yaml"},
    };
    for (const auto& c : cases) {
        auto cfg = pos::config::DecodeConfig(c.yaml);
        ASSERT_FALSE(cfg.has_value()) << c.yaml;
        // Matching a part of the text leaves the YAML parser's own wording free to differ; for the
        // unclosed list only "yaml" is looked for.
        EXPECT_NE(cfg.error().text().find(c.want), std::string::npos) << cfg.error().text();
    }
}

TEST(ConfigTest, ReadConfigFileFindsExtensions) {
    // The process id keeps runs that happen at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("config_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Each temporary stream is destroyed at the end of its statement, which flushes and closes the
    // file before it is read below.
    std::ofstream(dir / "local.yml") << "server:\n  port: 1\n";
    std::ofstream(dir / "bare") << "server:\n  port: 2\n";

    // The path has no extension, and the lookup has to find local.yml. The "bare" case below shows
    // that a file with exactly the given name is accepted too.
    auto yml = pos::config::ReadConfigFile((dir / "local").string());
    ASSERT_TRUE(yml.has_value()) << yml.error().text();
    EXPECT_EQ(*yml, "server:\n  port: 1\n");
    auto bare = pos::config::ReadConfigFile((dir / "bare").string());
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(*bare, "server:\n  port: 2\n");

    // The expected message contains the current directory, so it is built at run time.
    auto missing = pos::config::ReadConfigFile("infra/nowhere");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().text(),
              "Config File \"infra/nowhere\" Not Found in \"[" + fs::current_path().string() + "]\"");
    fs::remove_all(dir);
}

TEST(ConfigTest, ShippedFilesDecode) {
    for (const char* mode : {"local", "development", "production"}) {
        auto text = pos::config::ReadConfigFile((source_root() / "infra" / mode).string());
        ASSERT_TRUE(text.has_value()) << mode;
        auto cfg = pos::config::DecodeConfig(*text);
        ASSERT_TRUE(cfg.has_value()) << mode << ": " << cfg.error().text();
        EXPECT_FALSE(cfg->server.Port.empty()) << mode;
        EXPECT_FALSE(cfg->jwt.token.Secret.empty()) << mode;
        EXPECT_FALSE(cfg->S3.BucketName.empty()) << mode;
        // DecodeConfig would leave a missing timeout at 0, so 10 and 60 prove that each file
        // states these values itself.
        EXPECT_EQ(cfg->Database.StatementTimeoutInSecond, 10) << mode;
        EXPECT_EQ(cfg->Database.LongStatementTimeoutInSecond, 60) << mode;
    }
    // The read result is dereferenced unchecked; the loop above has already asserted that this
    // same file can be read.
    auto local = pos::config::DecodeConfig(*pos::config::ReadConfigFile((source_root() / "infra/local").string()));
    ASSERT_TRUE(local.has_value());
    EXPECT_EQ(local->server.Port, "8080");
    EXPECT_EQ(local->Database.Port, "15432");
    EXPECT_EQ(local->S3.AccessKeyID, "S3RVER");
}

TEST(ConfigTest, DsnQuotesEveryValue) {
    pos::config::Database db;
    db.Host = "127.0.0.1";
    db.Port = "55432";
    db.DB = "pos";
    db.Username = "pos";
    db.Password = R"(it's a p\ss)";
    db.SslMode = "disable";
    // Inside the quotes a single quote becomes \' and a backslash becomes \\, so it's a p\ss turns
    // into it\'s a p\\ss. The first two literals end in a space, which separates the settings
    // where the pieces join.
    EXPECT_EQ(db.DSN(),
              R"(host='127.0.0.1' port='55432' dbname='pos' user='pos' password='it\'s a p\\ss' sslmode='disable' )"
              R"(options='-c TimeZone=Asia/Jakarta' keepalives='1' keepalives_idle='10' keepalives_interval='5' )"
              R"(keepalives_count='3' tcp_user_timeout='25000')");

    // Empty fields are left out, not written as empty values. The time zone and keepalive settings
    // are present either way.
    pos::config::Database sparse;
    sparse.Host = "db";
    EXPECT_EQ(sparse.DSN(), "host='db' options='-c TimeZone=Asia/Jakarta' keepalives='1' keepalives_idle='10' "
                            "keepalives_interval='5' keepalives_count='3' tcp_user_timeout='25000'");
}

TEST(ConfigTest, StatementDeadlinesDefaultWhenAbsent) {
    using std::chrono::seconds;
    struct Case {
        std::int64_t statement, long_statement;
        seconds want_statement, want_long;
    };
    // Zero and negative values both give the defaults of 10 and 60 seconds. The two limits are
    // independent: {2, 0} keeps 2 and defaults only the long one.
    const Case cases[] = {
        {0, 0, seconds(10), seconds(60)},
        {2, 0, seconds(2), seconds(60)},
        {0, 300, seconds(10), seconds(300)},
        {-1, -5, seconds(10), seconds(60)},
    };
    for (const auto& c : cases) {
        pos::config::Database db;
        db.StatementTimeoutInSecond = c.statement;
        db.LongStatementTimeoutInSecond = c.long_statement;
        const auto pool = pos::db::PoolOptionsFor(db);
        EXPECT_EQ(pool.statement_timeout, c.want_statement) << c.statement;
        EXPECT_EQ(pool.long_statement_timeout, c.want_long) << c.long_statement;
    }
}
