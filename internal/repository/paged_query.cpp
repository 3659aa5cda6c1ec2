#include "internal/repository/paged_query.hpp"

#include "internal/repository/columns.hpp"

namespace pos::repository {

PagedQuery::PagedQuery(std::string_view from, std::string_view columns, std::string_view count_expr)
    : from_(from), columns_(columns), count_expr_(count_expr) {}

PagedQuery& PagedQuery::where(std::string_view condition) {
    where_ += where_.empty() ? " WHERE " : " AND ";
    where_ += condition;
    return *this;
}

PagedQuery& PagedQuery::where_filled(std::string_view condition, const std::string& placeholder) {
    return where(FillPlaceholder(condition, placeholder));
}

PagedQuery& PagedQuery::order_by(std::string_view order) {
    order_ = " ORDER BY ";
    order_ += order;
    return *this;
}

std::string PagedQuery::count_sql() const { return "SELECT " + count_expr_ + " FROM " + from_ + where_; }

std::string PagedQuery::page_sql(const PageRequest& page, db::Params& page_params) const {
    return "SELECT " + columns_ + " FROM " + from_ + where_ + order_ +
           AddLimitOffset(page_params, page.limit, page.offset());
}

}  // namespace pos::repository
