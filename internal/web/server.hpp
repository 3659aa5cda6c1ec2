#pragma once
// The HTTP server over Boost.Beast: asynchronous accept/read/write on one I/O
// thread per core, each request's handler chain in a fiber on its connection's
// thread, keep-alive, read and write time-outs, an idle time-out and graceful
// shutdown.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "internal/util/error.hpp"
#include "internal/web/engine.hpp"

namespace pos::web {

struct ServerOptions {
    std::string address = "0.0.0.0";
    std::uint16_t port = 8080;            // 0 picks a free port
    std::chrono::seconds read_timeout{15};
    std::chrono::seconds write_timeout{15};
    std::chrono::seconds idle_timeout{60};
    unsigned io_threads = 0;               // 0: one per usable core
    unsigned worker_threads = 0;           // unused: blocking work goes to util::RunBlocking's pool
};

class Server {
public:
    Server(const Engine& engine, ServerOptions options);
    ~Server();

    // Binds and listens; fails when the address is taken or invalid.
    Status listen();
    std::uint16_t port() const;   // the bound port (after listen)
    // Starts serving on background threads (after listen).
    void start();
    // Stops accepting, closes idle connections, waits for requests in flight
    // until the deadline; fails with "context deadline exceeded" when it passes.
    Status shutdown(std::chrono::steady_clock::duration deadline);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace pos::web
