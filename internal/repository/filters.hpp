#pragma once
// Filters of the stores' Count and List operations. Filter keys are names
// chosen by the calling code; the store looks each up in its fixed list, so no
// outside text ever becomes part of a statement: a key adds its list's fixed
// condition and binds the value.

#include <map>
#include <span>
#include <string>
#include <string_view>

#include "internal/repository/paged_query.hpp"
#include "internal/util/error.hpp"

namespace pos::repository {

// Key -> value, as text; PostgreSQL reads each value as its column's type.
using Filters = std::map<std::string, std::string>;

// Adds "column = {p}" to the query for every filter, in key order. A key that
// is not one of the allowed columns fails.
Status AddEqualityFilters(PagedQuery& q, const Filters& filters, std::span<const std::string_view> allowed);

// How a filter's value enters its condition.
enum class FilterValue {
    Exact,     // bound as given
    Contains,  // bound as "%value%" (for ILIKE)
    Flag,      // no value: the condition is added when the value reads as true
};

// One key a list knows: its condition ("{p}" for the bound value), how the
// value is bound, and the fixed join the condition needs, if any.
struct FilterRule {
    std::string_view key;
    std::string_view condition;
    FilterValue value = FilterValue::Exact;
    std::string_view join = {};
};

// Adds the rule's condition for every filter, in key order. A key without a
// rule fails with Error::invalid(unknown_key + key).
Status AddFilters(PagedQuery& q, const Filters& filters, std::span<const FilterRule> rules,
                  std::string_view unknown_key = "unknown filter column: ");

// The fixed parts of a list read through filter rules.
struct FilteredList {
    std::string_view from;
    std::string_view columns;
    std::span<const FilterRule> rules;
    std::string_view order;
    std::string_view prepared_as;  // the statements' name (PagedQuery::prepared)
    std::string_view unknown_key = "unknown filter column: ";
};

// The list's query for these filters (Count and List share it).
Result<PagedQuery> FilteredQuery(const FilteredList& list, const Filters& filters);

}  // namespace pos::repository
