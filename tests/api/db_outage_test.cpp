// The server while its database goes away and comes back, or stops answering.
// The application reaches PostgreSQL through a TCP relay of the test's own:
// taking the relay down cuts every open connection and refuses new ones,
// exactly what clients see when the database stops; bringing it up again on
// the same port is the restart. Freezing it keeps every socket open and moves
// no byte, as a stalled server or a partition does. (The test database server
// itself is shared by parallel tests, so it is not stopped here;
// tests/pg_restart_test.sh stops, stalls and starts a cluster of its own for
// real.)

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "internal/db/tx_manager.hpp"
#include "tests/api/auth_helpers.hpp"
#include "tests/api/fixture.hpp"
#include "tests/api/seed.hpp"
#include "tests/test_ports.hpp"

namespace pos::apitest {
namespace {

// Relays 127.0.0.1:<port()> to the database server. down() closes the
// listener and every relayed connection; up() listens on the same port again.
// freeze() stops moving bytes and accepting (the kernel still completes new
// connections) until thaw(). cut_on_next_write() makes each connection open at
// that moment close, both ways, when the client next writes to it, as a link
// does that went away unseen while it was idle.
class Relay {
public:
    Relay(std::string target_host, int target_port) : host_(std::move(target_host)), target_port_(target_port) {
        // A port of the test range, below the ephemeral ones; one that another
        // listener holds is given up for another.
        for (int i = 0;; ++i) {
            std::lock_guard lock(mu_);
            const int err = try_listen_locked(testports::RandomPort());
            if (err == 0) return;
            if (err != EADDRINUSE || i >= testports::kTries) {
                throw std::runtime_error(std::string("relay cannot listen: ") + std::strerror(err));
            }
        }
    }
    ~Relay() {
        down();
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    int port() const { return port_; }

    void start() { thread_ = std::thread([this] { loop(); }); }

    void down() {
        std::lock_guard lock(mu_);
        if (listener_ >= 0) ::close(listener_);
        listener_ = -1;
        for (auto& p : pairs_) {
            ::shutdown(p.client, SHUT_RDWR);
            ::shutdown(p.server, SHUT_RDWR);
            ::close(p.client);
            ::close(p.server);
        }
        pairs_.clear();
    }
    void up() {
        std::lock_guard lock(mu_);
        listen_locked(port_);
    }
    void freeze() { frozen_ = true; }
    void thaw() { frozen_ = false; }
    void cut_on_next_write() {
        std::lock_guard lock(mu_);
        for (auto& p : pairs_) p.cut = true;
    }

private:
    void listen_locked(int port) {
        if (const int err = try_listen_locked(port); err != 0) {
            throw std::runtime_error(std::string("relay cannot listen: ") + std::strerror(err));
        }
    }
    // Listens on the port; 0 or the errno of the failure (the socket is closed then).
    int try_listen_locked(int port) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 64) != 0) {
            const int err = errno;
            ::close(listener_);
            listener_ = -1;
            return err;
        }
        port_ = port;
        return 0;
    }

