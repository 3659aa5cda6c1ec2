#include "internal/repository/filters.hpp"

#include <algorithm>

namespace pos::repository {

Result<std::string> BuildEqualityWhere(const Filters& filters, std::span<const std::string_view> allowed,
                                       db::Params& params) {
    std::string where;
    for (const auto& [column, value] : filters) {
        if (std::find(allowed.begin(), allowed.end(), column) == allowed.end()) {
            return fail(Error::invalid("unknown filter column: " + column));
        }
        where += where.empty() ? " WHERE " : " AND ";
        where += column;
        where += " = ";
        where += params.next_placeholder();
        params.add(value);
    }
    return where;
}

Status AddEqualityFilters(PagedQuery& q, const Filters& filters, std::span<const std::string_view> allowed) {
    for (const auto& [column, value] : filters) {
        if (std::find(allowed.begin(), allowed.end(), column) == allowed.end()) {
            return fail(Error::invalid("unknown filter column: " + column));
        }
        q.where(column + " = {p}", value);
    }
    return ok();
}

Result<FilteredPageQuery> BuildFilteredPage(std::string_view table, std::string_view columns, const Filters& filters,
                                            std::span<const std::string_view> allowed, std::string_view order_by,
                                            std::int64_t limit, std::int64_t offset) {
    FilteredPageQuery q;
    auto where = BuildEqualityWhere(filters, allowed, q.count_params);
    if (!where) return fail(where.error());
    q.count_sql = "SELECT count(*) FROM " + std::string(table) + *where;
    q.page_params = q.count_params;
    const auto limit_ph = q.page_params.next_placeholder();
    q.page_params.add(limit);
    const auto offset_ph = q.page_params.next_placeholder();
    q.page_params.add(offset);
    q.page_sql = "SELECT " + std::string(columns) + " FROM " + std::string(table) + *where + " ORDER BY " +
                 std::string(order_by) + " LIMIT " + limit_ph + " OFFSET " + offset_ph;
    return q;
}

}  // namespace pos::repository
