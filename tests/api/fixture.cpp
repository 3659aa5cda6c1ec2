/*
 * Gives each test a fresh PostgreSQL database and, for API tests, the whole application listening
 * on a local port. The schema is applied once to a template database named after a hash of its
 * text, and test databases are cloned from it, so set-up costs a copy and not a schema run.
 * Requests go through curl to the running server, while the SQL helpers look at the same database
 * over a connection of their own. ApiTest::SetUp builds database, SQL connection, pool,
 * application and server in that order, and TearDown undoes them in reverse.
 */
#include "tests/api/fixture.hpp"

#include <curl/curl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "internal/app/app.hpp"
#include "internal/db/postgres.hpp"
#include "internal/logger/logger.hpp"
#include "internal/web/engine.hpp"
#include "internal/web/server.hpp"
#include "tests/test_ports.hpp"

namespace pos::apitest {

namespace {

// A variable set to the empty string counts as unset and gives the fallback.
std::string env_or(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : std::string(fallback);
}

// The environment wins over the path compiled in; with neither, paths are relative to the working
// directory.
std::string source_dir() {
    if (const char* v = std::getenv("POS_SOURCE_DIR"); v && *v) return v;
#ifdef POS_SOURCE_DIR
    return POS_SOURCE_DIR;
#else
    return ".";
#endif
}

// libpq's connection-string quoting: 'value' with \ and ' escaped.
std::string conninfo_value(const std::string& v) {
    // The quotes are there even for an empty value, which libpq accepts only as ''. For example
    // a'b becomes 'a\'b'.
    std::string out = "'";
    for (char c : v) {
        if (c == '\\' || c == '\'') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('\'');
    return out;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// FNV-1a, 64 bits: a stable name for a schema text.
std::string content_hash(const std::string& text) {
    // Each byte is mixed in by xor and then a multiplication that wraps modulo 2^64, which is well
    // defined for unsigned types.
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Sixteen hex digits, padded with zeros on the left, plus the terminator.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// A database name cannot be bound as a parameter, so it is pasted into the statement in double
// quotes with inner ones doubled: a"b becomes "a""b".
std::string quote_ident(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

// Template builders of every test process take this lock.
constexpr long long kTemplateLockKey = 0x706f735f746d706cLL;  // "pos_tmpl"

// Guards g_template_name between threads of this process; the advisory lock in build_template does
// the same between processes.
std::mutex g_template_mu;
std::string g_template_name;  // cached for this process

// Uses a nontransaction because PostgreSQL refuses DROP DATABASE inside a transaction block. FORCE
// ends sessions still connected to the database, and a missing database is no error.
void drop_database(pqxx::connection& admin, const std::string& name) {
    pqxx::nontransaction n(admin);
    n.exec("DROP DATABASE IF EXISTS " + quote_ident(name) + " WITH (FORCE)");
}

bool database_exists(pqxx::connection& admin, const std::string& name) {
    pqxx::nontransaction n(admin);
    auto r = n.exec_params("SELECT 1 FROM pg_database WHERE datname = $1", name);
    return !r.empty();
}

// Returns the name of a complete template, building it if there is none. An edited schema hashes
// to a new name and so gets a new template, while an unchanged one is found by the first check
// without waiting for the lock.
std::string build_template() {
    const std::string schema = read_file(source_dir() + "/db/schema.sql");
    const std::string name = "pos_tmpl_" + content_hash(schema);
    const TestEnv& env = TestEnv::get();

    // A database cannot be renamed or dropped from a session connected to it, so the work is done
    // from "postgres".
    pqxx::connection admin(env.dsn("postgres"));
    if (database_exists(admin, name)) return name;

    {
        // This lock belongs to the session, not to a transaction, so it outlasts the block and is
        // held until Unlock runs or admin closes. The block has to end here because a pqxx
        // connection allows one open transaction object at a time; the steps below are scoped for
        // the same reason.
        pqxx::nontransaction n(admin);
        n.exec("SELECT pg_advisory_lock(" + std::to_string(kTemplateLockKey) + ")");
    }
    // Declared after admin and therefore destroyed before it, while the connection is still open,
    // on every return or throw below. Errors are swallowed because a destructor must not throw,
    // and the end of the session frees the lock anyway.
    struct Unlock {
        pqxx::connection& c;
        ~Unlock() {
            try {
                pqxx::nontransaction n(c);
                n.exec("SELECT pg_advisory_unlock(" + std::to_string(kTemplateLockKey) + ")");
            } catch (...) {
            }
        }
    } unlock{admin};

    if (database_exists(admin, name)) return name;  // another process built it meanwhile

    // Built under a working name and renamed when complete, so a half-built
    // template (a schema error, a crash) is never used.
    const std::string wip = name + "_wip";
    // A leftover from a build that died would make CREATE DATABASE fail. With the lock held, no
    // other builder can be working on it.
    drop_database(admin, wip);
    {
        pqxx::nontransaction n(admin);
        // template0 has no local additions and lets the encoding be chosen whatever template1
        // uses.
        n.exec("CREATE DATABASE " + quote_ident(wip) + " TEMPLATE template0 ENCODING 'UTF8'");
    }
    try {
        // Lives only inside the try block: PostgreSQL will not rename a database that has
        // sessions, so this connection must be closed before the ALTER DATABASE below.
        pqxx::connection c(env.dsn(wip));
        pqxx::work w(c);
        // Sent without parameters, so one call can carry many statements. The enclosing
        // transaction is committed only after all of them succeed.
        w.exec(schema);
        w.commit();
    } catch (const std::exception& e) {
        drop_database(admin, wip);
        throw std::runtime_error(std::string("db/schema.sql does not apply: ") + e.what());
    }
    {
        pqxx::nontransaction n(admin);
        n.exec("ALTER DATABASE " + quote_ident(wip) + " RENAME TO " + quote_ident(name));
    }
    // Templates of earlier schema texts are no longer needed; one still in use
    // by another test run stays.
    std::vector<std::string> stale;
    {
        pqxx::nontransaction n(admin);
        // The backslashes make each underscore literal, since LIKE takes a bare one as any single
        // character. Working databases of other schema texts share the prefix and are collected
        // too.
        auto r = n.exec_params(
            "SELECT datname FROM pg_database WHERE datname LIKE 'pos\\_tmpl\\_%' AND datname <> $1", name);
        for (const auto& row : r) stale.push_back(quote_ident(row[0].c_str()));
    }
    // So are test databases left behind by test processes that died (crashed
    // or killed by a time-out) on this machine.
    {
        pqxx::nontransaction n(admin);
        auto r = n.exec("SELECT datname FROM pg_database WHERE datname LIKE 'pos\\_t\\_%'");
        for (const auto& row : r) {
            const std::string db = row[0].c_str();
            // "pos_t_" has six characters, so atoi starts at the process id and stops at the next
            // underscore: pos_t_4242_0_1a2b3c4d gives 4242. A name without a number there gives 0
            // and is skipped, because kill with 0 would mean the own process group.
            const int pid = std::atoi(db.c_str() + 6);
            // Signal 0 delivers nothing and only asks whether the process exists. Only ESRCH
            // counts as dead; EPERM means it is alive under another user, so its database stays.
            if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH) stale.push_back(quote_ident(db) + " WITH (FORCE)");
        }
    }
    // Each drop stands alone, so one refusal does not stop the others or the build. Templates are
    // dropped without FORCE, so one with sessions on it refuses and is kept.
    for (const auto& s : stale) {
        try {
            pqxx::nontransaction n(admin);
            n.exec("DROP DATABASE IF EXISTS " + s);
        } catch (const std::exception&) {
        }
    }
    return name;
}

// The process id must come right after the prefix, where build_template's sweep reads it. The
// counter separates names within a process, and the random part makes a clash unlikely when a
// process id is reused.
std::string unique_database_name() {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    char buf[64];
    std::snprintf(buf, sizeof buf, "pos_t_%d_%u_%08x", static_cast<int>(getpid()), counter.fetch_add(1),
                  static_cast<unsigned>(rd()));
    return buf;
}

// ---------------------------------------------------------------- HTTP

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};

// A function-local static is initialised once even if several threads send their first request
// together; its clean-up runs at process exit.
void curl_global() { static CurlGlobal g; }

// curl may deliver a body in several pieces, hence the append. Returning anything but the full
// byte count would make it abort the transfer.
size_t on_body(char* data, size_t size, size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

// Called by curl with one complete header line at a time. The blank line that ends the headers has
// no colon and is ignored.
size_t on_header(char* data, size_t size, size_t n, void* user) {
    auto* h = static_cast<Headers*>(user);
    std::string_view line(data, size * n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        *h = Headers();  // a new reply (after 100 Continue)
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        // Only the first colon splits, so "X: 10:30" gives the value "10:30".
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        h->add(std::string(line.substr(0, colon)), std::string(value));
    }
    return size * n;
}

// The size check comes first because std::equal reads as many characters of b as a has. The casts
// matter since tolower is undefined for negative char values.
bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool has_header(const RequestHeaders& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return iequals(h.first, name); });
}

// An empty token adds no header, which is how a test sends a request without credentials.
RequestHeaders with_token(RequestHeaders headers, std::string_view token) {
    if (!token.empty()) headers.emplace_back("Authorization", "Bearer " + std::string(token));
    return headers;
}

// A Content-Type from the caller is kept, so a test can send another type through post, put or
// patch.
RequestHeaders with_json(RequestHeaders headers) {
    if (!has_header(headers, "Content-Type")) headers.emplace_back("Content-Type", "application/json");
    return headers;
}

// One request on a new connection. A body is sent for every method but GET and
// HEAD with an empty body; curl adds no Content-Type or Expect of its own.
Reply perform(const std::string& url, std::string_view method, std::string_view body,
              const RequestHeaders& headers, const std::vector<Part>* parts) {
    curl_global();
    CURL* curl = curl_easy_init();
    if (!curl) throw std::runtime_error("curl_easy_init failed");
    Reply reply;
    curl_mime* mime = nullptr;
    if (parts) {
        mime = curl_mime_init(curl);
        for (const auto& p : *parts) {
            curl_mimepart* part = curl_mime_addpart(mime);
            curl_mime_name(part, p.name.c_str());
            // The explicit length lets content hold zero bytes.
            curl_mime_data(part, p.content.data(), p.content.size());
            if (!p.filename.empty()) curl_mime_filename(part, p.filename.c_str());
            if (!p.content_type.empty()) curl_mime_type(part, p.content_type.c_str());
        }
    }
    curl_slist* list = nullptr;
    for (const auto& [k, v] : headers) {
        // curl takes "Name;" as a header with an empty value, while "Name:" with nothing after it
        // would suppress the header. curl_slist_append copies the text, so line may go out of
        // scope.
        std::string line = v.empty() ? k + ";" : k + ": " + v;
        list = curl_slist_append(list, line.c_str());
    }
    // The bare colon suppresses the form type curl would add to a body. Multipart requests are
    // left alone because curl's own Content-Type carries the boundary.
    if (!mime && !has_header(headers, "Content-Type")) list = curl_slist_append(list, "Content-Type:");
    list = curl_slist_append(list, "Expect:");

    std::string m(method);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    // A redirect is returned as the reply, so tests can check its status and Location.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    // Keeps curl from using signals for time-outs, which do not mix with requests sent from
    // several threads, as under AtOnce.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
    if (mime) {
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, m.c_str());
    } else if (m == "HEAD") {
        // Setting only the method name would leave curl waiting for a body that a HEAD reply does
        // not have.
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if ((m == "GET" || m == "DELETE" || m == "OPTIONS") && body.empty()) {
        // GET is the default of a new handle; the other two need their name set but still send no
        // body.
        if (m != "GET") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, m.c_str());
    } else {
        // The size is given because a string_view has no terminator and may hold zero bytes. curl
        // does not copy the data, so body must stay alive until the transfer ends. An empty POST,
        // PUT or PATCH also comes here and announces a length of 0.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, m.c_str());
    }
    CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    // Freed only now because curl keeps a pointer to the list during the transfer.
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    if (mime) curl_mime_free(mime);
    // Thrown after everything is released. Only a failed transfer throws; a 4xx or 5xx answer is
    // an ordinary Reply.
    if (rc != CURLE_OK) {
        throw std::runtime_error(m + " " + url + ": " + curl_easy_strerror(rc));
    }
    return reply;
}

}  // namespace

// ---------------------------------------------------------------- settings

const TestEnv& TestEnv::get() {
    // The environment is read on first use and then fixed for the process, so later changes to the
    // variables have no effect.
    static const TestEnv env = [] {
        TestEnv e;
        e.pg_host = env_or("POS_TEST_PG_HOST", "127.0.0.1");
        e.pg_port = env_or("POS_TEST_PG_PORT", "15432");
        e.pg_user = env_or("POS_TEST_PG_USER", "pos");
        e.pg_password = env_or("POS_TEST_PG_PASSWORD", "pos");
        e.s3_endpoint = env_or("POS_TEST_S3_ENDPOINT", "http://127.0.0.1:4569");
        return e;
    }();
    return env;
}

std::string TestEnv::dsn(const std::string& dbname) const {
    return "host=" + conninfo_value(pg_host) + " port=" + conninfo_value(pg_port) +
           " dbname=" + conninfo_value(dbname) + " user=" + conninfo_value(pg_user) +
           " password=" + conninfo_value(pg_password) + " sslmode=disable";
}

config::Database TestEnv::database_config(const std::string& dbname) const {
    config::Database d;
    d.Host = pg_host;
    d.Port = pg_port;
    d.DB = dbname;
    d.Driver = "postgres";
    d.Username = pg_user;
    d.Password = pg_password;
    d.SslMode = "disable";
    d.MaxIdleConnectionsInSecond = 4;
    d.MaxOpenConnectionsInSecond = 16;
    d.ConnectionMaxLifetimeInSecond = 0;
    return d;
}

std::string template_database() {
    // Held for the whole build, so other threads wait for the result and do not build again. If
    // the build throws, the name stays empty and the next call retries.
    std::lock_guard lock(g_template_mu);
    if (g_template_name.empty()) g_template_name = build_template();
    return g_template_name;
}

// ---------------------------------------------------------------- ScratchDatabase

ScratchDatabase::ScratchDatabase() : name_(unique_database_name()) {
    const TestEnv& env = TestEnv::get();
    pqxx::connection admin(env.dsn("postgres"));
    // At most two rounds. A second is tried only when the first fails and the template is gone;
    // any other failure is rethrown. template_database releases its mutex before returning, so the
    // catch block can take it.
    for (int attempt = 0;; ++attempt) {
        const std::string tmpl = template_database();
        try {
            pqxx::nontransaction n(admin);
            n.exec("CREATE DATABASE " + quote_ident(name_) + " TEMPLATE " + quote_ident(tmpl));
            return;
        } catch (const pqxx::sql_error&) {
            // The template may have been replaced by a run with a newer schema.
            if (attempt >= 1 || database_exists(admin, tmpl)) throw;
            // Emptying the cached name makes the next round go through build_template again.
            std::lock_guard lock(g_template_mu);
            g_template_name.clear();
        }
    }
}

// Must not throw, so a failure is only printed. The database then remains until a later template
// build finds this process dead.
ScratchDatabase::~ScratchDatabase() {
    try {
        pqxx::connection admin(TestEnv::get().dsn("postgres"));
        drop_database(admin, name_);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "could not drop test database %s: %s\n", name_.c_str(), e.what());
    }
}

