// Serving and graceful shutdown of the application.

#include <pthread.h>

#include <csignal>
#include <cstdlib>

#include "internal/app/app.hpp"
#include "internal/logger/logger.hpp"
#include "internal/router/router.hpp"
#include "internal/util/shapes.hpp"
#include "internal/web/server.hpp"

namespace pos::app {

namespace {

constexpr auto kShutdownDeadline = std::chrono::seconds(30);

// An empty port gives 0, the number bind takes as a request for a free port chosen by the system.
// Other text must parse to 0..65535, so "8080" passes and "70000" is refused.
Result<std::uint16_t> parse_port(const std::string& port) {
    auto n = util::parse_int(port);
    if (port.empty()) return static_cast<std::uint16_t>(0);
    if (!n || *n < 0 || *n > 65535) return fail(Error("listen tcp: address tcp/" + port + ": unknown port"));
    return static_cast<std::uint16_t>(*n);
}

}  // namespace

Status App::Start(const std::string& port) {
    web::Engine& eng = engine();

    web::ServerOptions opts;
    opts.address = "0.0.0.0";
    opts.read_timeout = std::chrono::seconds(15);
    opts.write_timeout = std::chrono::seconds(15);
    opts.idle_timeout = std::chrono::seconds(60);
    auto p = parse_port(port);

    // From here on SIGINT and SIGTERM are delivered to the wait below instead of
    // ending the process; every thread started later inherits the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // sigwait needs both signals blocked in the calling thread. Left unblocked, their default
    // action would end the process before the shutdown below could run.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    logger::Println("Server starting on port " + port);
    // A bad port is reported only here, after the start line is logged. Reading *p next relies on
    // Fatal not returning, because p holds no value on this path.
    if (!p) logger::Fatal("Failed to start server: " + p.error().text());
    opts.port = *p;
    web::Server server(eng, opts);
    if (auto st = server.listen(); !st) logger::Fatal("Failed to start server: " + st.error().text());
    server.start();

    int sig = 0;
    // sigwait returns 0 once it has taken SIGINT or SIGTERM and an error number otherwise, hence
    // the retry. Both signals lead to the same shutdown.
    while (sigwait(&signals, &sig) != 0) {
    }

    logger::Println("Shutting down server...");
    auto st = server.shutdown(kShutdownDeadline);
    if (!st) {
        logger::Println("Server forced to shutdown: " + st.error().text());
        logger::Flush();
        return st;
    }
    logger::Println("Server exited gracefully");
    logger::Flush();
    return ok();
}

}  // namespace pos::app
