// A stand-alone server for load tests: the global middleware chain and the
// health route exactly as the application installs them, no database.
//   health_server [port] [io_threads] [worker_threads]

#include <pthread.h>

#include <csignal>
#include <cstdlib>
#include <iostream>

#include "internal/handler/health_handler.hpp"
#include "internal/logger/logger.hpp"
#include "internal/middleware/middleware.hpp"
#include "internal/web/server.hpp"

using namespace pos;

int main(int argc, char** argv) {
    // LOG_LEVEL=error leaves out the health handler's per-request line.
    const char* level = std::getenv("LOG_LEVEL");
    if (auto st = logger::Setup(level ? level : "info", "json"); !st) logger::Fatal(st.error().text());

    web::Engine engine;
    engine.use(middleware::JsonAPI);
    engine.use(middleware::CORS);
    engine.use(middleware::CorrelationID);
    engine.use(middleware::Recover);
    engine.use(middleware::HTTPStatLogger);
    engine.use(middleware::PopulateContext);
    auto health = std::make_shared<handler::HealthHandler>();
    engine.GET("/health", [health](web::Context& c) { health->HealthCheck(c); });

    web::ServerOptions opts;
    opts.address = "127.0.0.1";
    opts.port = static_cast<std::uint16_t>(argc > 1 ? std::atoi(argv[1]) : 8089);
    if (argc > 2) opts.io_threads = static_cast<unsigned>(std::atoi(argv[2]));
    if (argc > 3) opts.worker_threads = static_cast<unsigned>(std::atoi(argv[3]));

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    web::Server server(engine, opts);
    if (auto st = server.listen(); !st) logger::Fatal("Failed to start server: " + st.error().text());
    server.start();
    std::cerr << "listening on " << server.port() << std::endl;

    int sig = 0;
    sigwait(&signals, &sig);
    auto st = server.shutdown(std::chrono::seconds(30));
    return st ? 0 : 1;
}