// ---------------------------------------------------------------- Headers

void Headers::add(std::string name, std::string value) { items_.emplace_back(std::move(name), std::move(value)); }

// Returns the first match, ignoring case. An absent header and an empty one both give "", and
// has() tells them apart.
std::string Headers::get(std::string_view name) const {
    for (const auto& [k, v] : items_) {
        if (iequals(k, name)) return v;
    }
    return {};
}

// Keeps the order of arrival, for headers that may repeat, such as Set-Cookie.
std::vector<std::string> Headers::all(std::string_view name) const {
    std::vector<std::string> out;
    for (const auto& [k, v] : items_) {
        if (iequals(k, name)) out.push_back(v);
    }
    return out;
}

bool Headers::has(std::string_view name) const {
    return std::any_of(items_.begin(), items_.end(), [&](const auto& h) { return iequals(h.first, name); });
}

// ---------------------------------------------------------------- SQL helpers

pqxx::result exec_with_params(pqxx::connection& conn, std::string_view query, const db::Params& params) {
    // Holds pointers into params, which must outlive the call; a null pointer is sent as SQL NULL.
    // The nontransaction commits each statement at once, so the application's connections see the
    // change.
    std::vector<const char*> ptrs;
    ptrs.reserve(params.values().size());
    for (const auto& v : params.values()) ptrs.push_back(v ? v->c_str() : nullptr);
    pqxx::nontransaction n(conn);
    return n.exec_params(std::string(query), pqxx::prepare::make_dynamic_params(ptrs));
}

