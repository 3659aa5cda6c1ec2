#pragma once
// Column lists of statements that read a row together with the rows it names
// (LEFT JOINs): each column of a fixed list qualified by its table and read
// under a prefixed alias, so one result row carries several records.

#include <cstdint>
#include <string>
#include <string_view>

#include "internal/db/database.hpp"

namespace pos::repository {

// "a.id AS p_id, a.name AS p_name, ..." for the comma-separated columns.
std::string QualifiedColumns(std::string_view table, std::string_view columns, std::string_view prefix);
// "a.id, a.name, ..." for the comma-separated columns.
std::string QualifiedColumns(std::string_view table, std::string_view columns);

// The fixed fragment with every "{p}" replaced by the placeholder ("$3"), for a
// condition that binds one parameter in several places.
std::string FillPlaceholder(std::string_view fragment, const std::string& placeholder);

// " LIMIT $n OFFSET $m", binding limit and offset as the next two parameters.
std::string AddLimitOffset(db::Params& params, std::int64_t limit, std::int64_t offset);

}  // namespace pos::repository
