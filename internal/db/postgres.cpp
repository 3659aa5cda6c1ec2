#include "internal/db/postgres.hpp"

#include "internal/logger/logger.hpp"

namespace pos::db {

Result<std::shared_ptr<Database>> NewPostgres(const config::Database& cfg) {
    PoolOptions pool{cfg.MaxIdleConnectionsInSecond, cfg.MaxOpenConnectionsInSecond,
                     cfg.ConnectionMaxLifetimeInSecond};
    auto database = Database::open(cfg.DSN(), pool);
    if (!database) return database;
    logger::Stdout("Successfully connected to PostgreSQL database");
    return database;
}

}  // namespace pos::db