    int connect_target() const {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(target_port_));
        ::inet_pton(AF_INET, host_.c_str(), &addr.sin_addr);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    void loop() {
        std::vector<char> buf(64 * 1024);
        while (!stop_) {
            std::vector<pollfd> fds;
            if (!frozen_) {
                std::lock_guard lock(mu_);
                if (listener_ >= 0) fds.push_back({listener_, POLLIN, 0});
                for (auto& p : pairs_) {
                    fds.push_back({p.client, POLLIN, 0});
                    fds.push_back({p.server, POLLIN, 0});
                }
            }
            if (fds.empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
            std::lock_guard lock(mu_);
            for (const auto& p : fds) {
                if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
                if (p.fd == listener_) {
                    int client = ::accept(listener_, nullptr, nullptr);
                    if (client < 0) continue;
                    int server = connect_target();
                    if (server < 0) {
                        ::close(client);
                        continue;
                    }
                    pairs_.push_back({client, server});
                    continue;
                }
                for (auto it = pairs_.begin(); it != pairs_.end(); ++it) {
                    if (it->client != p.fd && it->server != p.fd) continue;
                    const int other = it->client == p.fd ? it->server : it->client;
                    const ssize_t n = ::recv(p.fd, buf.data(), buf.size(), 0);
                    const bool cut = it->cut && p.fd == it->client;
                    if (cut || n <= 0 || ::send(other, buf.data(), static_cast<size_t>(n), MSG_NOSIGNAL) != n) {
                        ::close(it->client);
                        ::close(it->server);
                        pairs_.erase(it);
                    }
                    break;
                }
            }
        }
    }

    std::string host_;
    int target_port_;
    int port_ = 0;
    int listener_ = -1;
    struct Pair {
        int client;
        int server;
        bool cut = false;
    };
    std::mutex mu_;
    std::vector<Pair> pairs_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> frozen_{false};
    std::thread thread_;
};

constexpr const char* kInternalError = R"({"success":false,"data":null,"errors":[{"code":"900","entity":"","cause":""}]})";

class DbOutage : public AuthApiTest {
protected:
    void ConfigureTest(config::Config& cfg) override {
        relay_ = std::make_unique<Relay>(cfg.Database.Host, std::stoi(cfg.Database.Port));
        relay_->start();
        cfg.Database.Host = "127.0.0.1";
        cfg.Database.Port = std::to_string(relay_->port());
    }
    std::unique_ptr<Relay> relay_;
};

TEST_F(DbOutage, AnswersInternalErrorsWhileDownAndServesAgainAfterTheRestart) {
    auto t = make_tenant();
    const auto product = seed(seed::Product{.organization_id = t.organization_id});
    seed(seed::Inventory{.outlet_id = t.outlet_id, .product_id = product, .quantity = 100});
    const std::string read = "/api/v1/users/" + util::to_string(t.admin.id);
    const std::string adjust = "/api/v1/inventory/adjust";
    const std::string adjust_body = R"({"outlet_id":")" + util::to_string(t.outlet_id) + R"(","product_id":")" +
                                    util::to_string(product) + R"(","delta":1,"reason":"count"})";
    ASSERT_EQ(get(read, t.admin.token).status, 200);

    // Load from a few clients across the outage: every reply is a success or
    // a clear server error, never a 401 and never a hang.
    std::atomic<bool> stop{false};
    std::atomic<int> adjusted{0}, attempted{0}, unauthorized{0}, other{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 4; ++i) {
        clients.emplace_back([&] {
            while (!stop) {
                ++attempted;
                auto r = post(adjust, adjust_body, t.admin.token);
                if (r.status == 200) {
                    ++adjusted;
                } else if (r.status == 401) {
                    ++unauthorized;
                } else if (r.status < 500) {
                    ++other;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    relay_->down();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = 0; i < 3; ++i) {
        const auto started = std::chrono::steady_clock::now();
        auto r = get(read, t.admin.token);
        EXPECT_EQ(r.status, 500) << r.body;
        EXPECT_EQ(r.body, kInternalError);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
    }

    relay_->up();
    // The connections that broke while the database was away are replaced
    // before use: the first request after the restart is served.
    auto first = get(read, t.admin.token);
    EXPECT_EQ(first.status, 200) << first.body;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop = true;
    for (auto& c : clients) c.join();

    EXPECT_EQ(unauthorized.load(), 0);
    EXPECT_EQ(other.load(), 0);
    EXPECT_GT(adjusted.load(), 0);
    // Every adjustment answered 200 is stored; one whose reply was lost with
    // its connection may be stored too.
    const int stored = std::stoi(scalar("SELECT quantity FROM inventory WHERE product_id = $1", db::Params().add(product)));
    EXPECT_GE(stored, 100 + adjusted.load());
    EXPECT_LE(stored, 100 + attempted.load());
    EXPECT_EQ(get(read, t.admin.token).status, 200);
}

TEST_F(DbOutage, BadTokensStillAnswer401WhileTheDatabaseIsDown) {
    auto t = make_tenant();
    relay_->down();
    auto r = get("/api/v1/users", "not-a-token");
    EXPECT_EQ(r.status, 401) << r.body;
}

// A database that stops answering, with a deadline of one second.
class DbStall : public DbOutage {
protected:
    void ConfigureTest(config::Config& cfg) override {
        DbOutage::ConfigureTest(cfg);
        cfg.Database.StatementTimeoutInSecond = 1;
    }
};

TEST_F(DbStall, RequestsFailPastTheDeadlineAndServeAgainOnceItAnswers) {
    auto t = make_tenant();
    const auto product = seed(seed::Product{.organization_id = t.organization_id});
    seed(seed::Inventory{.outlet_id = t.outlet_id, .product_id = product, .quantity = 100});
    const auto method = seed(seed::PaymentMethod{.organization_id = t.organization_id});
    const std::string read = "/api/v1/users/" + util::to_string(t.admin.id);
    auto created = post("/api/v1/orders",
                        R"({"outlet_id":")" + util::to_string(t.outlet_id) +
                            R"(","order_type":"dine_in","order_items":[{"product_id":")" + util::to_string(product) +
                            R"(","quantity":1}]})",
                        t.admin.token);
    ASSERT_EQ(created.status, 200) << created.body;
    const std::string order = nlohmann::json::parse(created.body)["data"]["id"].get<std::string>();
    const std::string pay = R"({"order_id":")" + order + R"(","payment_method_id":")" + util::to_string(method) +
                            R"(","amount":10})";
    ASSERT_EQ(get(read, t.admin.token).status, 200);

    // Requests at once, whose statements queue on the I/O threads' pipelined
    // connections: each answers the internal-error reply soon after the
    // deadline, none hangs.
    relay_->freeze();
    std::vector<std::thread> clients;
    std::vector<Reply> reads(4);
    std::vector<std::chrono::steady_clock::duration> took(5);
    Reply paid;
    for (int i = 0; i < 5; ++i) {
        clients.emplace_back([&, i] {
            const auto started = std::chrono::steady_clock::now();
            if (i < 4) reads[i] = get(read, t.admin.token);
            else paid = post("/api/v1/payments", pay, t.admin.token);
            took[i] = std::chrono::steady_clock::now() - started;
        });
    }
    for (auto& c : clients) c.join();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(reads[i].status, 500) << reads[i].body;
        EXPECT_EQ(reads[i].body, kInternalError);
    }
    EXPECT_EQ(paid.status, 500) << paid.body;
    EXPECT_EQ(paid.body, kInternalError);
    for (const auto& d : took) EXPECT_LT(d, std::chrono::seconds(4));

    // Answering again: the connections given up are replaced, the order is
    // paid exactly once.
    relay_->thaw();
    auto again = get(read, t.admin.token);
    EXPECT_EQ(again.status, 200) << again.body;
    auto second = post("/api/v1/payments", pay, t.admin.token);
    EXPECT_EQ(second.status, 200) << second.body;
    EXPECT_EQ(scalar("SELECT count(*) FROM payments WHERE order_id = $1", db::Params().add(order)), "1");
    EXPECT_EQ(scalar("SELECT payment_status FROM orders WHERE id = $1", db::Params().add(order)), "completed");
}

