/*
 * Builds the text of a paged read piece by piece and runs it. The join and where calls extend the
 * FROM and WHERE text, and the count and row statements are then put together from that same text,
 * so both see the same matches. Bound values stay out of the text: the fragments carry numbered
 * placeholders, and exec gets the parameters in the matching order.
 */
#include "internal/repository/paged_query.hpp"

#include <algorithm>

#include "internal/db/statement_cache.hpp"
#include "internal/repository/columns.hpp"

namespace pos::repository {

PagedQuery::PagedQuery(std::string_view from, std::string_view columns, std::string_view count_expr)
    : from_(from), columns_(columns), count_expr_(count_expr) {}

PagedQuery& PagedQuery::prepared(std::string_view name) {
    name_ = name;
    return *this;
}

PagedQuery& PagedQuery::join(std::string_view join) {
    if (std::find(joins_.begin(), joins_.end(), join) != joins_.end()) return *this;
    joins_.emplace_back(join);
    from_ += " ";
    from_ += join;
    return *this;
}

PagedQuery& PagedQuery::where(std::string_view condition) {
    // Fragments are chained with AND as they come, so one that contains OR needs its own
    // parentheses.
    where_ += where_.empty() ? " WHERE " : " AND ";
    where_ += condition;
    return *this;
}

PagedQuery& PagedQuery::where_filled(std::string_view condition, const std::string& placeholder) {
    return where(FillPlaceholder(condition, placeholder));
}

PagedQuery& PagedQuery::order_by(std::string_view order) {
    // Assigned, not appended: a second call replaces the first order.
    order_ = " ORDER BY ";
    order_ += order;
    return *this;
}

std::string PagedQuery::count_sql() const { return "SELECT " + count_expr_ + " FROM " + from_ + where_; }

std::string PagedQuery::select_sql() const { return "SELECT " + columns_ + " FROM " + from_ + where_ + order_; }

std::string PagedQuery::page_sql(std::int64_t limit, std::int64_t offset, db::Params& page_params) const {
    return rows_sql(limit, offset, page_params);
}

std::string PagedQuery::rows_sql(std::optional<std::int64_t> limit, std::optional<std::int64_t> offset,
                                 db::Params& page_params) const {
    std::string sql = select_sql();
    if (limit) {
        // The placeholder is taken before its value is added, so the numbers go on after the
        // conditions: with two values already bound, LIMIT gets $3 and OFFSET $4.
        sql += " LIMIT " + page_params.next_placeholder();
        page_params.add(*limit);
    }
    if (offset) {
        sql += " OFFSET " + page_params.next_placeholder();
        page_params.add(*offset);
    }
    return sql;
}

db::Rows PagedQuery::exec(db::Session& s, std::string_view suffix, const std::string& sql,
                          const db::Params& params) const {
    if (name_.empty()) return s.exec(sql, params);
    return s.exec(db::CachedStatement(name_ + std::string(suffix), sql), params);
}

}  // namespace pos::repository