namespace {

// A result without a row marks the test as failed but lets it go on with "". SQL NULL also gives
// "", without a failure.
std::string first_value(const pqxx::result& r, std::string_view query) {
    if (r.empty() || r.columns() == 0) {
        ADD_FAILURE() << "no row from: " << query;
        return {};
    }
    const auto f = r[0][0];
    return f.is_null() ? std::string() : std::string(f.c_str(), f.size());
}

}  // namespace

// ---------------------------------------------------------------- DbTest

void DbTest::SetUp() {
    scratch_ = std::make_unique<ScratchDatabase>();
    sql_conn_ = std::make_unique<pqxx::connection>(scratch_->dsn());
    db_ = open(db::PoolOptions{4, 16, 0});
}

void DbTest::TearDown() {
    // The pool and the SQL connection close before ScratchDatabase drops the database they are
    // connected to.
    db_.reset();
    sql_conn_.reset();
    scratch_.reset();
}

// Opens a further pool on the same scratch database, so a test can ask for other options than
// SetUp does. Failure throws.
std::shared_ptr<db::Database> DbTest::open(db::PoolOptions options) {
    auto d = db::Database::open(TestEnv::get().database_config(scratch_->name()).DSN(), options);
    if (!d) throw std::runtime_error("cannot open the test database: " + d.error().text());
    return *d;
}

