#pragma once
// The paged list result: the items of one page beside the paging block (the
// unit and ingredient contracts write it as
// {"data": [...], "pagination": {"page", "limit", "total_count", "total_pages"}}).

#include <cstdint>
#include <utility>
#include <vector>

#include "internal/util/json.hpp"
#include "internal/util/shapes.hpp"

namespace pos::models {

// page and limit as served, total_count of every match, total_pages rounded up
// (0 when nothing matches).
using Pagination = util::Pagination;

inline Pagination MakePagination(std::int64_t page, std::int64_t limit, std::int64_t total_count) {
    return Pagination{page, limit, total_count, util::total_pages(total_count, limit)};
}

// How a list that corrects a bad limit instead of refusing it corrects it: a
// limit of 0 or less becomes `fallback`, one above `max` becomes `above_max`.
struct LimitClamp {
    std::int64_t fallback;
    std::int64_t max;
    std::int64_t above_max;
};
// Most lists: 0 or less becomes 10, above 100 becomes 100.
inline constexpr LimitClamp kClampLimit{10, 100, 100};
// The lists whose every limit out of range becomes 100 (tables).
inline constexpr LimitClamp kClampLimitToMax{100, 100, 100};
// The lists whose every limit out of range becomes 10 (vouchers).
inline constexpr LimitClamp kClampLimitToDefault{10, 100, 10};

inline std::int64_t ClampLimit(std::int64_t limit, const LimitClamp& clamp = kClampLimit) {
    return limit <= 0 ? clamp.fallback : (limit > clamp.max ? clamp.above_max : limit);
}

// The clamping of the lists that correct bad paging instead of refusing it: a
// page of 0 or less becomes 1, the limit as the clamp says.
struct PageRequest {
    std::int64_t page = 1;
    std::int64_t limit = 10;
    std::int64_t offset() const { return util::page_offset(page, limit); }
};
inline PageRequest ClampPageRequest(std::int64_t page, std::int64_t limit, const LimitClamp& clamp = kClampLimit) {
    PageRequest r;
    r.page = page <= 0 ? 1 : page;
    r.limit = ClampLimit(limit, clamp);
    return r;
}

template <class T>
struct PaginatedResponse {
    std::vector<T> data;        // the page's items in query order
    Pagination pagination;
};

}  // namespace pos::models