// The database layer alone through the relay (no fibers: every statement takes
// a pooled connection).
class DbLink : public apitest::DbTest {
protected:
    void SetUp() override {
        apitest::DbTest::SetUp();
        auto cfg = apitest::TestEnv::get().database_config(database_name());
        relay_ = std::make_unique<Relay>(cfg.Host, std::stoi(cfg.Port));
        relay_->start();
        cfg.Host = "127.0.0.1";
        cfg.Port = std::to_string(relay_->port());
        dsn_ = cfg.DSN();
        sql("CREATE TABLE items (name text)");
    }
    void TearDown() override {
        relay_.reset();
        apitest::DbTest::TearDown();
    }
    std::shared_ptr<db::Database> open_relayed(db::PoolOptions options) {
        auto d = db::Database::open(dsn_, options);
        if (!d) throw std::runtime_error("cannot open through the relay: " + d.error().text());
        return *d;
    }
    static Status insert(db::Database& d, const appcontext::Context& ctx, const std::string& name) {
        return d.run<void>(ctx, [&](db::Session& s) -> Status {
            s.exec("INSERT INTO items VALUES ($1)", db::Params().add(name));
            return ok();
        });
    }
    std::unique_ptr<Relay> relay_;
    std::string dsn_;
};

TEST_F(DbLink, UnitOfWorkWhoseBeginMeetsABrokenLinkBeginsAgainAndAStatementIsNotResent) {
    // One idle connection at a time, so each lease below takes the cut one.
    auto d = open_relayed(db::PoolOptions{1, 4, 0});
    db::TxManager tm(d);

    relay_->cut_on_next_write();   // the idle connection left by open()'s ping
    Status unit = tm.WithTransaction(appcontext::Context{}, [&](const appcontext::Context& tx) {
        return insert(*d, tx, "in a unit of work");
    });
    EXPECT_TRUE(unit.has_value()) << unit.error().text();

    // An autocommit statement may have run when its link breaks: it fails.
    relay_->cut_on_next_write();
    Status single = insert(*d, appcontext::Context{}, "alone");
    EXPECT_FALSE(single.has_value());
    EXPECT_TRUE(insert(*d, appcontext::Context{}, "after").has_value());
    EXPECT_EQ(scalar("SELECT string_agg(name, ',' ORDER BY name) FROM items"), "after,in a unit of work");
}

