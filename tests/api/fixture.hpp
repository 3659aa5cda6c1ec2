#pragma once
// The API-test harness: every test case gets a fresh PostgreSQL database cloned
// from a template built once from db/schema.sql, the real application wired over
// it and served on 127.0.0.1 (a free port below 32768: tests/test_ports.hpp), and a
// small HTTP client to talk to it.
//
//   class UnitsApi : public pos::apitest::ApiTest {};
//   TEST_F(UnitsApi, CreatesAUnit) {
//       auto r = post("/api/v1/units", R"({"name":"kg"})", token);
//       EXPECT_EQ(r.status, 200);
//       EXPECT_EQ(r.body, R"({"message":"...","data":...})");
//       EXPECT_EQ(scalar("SELECT count(*) FROM units WHERE name = $1", db::Params().add("kg")), "1");
//   }
//
// Settings (environment, with defaults): POS_TEST_PG_HOST (127.0.0.1),
// POS_TEST_PG_PORT (15432), POS_TEST_PG_USER (pos), POS_TEST_PG_PASSWORD (pos),
// POS_TEST_S3_ENDPOINT (http://127.0.0.1:4569); the bucket is "pos-test".
// `scripts/services.sh start` runs PostgreSQL and s3rver with exactly these.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pqxx/pqxx>

#include "config/config.hpp"
#include "internal/appcontext/appcontext.hpp"
#include "internal/db/database.hpp"
#include "tests/api/seed.hpp"

namespace pos::app {
class App;
}
namespace pos::web {
class Engine;
class Server;
}

namespace pos::apitest {

// Connection settings of the test services.
struct TestEnv {
    std::string pg_host;
    std::string pg_port;
    std::string pg_user;
    std::string pg_password;
    std::string s3_endpoint;
    std::string s3_bucket = "pos-test";
    std::string s3_access_key = "S3RVER";
    std::string s3_secret_key = "S3RVER";

    static const TestEnv& get();
    // A libpq connection string for the named database on the test server.
    std::string dsn(const std::string& dbname) const;
    // The "postgresql" section for the named database (small pool).
    config::Database database_config(const std::string& dbname) const;
};

// Creates (once per schema content, under an advisory lock, safe across
// concurrent test processes) the template database and returns its name
// "pos_tmpl_<hash of db/schema.sql>".
std::string template_database();

// A fresh database cloned from the template; dropped when destroyed.
class ScratchDatabase {
public:
    ScratchDatabase();
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;
    const std::string& name() const { return name_; }
    std::string dsn() const { return TestEnv::get().dsn(name_); }

private:
    std::string name_;
};

// Header lines of a reply; lookup ignores case. Repeated headers keep every value.
class Headers {
public:
    void add(std::string name, std::string value);
    // The first value of the header, or "" when absent.
    std::string get(std::string_view name) const;
    std::vector<std::string> all(std::string_view name) const;
    bool has(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& items() const { return items_; }

private:
    std::vector<std::pair<std::string, std::string>> items_;
};

struct Reply {
    long status = 0;
    Headers headers;
    std::string body;
};

// One part of a multipart/form-data upload. A part with a filename is a file.
struct Part {
    std::string name;
    std::string content;
    std::string filename;      // empty: a plain form field
    std::string content_type;  // empty: libcurl's default for files
};

// Request headers: name -> value.
using RequestHeaders = std::vector<std::pair<std::string, std::string>>;

// One refused request of a table that may span several routes, and the reply
// it must get: ApiTest::expect_refusals sends each row and compares status and
// body exactly.
struct Refusal {
    std::string method;
    std::string path;
    std::string body;   // sent as JSON
    long status = 0;
    std::string reply;
};

// Runs each function on a thread of its own, all released at the same moment,
// and waits for them all.
void AtOnce(const std::vector<std::function<void()>>& work);

// The fixture: SetUp builds the database, the configuration (database section
// with a small pool, jwt secret "test-secret", log level "error", s3 section for
// s3rver with bucket "pos-test" and host_url "<endpoint>/"), the application
// (App + Initialize) and the server on 127.0.0.1; TearDown shuts the server
// down and drops the database. Requests run on new connections each time and
// never follow redirects; a transport failure throws.
class ApiTest : public ::testing::Test {
protected:
    ApiTest();
    ~ApiTest() override;
    void SetUp() override;
    void TearDown() override;

