// The point-of-sale server: reads its configuration, opens the database, builds
// every object once and serves the API until SIGINT or SIGTERM.

#include "config/config.hpp"
#include "internal/app/app.hpp"
#include "internal/db/postgres.hpp"
#include "internal/logger/logger.hpp"

using namespace pos;

int main() {
    const config::Config& cfg = config::LoadConfig();

    if (auto st = logger::Setup(cfg.log.LogLevel, cfg.log.LogFormat); !st) {
        logger::Fatal(st.error().text());
    }

    auto database = db::NewPostgres(cfg.Database);
    if (!database) logger::Fatal(database.error().text());

    logger::NonContext().entry().info("helloworld");

    app::App application(*database);
    if (auto st = application.Initialize(cfg); !st) {
        logger::Fatal("Failed to initialize application: " + st.error().text());
    }
    if (auto st = application.Start(cfg.server.Port); !st) {
        logger::Fatal("Failed to start server: " + st.error().text());
    }
    logger::Flush();
    return 0;
}
