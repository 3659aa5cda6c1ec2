#pragma once
// The one builder of paged reads: a fixed FROM and column list, conditions
// added from fixed fragments (each outside value a bound parameter), a fixed
// order, then the count of every match and one page of them.
//
//   PagedQuery q("units", kUnitColumns);
//   q.where("organization_id = {p}", organization_id).where("deleted_at IS NULL");
//   if (outlet_id) q.where("outlet_id = {p}", *outlet_id);
//   if (!search.empty()) q.where("(name ILIKE {p} OR abbreviation ILIKE {p})", "%" + search + "%");
//   q.order_by("created_at DESC, id");
//   return db_->run<PagedRows<entities::Unit>>(ctx, [&](db::Session& s) { return q.run(s, page, ScanUnitRow); });
//
// Every repository list takes its paging as one models::PageRequest (page >= 1,
// limit >= 1, already clamped or checked by the caller). A list filtered by a
// map of keys takes its conditions from a table of rules (filters.hpp).
//
// A hot list names its query (q.prepared("product")): each shape of it (which
// conditions are present) then runs as a statement prepared once per connection,
// made on first use by db::CachedStatement.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/db/database.hpp"
#include "internal/models/paginated_response.hpp"
#include "internal/repository/scan.hpp"
#include "internal/util/error.hpp"

namespace pos::repository {

// One page of rows and the count of every matching row.
template <class T>
struct PagedRows {
    std::vector<T> rows;
    std::int64_t total = 0;
};

using PageRequest = models::PageRequest;

class PagedQuery {
public:
    // from: the fixed FROM text ("units", "products p LEFT JOIN ..."); columns:
    // the fixed select list. count_expr: what the count statement counts.
    PagedQuery(std::string_view from, std::string_view columns, std::string_view count_expr = "count(*)");

    // Runs the statements prepared, named "<name>_count_<n>", "<name>_page_<n>"
    // and "<name>_rows_<n>" (n numbers the shapes in order of first use).
    PagedQuery& prepared(std::string_view name);
    // A fixed join appended to FROM ("JOIN products ON ..."), for a condition
    // that needs it; the same join added again is kept once.
    PagedQuery& join(std::string_view join);
    // A fixed condition without a value.
    PagedQuery& where(std::string_view condition);
    // A fixed condition in which every "{p}" stands for the one bound value.
    template <class V>
    PagedQuery& where(std::string_view condition, V&& value) {
        const auto placeholder = params_.next_placeholder();
        params_.add(std::forward<V>(value));
        return where_filled(condition, placeholder);
    }
    PagedQuery& order_by(std::string_view order);

    // "SELECT <count_expr> FROM <from> WHERE ..."
    std::string count_sql() const;
    // "SELECT <columns> FROM <from> WHERE ... ORDER BY ... LIMIT $n OFFSET $m", the
    // limit and offset bound after the conditions' values (into page_params).
    std::string page_sql(std::int64_t limit, std::int64_t offset, db::Params& page_params) const;
    // The same with only the bounds that are given (none: every match).
    std::string rows_sql(std::optional<std::int64_t> limit, std::optional<std::int64_t> offset,
                         db::Params& page_params) const;
    const db::Params& params() const { return params_; }

    // Runs the count and the page in the session; each row read by scan(row, "").
    template <class Scan>
    Result<PagedRows<ScannedType<Scan>>> run(db::Session& s, const PageRequest& page, Scan&& scan) const {
        return run_window(s, page.limit, page.offset(), scan);
    }
    // The same for a store whose list takes a limit and an offset.
    template <class Scan>
    Result<PagedRows<ScannedType<Scan>>> run_window(db::Session& s, std::int64_t limit, std::int64_t offset,
                                                    Scan&& scan) const {
        PagedRows<ScannedType<Scan>> out;
        out.total = count(s);
        db::Params page_params = params_;
        const auto sql = page_sql(limit, offset, page_params);
        auto rows = ScanRows(exec(s, "_page", sql, page_params), scan);
        if (!rows) return fail(rows.error());
        out.rows = std::move(*rows);
        return out;
    }
    // Every match in order without a count, within the bounds that are given.
    template <class Scan>
    Result<std::vector<ScannedType<Scan>>> run_rows(db::Session& s, std::optional<std::int64_t> limit,
                                                    std::optional<std::int64_t> offset, Scan&& scan) const {
        db::Params page_params = params_;
        const auto sql = rows_sql(limit, offset, page_params);
        return ScanRows(exec(s, "_rows", sql, page_params), scan);
    }
    // The count of every match.
    std::int64_t count(db::Session& s) const { return ScanCount(exec(s, "_count", count_sql(), params_)); }

private:
    PagedQuery& where_filled(std::string_view condition, const std::string& placeholder);
    std::string select_sql() const;
    // The statement, prepared under the query's name and the suffix when it has one.
    db::Rows exec(db::Session& s, std::string_view suffix, const std::string& sql, const db::Params& params) const;

    std::string name_;
    std::vector<std::string> joins_;
    std::string from_;
    std::string columns_;
    std::string count_expr_;
    std::string where_;
    std::string order_;
    db::Params params_;
};

}  // namespace pos::repository
