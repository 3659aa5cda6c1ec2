#pragma once
// The application record: builds every object once and runs the server.

#include <memory>
#include <string>

#include "config/config.hpp"
#include "internal/db/database.hpp"
#include "internal/util/error.hpp"
#include "internal/web/engine.hpp"

namespace pos::router {
class Router;
}

namespace pos::app {

struct Components;  // everything the wiring builds (app.cpp)

class App {
public:
    explicit App(std::shared_ptr<db::Database> db);
    ~App();

    // Builds every repository, processor, service, validator, the
    // authentication middleware and the router, in the wiring order.
    Status Initialize(const config::Config& cfg);
    // The engine with the global middleware and every route (built on first call).
    web::Engine& engine();
    // Serves on ":" + port until SIGINT/SIGTERM, then shuts down within 30 s.
    Status Start(const std::string& port);

private:
    std::shared_ptr<db::Database> db_;
    std::unique_ptr<Components> parts_;
    std::unique_ptr<router::Router> router_;
    std::unique_ptr<web::Engine> engine_;
};

}  // namespace pos::app
