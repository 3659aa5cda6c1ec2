// The HTTP server over loopback: keep-alive, body bounds, malformed requests,
// stray exceptions, listening errors, time-outs and graceful shutdown.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "internal/util/fiber.hpp"
#include "internal/web/server.hpp"
#include "tests/test_ports.hpp"

namespace pos::web {
namespace {

using namespace std::chrono_literals;

// A blocking client that speaks raw bytes, so the tests can send broken requests and compare
// replies exactly. Bytes read past one reply stay in buf_ for the next call of reply(), which is
// what makes pipelined replies readable one by one.
class Client {
public:
    explicit Client(std::uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // A read gives up after 5 s, so a server that never answers fails the test instead of
        // hanging it.
        timeval tv{5, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The outcome is kept rather than checked, since some tests expect the connection to be
        // refused.
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Client() { ::close(fd_); }

    bool connected() const { return connected_; }
    void send(std::string_view s) { (void)!::write(fd_, s.data(), s.size()); }

    // One whole reply (head and Content-Length bytes), or what came before the
    // connection ended.
    std::string reply() {
        for (;;) {
            const auto end = buf_.find("\r\n\r\n");
            if (end != std::string::npos) {
                std::size_t len = 0;
                const auto cl = buf_.find("Content-Length: ");
                // 16 is the length of "Content-Length: ". The position must lie before the blank
                // line, otherwise it belongs to a body or a later pipelined reply; without the
                // header the length stays 0.
                if (cl != std::string::npos && cl < end) len = std::stoul(buf_.substr(cl + 16));
                if (buf_.size() >= end + 4 + len) {
                    std::string r = buf_.substr(0, end + 4 + len);
                    buf_.erase(0, end + 4 + len);
                    return r;
                }
            }
            if (!fill()) {
                std::string r = std::move(buf_);
                buf_.clear();
                return r;
            }
        }
    }

    // True when the server closed the connection (nothing more to read); a
    // connection still open when the receive time-out passes is not closed.
    bool closed() { return buf_.empty() && !fill() && !timed_out_; }

private:
    bool fill() {
        char tmp[4096];
        const auto n = ::read(fd_, tmp, sizeof tmp);
        // Tells a quiet connection from a closed one: the time-out gives -1 with one of these
        // codes, an orderly close gives 0. It is set anew on each call, and closed() reads it
        // after calling fill().
        timed_out_ = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        if (n <= 0) return false;
        buf_.append(tmp, static_cast<std::size_t>(n));
        return true;
    }

    int fd_ = -1;
    bool connected_ = false;
    bool timed_out_ = false;
    std::string buf_;
};

// Lines in extra must bring their own line ends; the last one added here is the blank line that
// ends the head.
std::string get(std::string_view path, std::string_view extra = "") {
    return "GET " + std::string(path) + " HTTP/1.1\r\nHost: x\r\n" + std::string(extra) + "\r\n";
}

class WebServerTest : public ::testing::Test {
protected:
    // Listening and starting are separate steps. If listening fails, server stays empty, which
    // TearDown checks for.
    void SetUp() override {
        engine.GET("/hello", [](Context& c) {
            util::Json j = util::Json::object();
            j["hello"] = c.query_or("name", "world");
            c.write_json(200, j);
        });
        engine.handle("POST", "/small", [](Context& c) {
            c.set_status(200);
            c.set_body(std::to_string(c.body().size()));
        }, 1000);
        engine.GET("/throw", [](Context&) { throw std::runtime_error("boom"); });
        engine.GET("/slow", [this](Context& c) {
            // A promise can be set once, so a test may call /slow only once.
            slow_started.set_value();
            std::this_thread::sleep_for(slow_time);
            c.set_status(200);
            c.set_body("done");
        });
        engine.GET("/block", [this](Context& c) {
            // Counted before the wait, so the test can tell when the handlers have arrived.
            ++blocked;
            // Blocking work is handed to the pool; the fiber waits for it.
            util::RunBlocking([&] { release.wait(); });
            c.set_status(200);
            c.set_body("released");
        });
        ServerOptions opts;
        opts.address = "127.0.0.1";
        // More than the 40 requests that one test keeps waiting at the same time.
        opts.worker_threads = 48;
        opts.read_timeout = 1s;
        opts.idle_timeout = 1s;
        auto listening = testports::ListenOnTestPort(engine, opts);
        ASSERT_TRUE(listening.has_value()) << listening.error().text();
        server = std::move(*listening);
        server->start();
    }
    void TearDown() override {
        if (server) {
            // Also runs after tests that have shut the server down themselves, so a repeated
            // shutdown must succeed.
            EXPECT_TRUE(server->shutdown(5s).has_value());
        }
    }

    // Members are destroyed in reverse order: server goes first, while the engine, promises and
    // counter that its handlers use still exist.
    Engine engine;
    std::promise<void> slow_started;
    std::chrono::milliseconds slow_time{300};
    std::promise<void> release_all;
    std::shared_future<void> release = release_all.get_future().share();
    std::atomic<int> blocked{0};
    std::unique_ptr<Server> server;
};

TEST_F(WebServerTest, KeepsConnectionsAliveAndSpeaksHttp10) {
    Client c(server->port());
    ASSERT_TRUE(c.connected());
    c.send(get("/hello?name=a+b") + get("/nowhere"));  // pipelined
    EXPECT_EQ(c.reply(),
              "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 15\r\n\r\n"
              "{\"hello\":\"a b\"}");
    EXPECT_EQ(c.reply(),
              "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 18\r\n\r\n404 page not found");
    c.send(get("/hello", "Connection: close\r\n"));
    EXPECT_NE(c.reply().find("Connection: close\r\n"), std::string::npos);
    EXPECT_TRUE(c.closed());

    Client old(server->port());
    old.send("GET /hello HTTP/1.0\r\n\r\n");
    EXPECT_EQ(old.reply().substr(0, 17), "HTTP/1.0 200 OK\r\n");
    EXPECT_TRUE(old.closed());

    Client head(server->port());
    // A HEAD reply names a length of 18 but has no body. reply() would keep waiting for those
    // bytes, so the request asks for a close and reply() returns what came before it.
    head.send("HEAD /nowhere HTTP/1.1\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(head.reply(),
              "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: 18\r\n\r\n");
}

TEST_F(WebServerTest, RefusesOversizedAndMalformedRequests) {
    const std::string too_large =
        "HTTP/1.1 413 Request Entity Too Large\r\nContent-Type: application/json\r\nConnection: close\r\n"
        "Content-Length: 34\r\n\r\n{\"error\":\"request body too large\"}";
    const std::string bad =
        "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain; charset=utf-8\r\nConnection: close\r\n"
        "Content-Length: 15\r\n\r\n400 Bad Request";
    struct Case {
        std::string request, reply;
        bool closes;
    };
    // The bound is inclusive: 1000 bytes pass and 1001 do not. The chunk size 3e9 is hexadecimal
    // for 1001. After a refusal the server closes, so unread body bytes cannot be taken for the
    // next request.
    const std::vector<Case> cases = {
        {"POST /small HTTP/1.1\r\nContent-Length: 1000\r\n\r\n" + std::string(1000, 'x'),
         "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n1000", false},
        // declared too large: answered before any of the body is read
        {"POST /small HTTP/1.1\r\nContent-Length: 1001\r\n\r\n", too_large, true},
        // chunked: refused while reading
        {"POST /small HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3e9\r\n" + std::string(1001, 'x') + "\r\n0\r\n\r\n",
         too_large, true},
        // other routes have the default bound
        {"POST /nowhere HTTP/1.1\r\nContent-Length: 5000\r\n\r\n" + std::string(5000, 'x'),
         "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 18\r\n\r\n404 page not found", false},
        {"NOT HTTP AT ALL\r\n\r\n", bad, true},
        {"GET /a%zz HTTP/1.1\r\n\r\n", bad, true},
        {"GET /hello HTTP/1.1\r\nBad Header\r\n\r\n", bad, true},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.request.substr(0, 60));
        Client c(server->port());
        c.send(tc.request);
        EXPECT_EQ(c.reply(), tc.reply);
        if (tc.closes) {
            EXPECT_TRUE(c.closed());
        }
    }
}

TEST_F(WebServerTest, AnswersExpectContinueOnlyForBodiesItWillRead) {
    Client c(server->port());
    c.send("POST /small HTTP/1.1\r\nContent-Length: 3\r\nExpect: 100-continue\r\n\r\n");
    // The interim reply has no Content-Length, so reply() ends it at the blank line and leaves the
    // final reply for later.
    EXPECT_EQ(c.reply(), "HTTP/1.1 100 Continue\r\n\r\n");
    c.send("abc");
    EXPECT_EQ(c.reply(), "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n3");

    // 5000 is over the bound of 1000, so the refusal comes in place of the interim reply and the
    // client need not send the body.
    Client big(server->port());
    big.send("POST /small HTTP/1.1\r\nContent-Length: 5000\r\nExpect: 100-continue\r\n\r\n");
    EXPECT_EQ(big.reply().substr(0, 38), "HTTP/1.1 413 Request Entity Too Large\r");
}

TEST_F(WebServerTest, StrayExceptionGives500AndServingGoesOn) {
    Client c(server->port());
    // The second request goes out on the same connection, so its answer shows that the exception
    // cost neither the connection nor the server.
    c.send(get("/throw") + get("/hello"));
    EXPECT_EQ(c.reply(), "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(c.reply().substr(0, 17), "HTTP/1.1 200 OK\r\n");
}

TEST_F(WebServerTest, ClosesConnectionsThatSendNothing) {
    // One sends nothing and one half a head. Both are opened before the first wait, so their 1 s
    // limits run side by side.
    Client silent(server->port());
    Client partial(server->port());
    partial.send("GET /hello HTTP/1.1\r\n");
    EXPECT_TRUE(silent.closed());
    EXPECT_TRUE(partial.closed());
}

TEST_F(WebServerTest, KeepAliveConnectionsCloseAfterTheIdleTimeOut) {
    Client c(server->port());
    // Each pause is shorter than the idle time-out, together they are longer
    // than it and than the read time-out before the first request.
    for (int i = 0; i < 3; ++i) {
        c.send(get("/hello"));
        EXPECT_EQ(c.reply().substr(0, 17), "HTTP/1.1 200 OK\r\n");
        std::this_thread::sleep_for(600ms);
    }
    EXPECT_TRUE(c.closed());

    // An idle time-out shorter than the read time-out before the first
    // request: the connection closes well before the latter.
    ServerOptions opts;
    opts.address = "127.0.0.1";
    opts.read_timeout = 30s;
    opts.idle_timeout = 1s;
    auto listening = testports::ListenOnTestPort(engine, opts);
    ASSERT_TRUE(listening.has_value()) << listening.error().text();
    Server& quick = **listening;
    quick.start();
    Client q(quick.port());
    q.send(get("/hello"));
    EXPECT_EQ(q.reply().substr(0, 17), "HTTP/1.1 200 OK\r\n");
    EXPECT_TRUE(q.closed());  // within the client's 5 s
    EXPECT_TRUE(quick.shutdown(5s).has_value());
}

TEST_F(WebServerTest, BlockedChainsDoNotHoldUpOthers) {
    constexpr int kBlocked = 40;  // more than there are I/O threads
    // Held by pointer because a Client closes its descriptor when destroyed; a copy made as the
    // vector grows would lead to an early close.
    std::vector<std::unique_ptr<Client>> waiting;
    for (int i = 0; i < kBlocked; ++i) {
        waiting.push_back(std::make_unique<Client>(server->port()));
        waiting.back()->send(get("/block"));
    }
    // Polls for up to about 5 s until all 40 handlers are waiting. The check after it does not end
    // the test, so the handlers are still released below.
    for (int i = 0; i < 5000 && blocked.load() < kBlocked; ++i) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(blocked.load(), kBlocked);

    Client quick(server->port());
    quick.send(get("/hello"));
    EXPECT_EQ(quick.reply().substr(0, 17), "HTTP/1.1 200 OK\r\n");

    // One call lets all the waiting handlers go on. It must come before TearDown, whose shutdown
    // would otherwise wait for them until its deadline.
    release_all.set_value();
    for (auto& c : waiting) EXPECT_NE(c->reply().find("released"), std::string::npos);
}

TEST_F(WebServerTest, ListenReportsATakenPort) {
    ServerOptions opts;
    opts.address = "127.0.0.1";
    opts.port = server->port();
    Server other(engine, opts);
    auto st = other.listen();
    ASSERT_FALSE(st.has_value());
    EXPECT_EQ(st.error().text(), "listen tcp 127.0.0.1:" + std::to_string(opts.port) + ": bind: address already in use");
}

TEST_F(WebServerTest, ShutdownFinishesRequestsInFlightAndClosesIdleOnes) {
    Client idle(server->port());
    idle.send(get("/hello"));
    ASSERT_EQ(idle.reply().substr(0, 17), "HTTP/1.1 200 OK\r\n");

    Client busy(server->port());
    busy.send(get("/slow"));
    // Makes sure the handler is running before shutdown begins; otherwise the request might not
    // yet be in flight.
    slow_started.get_future().wait();
    // shutdown blocks until the busy request is done, so it runs on another thread while the
    // clients are watched here.
    auto done = std::async(std::launch::async, [&] { return server->shutdown(5s); });

    EXPECT_TRUE(idle.closed());
    // The client did not ask for the close; the server adds it because it is shutting down.
    EXPECT_EQ(busy.reply(), "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 4\r\n\r\ndone");
    EXPECT_TRUE(busy.closed());
    EXPECT_TRUE(done.get().has_value());
    EXPECT_FALSE(Client(server->port()).connected());
}

TEST_F(WebServerTest, ShutdownWithNothingOpenStopsListening) {
    // The listener is closed by the time shutdown returns, even when no
    // connection kept the I/O threads busy until its close had run.
    for (int round = 0; round < 20; ++round) {
        // The first round stops the server from SetUp, later ones the server made in the round
        // before. The last one made is left for TearDown.
        ASSERT_TRUE(server->shutdown(5s).has_value());
        EXPECT_FALSE(Client(server->port()).connected()) << "round " << round;
        auto listening = testports::ListenOnTestPort(engine, ServerOptions{.address = "127.0.0.1"});
        ASSERT_TRUE(listening.has_value()) << listening.error().text();
        server = std::move(*listening);
        server->start();
    }
}

TEST_F(WebServerTest, ShutdownGivesUpAtTheDeadline) {
    // Set before the request is sent, since the handler reads it on another thread. 600 ms far
    // outlasts the 50 ms deadline.
    slow_time = 600ms;
    Client busy(server->port());
    busy.send(get("/slow"));
    slow_started.get_future().wait();
    auto st = server->shutdown(50ms);
    ASSERT_FALSE(st.has_value());
    EXPECT_EQ(st.error().text(), "context deadline exceeded");
    // Giving up does not cut the request off: the client still gets its reply.
    EXPECT_EQ(busy.reply().substr(0, 17), "HTTP/1.1 200 OK\r\n");  // TearDown waits for it
}

}  // namespace
}  // namespace pos::web
