#include "internal/repository/paged_query.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "internal/repository/columns.hpp"

namespace pos::repository {

const db::Statement& ShapeStatement(const std::string& name, const std::string& sql) {
    static std::mutex mu;
    static std::map<std::string, std::unique_ptr<db::Statement>, std::less<>> shapes;
    std::lock_guard lock(mu);
    auto it = shapes.find(name);
    if (it == shapes.end()) it = shapes.emplace(name, std::make_unique<db::Statement>(name, sql)).first;
    if (it->second->sql() != sql) throw std::logic_error("two statements named \"" + name + "\" have different texts");
    return *it->second;
}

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

std::string PagedQuery::page_sql(std::int64_t limit, std::int64_t offset, db::Params& page_params) const {
    return "SELECT " + columns_ + " FROM " + from_ + where_ + order_ + AddLimitOffset(page_params, limit, offset);
}

}  // namespace pos::repository
