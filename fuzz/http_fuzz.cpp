// The HTTP request reader as clients meet it: our server over loopback with a
// small route table (one route with a 1 KiB body bound). Each input is written
// to a fresh connection, which is then half-closed; the server must answer with
// HTTP replies or close, never crash or hang, whatever the bytes.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "internal/web/context.hpp"
#include "internal/web/engine.hpp"
#include "internal/web/server.hpp"
#include "tests/test_ports.hpp"

namespace {

struct Served {
    pos::web::Engine engine;
    std::unique_ptr<pos::web::Server> server;
    std::uint16_t port = 0;

    Served() {
        auto echo = [](pos::web::Context& c) {
            std::string out = c.param("id") + "|" + c.query_or("q", "") + "|" + c.header("X-Test") + "|" +
                              std::to_string(c.body().size());
            c.set_status(200);
            c.set_body(out);
        };
        engine.GET("/items/:id", echo);
        engine.POST("/items", echo);
        engine.handle("POST", "/upload", [](pos::web::Context& c) {
            auto form = c.multipart();
            c.set_status(form ? 200 : 400);
        }, 1024);
        pos::web::ServerOptions opts;
        opts.address = "127.0.0.1";
        opts.read_timeout = std::chrono::seconds(2);
        opts.write_timeout = std::chrono::seconds(2);
        opts.idle_timeout = std::chrono::seconds(2);
        opts.io_threads = 1;
        opts.worker_threads = 1;
        auto listening = pos::testports::ListenOnTestPort(engine, opts);
        if (!listening) {
            std::fprintf(stderr, "cannot listen: %s\n", listening.error().text().c_str());
            std::abort();
        }
        server = std::move(*listening);
        port = server->port();
        server->start();
    }
};

Served& served() {
    static Served* s = new Served();   // lives for the whole run
    return *s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& s = served();
    int fd = -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(s.port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A machine short of sockets or ports (other work on it) is waited out, and a
    // connect cut short by libFuzzer's timer signal tried again; the server
    // refusing the connection is a failure.
    for (int attempt = 0;; ++attempt) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            break;
        }
        const int err = errno;
        if (fd >= 0) ::close(fd);
        const bool transient = err == EINTR || err == EMFILE || err == ENFILE || err == ENOBUFS || err == ENOMEM ||
                               err == EADDRNOTAVAIL || err == EADDRINUSE || err == EAGAIN;
        if (!transient || attempt >= 500) {
            std::fprintf(stderr, "cannot connect to the server: %s\n", std::strerror(err));
            std::abort();
        }
        ::usleep(10000);
    }

    std::size_t sent = 0;
    while (sent < size) {
        auto n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;   // the server closed early (a refused request): fine
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);

    std::string reply;
    char buf[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) std::abort();   // the server neither answered nor closed: a hang
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        auto n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        reply.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!reply.empty() && reply.rfind("HTTP/1.", 0) != 0) std::abort();
    return 0;
}
