#pragma once
// Equality filters of the stores' Count and List operations, and the paged
// result they give. Filter keys are column names chosen by the calling code;
// the store checks each against its fixed column list, so no outside text
// ever becomes part of a statement.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/db/database.hpp"
#include "internal/repository/paged_query.hpp"
#include "internal/util/error.hpp"

namespace pos::repository {

// Column name -> value, as text; PostgreSQL reads each value as its column's type.
using Filters = std::map<std::string, std::string>;


// Adds "column = {p}" to the query for every filter, in key order. A key that
// is not one of the allowed columns fails.
Status AddEqualityFilters(PagedQuery& q, const Filters& filters, std::span<const std::string_view> allowed);

// " WHERE a = $1 AND b = $2" (empty when there are no filters), adding the
// values to params. A key that is not one of the allowed columns fails.
Result<std::string> BuildEqualityWhere(const Filters& filters, std::span<const std::string_view> allowed,
                                       db::Params& params);

// The two statements of a filtered, paged read: the count of every match and
// one page of them in a fixed order.
struct FilteredPageQuery {
    std::string count_sql;
    db::Params count_params;
    std::string page_sql;
    db::Params page_params;
};

// table, columns and order_by are fixed texts of the calling store.
Result<FilteredPageQuery> BuildFilteredPage(std::string_view table, std::string_view columns, const Filters& filters,
                                            std::span<const std::string_view> allowed, std::string_view order_by,
                                            std::int64_t limit, std::int64_t offset);

}  // namespace pos::repository