    // Called once before serving, after Initialize: add routes a test needs.
    virtual void AddTestRoutes(web::Engine& engine) {}
    // Called before Initialize: adjust the configuration of this test.
    virtual void ConfigureTest(config::Config& cfg) {}

    // HTTP to the server under test. path begins with "/" (query string included).
    // A non-empty token adds "Authorization: Bearer <token>".
    Reply request(std::string_view method, std::string_view path, std::string_view body = "",
                  const RequestHeaders& headers = {});
    Reply get(std::string_view path, std::string_view token = "", const RequestHeaders& headers = {});
    Reply del(std::string_view path, std::string_view token = "", const RequestHeaders& headers = {});
    // JSON bodies: "Content-Type: application/json" is sent.
    Reply post(std::string_view path, std::string_view body, std::string_view token = "",
               const RequestHeaders& headers = {});
    Reply put(std::string_view path, std::string_view body, std::string_view token = "",
              const RequestHeaders& headers = {});
    Reply patch(std::string_view path, std::string_view body, std::string_view token = "",
                const RequestHeaders& headers = {});
    // Any method with a JSON body ("Content-Type: application/json") and the token.
    Reply call(std::string_view method, std::string_view path, std::string_view body, std::string_view token);
    // Sends every row with the token (call) and checks its status and reply.
    // The caller checks afterwards that the rows it cares about are unchanged.
    void expect_refusals(const std::vector<Refusal>& rows, std::string_view token);
    // The call on another organization's row (theirs) answers exactly as on a
    // row that exists nowhere (missing), and not with success.
    void expect_answers_as_missing(std::string_view method, std::string_view theirs, std::string_view missing,
                                   std::string_view body, std::string_view token);
    // multipart/form-data POST.
    Reply post_multipart(std::string_view path, const std::vector<Part>& parts, std::string_view token = "",
                         const RequestHeaders& headers = {});

    // SQL on the test database (autocommit, its own connection), for set-up and
    // assertions; $1.. take params. A failing statement throws (the test fails).
    pqxx::result sql(std::string_view query, const db::Params& params = {});
    // The first column of the first row as text; "" when NULL; fails the test when no row.
    std::string scalar(std::string_view query, const db::Params& params = {});
    // The number of rows in a table.
    std::int64_t count(const std::string& table);
    // Writes a row with its builder from tests/api/seed.hpp; the row's id.
    template <class Row>
    auto seed(const Row& row) {
        return row.insert([this](std::string_view q, const db::Params& p) { return sql(q, p); });
    }

    std::string base_url() const;             // "http://127.0.0.1:<port>"
    std::uint16_t port() const { return port_; }
    const config::Config& cfg() const { return cfg_; }
    const std::shared_ptr<db::Database>& database() const { return db_; }
    app::App& application() { return *app_; }
    const std::string& database_name() const { return scratch_->name(); }

private:
    std::unique_ptr<ScratchDatabase> scratch_;
    std::unique_ptr<pqxx::connection> sql_conn_;
    config::Config cfg_;
    std::shared_ptr<db::Database> db_;
    std::unique_ptr<app::App> app_;
    std::unique_ptr<web::Server> server_;
    std::uint16_t port_ = 0;
};

// Used by tests that need only the database (no server): a scratch database,
// an open db::Database over it and sql()/scalar() helpers.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    pqxx::result sql(std::string_view query, const db::Params& params = {});
    std::string scalar(std::string_view query, const db::Params& params = {});
    template <class Row>
    auto seed(const Row& row) {
        return row.insert([this](std::string_view q, const db::Params& p) { return sql(q, p); });
    }
    const std::shared_ptr<db::Database>& database() const { return db_; }
    const std::string& database_name() const { return scratch_->name(); }
    // Opens another handle with other pool settings on the same database.
    std::shared_ptr<db::Database> open(db::PoolOptions options);

private:
    std::unique_ptr<ScratchDatabase> scratch_;
    std::unique_ptr<pqxx::connection> sql_conn_;
    std::shared_ptr<db::Database> db_;
};

// Binds params to a libpqxx statement on a plain connection (used by sql()).
pqxx::result exec_with_params(pqxx::connection& conn, std::string_view query, const db::Params& params);

}  // namespace pos::apitest
