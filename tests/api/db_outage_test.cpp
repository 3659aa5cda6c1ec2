// The server while its database goes away and comes back. The application
// reaches PostgreSQL through a TCP relay of the test's own: taking the relay
// down cuts every open connection and refuses new ones, exactly what clients
// see when the database stops; bringing it up again on the same port is the
// restart. (The test database server itself is shared by parallel tests, so
// it is not stopped here; tests/pg_restart_test.sh stops and starts a cluster
// of its own for real.)

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/api/auth_helpers.hpp"
#include "tests/api/seed.hpp"

namespace pos::apitest {
namespace {

// Relays 127.0.0.1:<port()> to the database server. down() closes the
// listener and every relayed connection; up() listens on the same port again.
class Relay {
public:
    Relay(std::string target_host, int target_port) : host_(std::move(target_host)), target_port_(target_port) {
        listen_on(0);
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
        for (auto& [a, b] : pairs_) {
            ::shutdown(a, SHUT_RDWR);
            ::shutdown(b, SHUT_RDWR);
            ::close(a);
            ::close(b);
        }
        pairs_.clear();
    }
    void up() {
        std::lock_guard lock(mu_);
        listen_locked(port_);
    }

private:
    void listen_on(int port) {
        std::lock_guard lock(mu_);
        listen_locked(port);
    }
    void listen_locked(int port) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 64) != 0) {
            throw std::runtime_error(std::string("relay cannot listen: ") + std::strerror(errno));
        }
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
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
            {
                std::lock_guard lock(mu_);
                if (listener_ >= 0) fds.push_back({listener_, POLLIN, 0});
                for (auto& [a, b] : pairs_) {
                    fds.push_back({a, POLLIN, 0});
                    fds.push_back({b, POLLIN, 0});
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
                    pairs_.emplace_back(client, server);
                    continue;
                }
                for (auto it = pairs_.begin(); it != pairs_.end(); ++it) {
                    if (it->first != p.fd && it->second != p.fd) continue;
                    const int other = it->first == p.fd ? it->second : it->first;
                    const ssize_t n = ::recv(p.fd, buf.data(), buf.size(), 0);
                    if (n <= 0 || ::send(other, buf.data(), static_cast<size_t>(n), MSG_NOSIGNAL) != n) {
                        ::close(it->first);
                        ::close(it->second);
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
    std::mutex mu_;
    std::vector<std::pair<int, int>> pairs_;
    std::atomic<bool> stop_{false};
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

}  // namespace
}  // namespace pos::apitest
