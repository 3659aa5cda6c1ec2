#pragma once
// Configuration records, read once from infra/<mode>.yaml.

#include <cstdint>
#include <string>

#include "internal/util/error.hpp"

namespace pos::config {

struct Server {
    std::string Port;
    std::string BaseUrl;   // "common-url"
    std::string LocalUrl;  // "local-url"
};

struct Database {
    std::string Host;
    std::string Port;
    std::string DB;
    std::string Driver;
    std::string Username;
    std::string Password;
    std::string SslMode;
    bool Debug = false;
    std::int64_t MaxIdleConnectionsInSecond = 0;
    std::int64_t MaxOpenConnectionsInSecond = 0;
    std::int64_t ConnectionMaxLifetimeInSecond = 0;
    // How long a statement may wait on the database before its request fails;
    // <= 0 (or absent): 10 s, and 60 s for the long-running ones (the report).
    std::int64_t StatementTimeoutInSecond = 0;
    std::int64_t LongStatementTimeoutInSecond = 0;

    // "host=... port=... dbname=... user=... password=... sslmode=... TimeZone=Asia/Jakarta"
    // and the TCP keepalive settings, each value quoted as libpq's
    // connection-string syntax requires.
    std::string DSN() const;
};

struct Token {
    std::int64_t ExpiresTTL = 0;
    std::string Secret;
};

struct Jwt {
    Token token;
};

struct Log {
    std::string LogFormat;  // "log_format"
    std::string LogLevel;   // "log_level"
};

struct S3Config {
    std::string AccessKeyID;
    std::string AccessKeySecret;
    std::string Endpoint;
    std::string BucketName;
    std::string PhotoFolder;
    std::string LogLevel;
    std::string HostURL;

    const std::string& GetAccessKeyID() const { return AccessKeyID; }
    const std::string& GetAccessKeySecret() const { return AccessKeySecret; }
    const std::string& GetEndpoint() const { return Endpoint; }
    const std::string& GetBucketName() const { return BucketName; }
    const std::string& GetHostURL() const { return HostURL; }
    const std::string& GetLogLevel() const { return LogLevel; }
    const std::string& GetPhotoFolder() const { return PhotoFolder; }
};

struct Config {
    Server server;
    ::pos::config::Database Database;   // section "postgresql"
    Jwt jwt;
    Log log;
    S3Config S3;         // section "s3"
};

// The mode from ENV_MODE: "local", "development" or "production"; anything else "development".
std::string EnvMode();
// Reads "infra/<mode>" (with any of the reader's extensions, or none) from the
// working directory once; ends the process with "failed to read config file: ..."
// or "failed to unmarshal config: ..." on failure.
const Config& LoadConfig();

// The pieces behind LoadConfig, for tests: find and read the file, decode YAML text.
Result<std::string> ReadConfigFile(const std::string& base_name);  // error text = reader's text
Result<Config> DecodeConfig(const std::string& yaml_text);          // error text = decoder's text

}  // namespace pos::config