TEST_F(DbLink, NoCallWaitsPastItsDeadlineAndServiceReturns) {
    db::PoolOptions options{2, 2, 0};
    options.statement_timeout = std::chrono::milliseconds(300);
    options.long_statement_timeout = std::chrono::milliseconds(900);
    auto d = open_relayed(options);
    db::TxManager tm(d);
    const db::Statement kLong{"db_link_long", "SELECT count(*) AS n FROM items", db::kLongRunning};
    auto long_read = [&] {
        return d->run<std::int64_t>(appcontext::Context{}, [&](db::Session& s) -> Result<std::int64_t> {
            return db::get_int(s.exec(kLong)[0], "n");
        });
    };
    ASSERT_TRUE(insert(*d, appcontext::Context{}, "before").has_value());
    relay_->freeze();

    struct Call {
        const char* label;
        std::function<bool()> run;   // true when it succeeded
        std::chrono::milliseconds deadline;
    };
    const Call calls[] = {
        {"autocommit statement", [&] { return insert(*d, appcontext::Context{}, "frozen").has_value(); },
         options.statement_timeout},
        {"unit of work",
         [&] {
             return tm.WithTransaction(appcontext::Context{}, [&](const appcontext::Context& tx) {
                        return insert(*d, tx, "frozen tx");
                    }).has_value();
         },
         options.statement_timeout},
        {"long-running statement", [&] { return long_read().has_value(); }, options.long_statement_timeout},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.label);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(c.run());
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_GE(took, c.deadline);
        EXPECT_LT(took, c.deadline + std::chrono::seconds(2));
    }

    relay_->thaw();
    EXPECT_TRUE(insert(*d, appcontext::Context{}, "after").has_value());
    auto n = long_read();
    ASSERT_TRUE(n.has_value()) << n.error().text();
    // What the frozen calls sent may have run, but nothing of theirs committed
    // except possibly the autocommit insert.
    const std::string names = scalar("SELECT string_agg(name, ',' ORDER BY name) FROM items");
    EXPECT_TRUE(names == "after,before" || names == "after,before,frozen") << names;
    EXPECT_LE(d->counts().open, 2);
}

}  // namespace
}  // namespace pos::apitest
