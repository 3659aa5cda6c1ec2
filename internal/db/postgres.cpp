/*
 * Turns the database section of the configuration into pool limits and opens the shared pool with
 * them. A failed open goes back to the caller with its own error, and nothing is logged for it.
 */
#include "internal/db/postgres.hpp"

#include "internal/logger/logger.hpp"

namespace pos::db {

PoolOptions PoolOptionsFor(const config::Database& cfg) {
    // These three go in by position, so their order must match PoolOptions.
    PoolOptions pool{cfg.MaxIdleConnectionsInSecond, cfg.MaxOpenConnectionsInSecond,
                     cfg.ConnectionMaxLifetimeInSecond};
    if (cfg.StatementTimeoutInSecond > 0) pool.statement_timeout = std::chrono::seconds(cfg.StatementTimeoutInSecond);
    if (cfg.LongStatementTimeoutInSecond > 0) {
        pool.long_statement_timeout = std::chrono::seconds(cfg.LongStatementTimeoutInSecond);
    }
    return pool;
}

Result<std::shared_ptr<Database>> NewPostgres(const config::Database& cfg) {
    auto database = Database::open(cfg.DSN(), PoolOptionsFor(cfg));
    if (!database) return database;
    logger::Stdout("Successfully connected to PostgreSQL database");
    return database;
}

}  // namespace pos::db
