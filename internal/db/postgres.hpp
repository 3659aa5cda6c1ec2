#pragma once

#include <memory>

#include "config/config.hpp"
#include "internal/db/database.hpp"

namespace pos::db {

// The pool settings of the section; a deadline that is absent or <= 0 keeps
// PoolOptions' default.
PoolOptions PoolOptionsFor(const config::Database& cfg);

// Opens the pool with the section's connection string, pings once, applies the
// pool limits and writes "Successfully connected to PostgreSQL database".
Result<std::shared_ptr<Database>> NewPostgres(const config::Database& cfg);

}  // namespace pos::db
