#pragma once
// The query string of the unit and ingredient lists: "page" (default "1") and
// "limit" (default "10") as whole numbers, "search" as sent, and an optional
// "outlet_id". A value that does not parse answers 400 with code "310".

#include <cstdint>
#include <optional>
#include <string>

#include "internal/handler/handler_helpers.hpp"
#include "internal/util/uuid.hpp"
#include "internal/web/context.hpp"

namespace pos::handler {

struct OutletListQuery {
    std::int64_t page = 1;
    std::int64_t limit = 10;
    std::string search;
    std::optional<util::Uuid> outlet_id;
};

// Checks page, limit and outlet_id in this order; the first failure is logged
// ("<method> -> <cause>"), answered, and gives no value.
inline std::optional<OutletListQuery> ReadOutletListQuery(web::Context& c, const Route& route) {
    auto paging = ReadPagingStrict(c, route);
    if (!paging) return std::nullopt;
    OutletListQuery q;
    q.page = paging->page;
    q.limit = paging->limit;
    q.search = c.query_or("search", "");
    if (!ReadQueryID(c, route, "outlet_id", "Invalid outlet ID", q.outlet_id)) return std::nullopt;
    return q;
}

}  // namespace pos::handler