pqxx::result DbTest::sql(std::string_view query, const db::Params& params) {
    return exec_with_params(*sql_conn_, query, params);
}

std::string DbTest::scalar(std::string_view query, const db::Params& params) {
    return first_value(sql(query, params), query);
}

// ---------------------------------------------------------------- ApiTest

ApiTest::ApiTest() = default;
// Defined here, after app.hpp is included, so that destroying app_ sees the complete type
// app::App.
ApiTest::~ApiTest() = default;

void ApiTest::SetUp() {
    const TestEnv& env = TestEnv::get();
    scratch_ = std::make_unique<ScratchDatabase>();
    sql_conn_ = std::make_unique<pqxx::connection>(scratch_->dsn());

    cfg_ = config::Config{};
    // Requests use port_, which is taken from the listening server, and not this value.
    cfg_.server.Port = "0";
    cfg_.Database = env.database_config(scratch_->name());
    cfg_.jwt.token.Secret = "test-secret";
    cfg_.jwt.token.ExpiresTTL = 60;
    cfg_.log.LogLevel = "error";
    cfg_.log.LogFormat = "json";
    cfg_.S3.AccessKeyID = env.s3_access_key;
    cfg_.S3.AccessKeySecret = env.s3_secret_key;
    cfg_.S3.Endpoint = env.s3_endpoint;
    cfg_.S3.BucketName = env.s3_bucket;
    cfg_.S3.HostURL = env.s3_endpoint + "/";
    // Runs after the defaults and before anything reads them, so a test class can override any
    // setting, the database and log settings included.
    ConfigureTest(cfg_);

    // FAIL() returns from SetUp at once, so the members set further down stay null; TearDown has
    // to cope with that.
    if (auto st = logger::Setup(cfg_.log.LogLevel, cfg_.log.LogFormat); !st) {
        FAIL() << "logger set-up: " << st.error().text();
    }
    const auto& d = cfg_.Database;
    auto opened = db::Database::open(d.DSN(), db::PoolOptionsFor(d));
    if (!opened) FAIL() << "cannot open the test database: " << opened.error().text();
    db_ = *opened;

    app_ = std::make_unique<app::App>(db_);
    if (auto st = app_->Initialize(cfg_); !st) FAIL() << "Initialize: " << st.error().text();
    web::Engine& engine = app_->engine();
    // Test routes are added after the application has set itself up and before the server starts
    // taking requests.
    AddTestRoutes(engine);

    web::ServerOptions opts;
    opts.address = "127.0.0.1";
    opts.io_threads = 2;
    opts.worker_threads = 4;
    auto server = testports::ListenOnTestPort(engine, opts);
    if (!server) FAIL() << "listen: " << server.error().text();
    server_ = std::move(*server);
    port_ = server_->port();
    server_->start();
}

