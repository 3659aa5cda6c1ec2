/*
 * Turns key/value filters into the conditions and joins of a PagedQuery. A key selects an entry in
 * a fixed list and its value goes in as a bound parameter. FilteredQuery builds a query from a
 * list's fixed parts and passes it to AddFilters, while AddEqualityFilters serves lists that need
 * no rules. Both stop at the first unknown key, when the query may already hold conditions from
 * earlier keys.
 */
#include "internal/repository/filters.hpp"

#include <algorithm>

#include "internal/util/shapes.hpp"

namespace pos::repository {

namespace {

Error unknown(std::string_view unknown_key, const std::string& key) {
    return Error::invalid(std::string(unknown_key) + key);
}

}  // namespace

Status AddEqualityFilters(PagedQuery& q, const Filters& filters, std::span<const std::string_view> allowed) {
    for (const auto& [column, value] : filters) {
        if (std::find(allowed.begin(), allowed.end(), column) == allowed.end()) {
            return fail(unknown("unknown filter column: ", column));
        }
        // The column name becomes part of the SQL text here, which is why it must have passed the
        // allowed check first.
        q.where(column + " = {p}", value);
    }
    return ok();
}

Status AddFilters(PagedQuery& q, const Filters& filters, std::span<const FilterRule> rules,
                  std::string_view unknown_key) {
    for (const auto& [key, value] : filters) {
        const auto rule = std::find_if(rules.begin(), rules.end(), [&](const FilterRule& r) { return r.key == key; });
        if (rule == rules.end()) return fail(unknown(unknown_key, key));
        // Text that does not parse as a boolean counts as false. The skip comes before the join,
        // so a flag that is off leaves the query unchanged.
        if (rule->value == FilterValue::Flag && !util::parse_bool(value).value_or(false)) continue;
        if (!rule->join.empty()) q.join(rule->join);
        switch (rule->value) {
            case FilterValue::Exact: q.where(rule->condition, value); break;
            case FilterValue::Contains: q.where(rule->condition, "%" + value + "%"); break;
            case FilterValue::Flag: q.where(rule->condition); break;
        }
    }
    return ok();
}

Result<PagedQuery> FilteredQuery(const FilteredList& list, const Filters& filters) {
    PagedQuery q(list.from, list.columns);
    q.prepared(list.prepared_as);
    // On failure the half-built query is dropped with this scope and the caller gets just the
    // error.
    if (auto st = AddFilters(q, filters, list.rules, list.unknown_key); !st) return fail(st.error());
    q.order_by(list.order);
    return q;
}

}  // namespace pos::repository
