#pragma once
// The one cache of prepared statements for SQL assembled at run time from fixed
// fragments, such as a multi-row INSERT whose text depends only on its row
// count or a list whose conditions vary with its filters: the first use of a
// text makes a Statement named "<prefix>_<n>" for it (n counts the texts of that
// prefix), so every later use runs prepared like a constant Statement. Only for
// texts built from the code's own fragments: their number stays small.

#include <string>

#include "internal/db/statement.hpp"

namespace pos::db {

const Statement& CachedStatement(const std::string& prefix, const std::string& sql);

}  // namespace pos::db