void ApiTest::TearDown() {
    // Null when SetUp stopped early. The server goes first, with up to ten seconds to finish,
    // because its handlers use the application and the pool that are destroyed next.
    if (server_) {
        (void)server_->shutdown(std::chrono::seconds(10));
        server_.reset();
    }
    app_.reset();
    db_.reset();
    sql_conn_.reset();
    scratch_.reset();
}

std::string ApiTest::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

Reply ApiTest::request(std::string_view method, std::string_view path, std::string_view body,
                       const RequestHeaders& headers) {
    return perform(base_url() + std::string(path), method, body, headers, nullptr);
}

Reply ApiTest::get(std::string_view path, std::string_view token, const RequestHeaders& headers) {
    return request("GET", path, "", with_token(headers, token));
}

Reply ApiTest::del(std::string_view path, std::string_view token, const RequestHeaders& headers) {
    return request("DELETE", path, "", with_token(headers, token));
}

Reply ApiTest::post(std::string_view path, std::string_view body, std::string_view token,
                    const RequestHeaders& headers) {
    return request("POST", path, body, with_json(with_token(headers, token)));
}

Reply ApiTest::put(std::string_view path, std::string_view body, std::string_view token,
                   const RequestHeaders& headers) {
    return request("PUT", path, body, with_json(with_token(headers, token)));
}

Reply ApiTest::patch(std::string_view path, std::string_view body, std::string_view token,
                     const RequestHeaders& headers) {
    return request("PATCH", path, body, with_json(with_token(headers, token)));
}

Reply ApiTest::call(std::string_view method, std::string_view path, std::string_view body, std::string_view token) {
    // Adds a JSON Content-Type even for GET or DELETE; with an empty body perform still sends
    // none.
    return request(method, path, body, with_json(with_token({}, token)));
}

void ApiTest::expect_refusals(const std::vector<Refusal>& rows, std::string_view token) {
    for (const auto& row : rows) {
        // Names the row in failure messages. The checks below are EXPECT, so one bad row does not
        // hide the following ones.
        SCOPED_TRACE(row.method + " " + row.path + " " + row.body);
        const Reply r = call(row.method, row.path, row.body, token);
        EXPECT_EQ(r.status, row.status) << r.body;
        EXPECT_EQ(r.body, row.reply);
    }
}

// Checks that a record the caller may not see cannot be told from one that does not exist. Two 404
// replies with equal bodies pass, and 403 against 404 fails. The last check catches the case where
// both answer 200 alike.
void ApiTest::expect_answers_as_missing(std::string_view method, std::string_view theirs, std::string_view missing,
                                        std::string_view body, std::string_view token) {
    SCOPED_TRACE(std::string(method) + " " + std::string(theirs));
    const Reply leaked = call(method, theirs, body, token);
    const Reply none = call(method, missing, body, token);
    EXPECT_EQ(leaked.status, none.status);
    EXPECT_EQ(leaked.body, none.body);
    EXPECT_NE(leaked.status, 200);
}

Reply ApiTest::post_multipart(std::string_view path, const std::vector<Part>& parts, std::string_view token,
                              const RequestHeaders& headers) {
    // Skips with_json, since a JSON type would replace the multipart one that curl generates.
    return perform(base_url() + std::string(path), "POST", "", with_token(headers, token), &parts);
}

pqxx::result ApiTest::sql(std::string_view query, const db::Params& params) {
    return exec_with_params(*sql_conn_, query, params);
}

std::string ApiTest::scalar(std::string_view query, const db::Params& params) {
    return first_value(sql(query, params), query);
}

// The text lands after FROM unquoted, so a WHERE clause may follow the table name. If the query
// gives no row, stoll throws on the empty string.
std::int64_t ApiTest::count(const std::string& table) { return std::stoll(scalar("SELECT count(*) FROM " + table)); }

// Runs all functions in parallel, one thread each, and returns when the last is done. An exception
// escaping from one of them ends the process, as with any std::thread.
void AtOnce(const std::vector<std::function<void()>>& work) {
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    threads.reserve(work.size());
    for (const auto& w : work) {
        // w refers to the element of work, not to a loop copy, so it stays valid until the joins
        // below.
        threads.emplace_back([&go, &w] {
            while (!go) std::this_thread::yield();
            w();
        });
    }
    // Released only after every thread exists, so the early ones gain no head start and the calls
    // overlap as much as possible.
    go = true;
    for (auto& t : threads) t.join();
}

}  // namespace pos::apitest
