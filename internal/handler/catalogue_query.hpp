#pragma once
// The query string of the unit and ingredient lists: "page" (default "1") and
// "limit" (default "10") as whole numbers, "search" as sent, and an optional
// "outlet_id". A value that does not parse answers 400 with code "310".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "internal/handler/request_reply.hpp"
#include "internal/util/shapes.hpp"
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
inline std::optional<OutletListQuery> ReadOutletListQuery(web::Context& c, std::string_view method) {
    auto refuse = [&](const std::string& cause, const std::string& value) -> std::optional<OutletListQuery> {
        LogHandlerError(c, Error::invalid("invalid value: " + value), std::string(method) + " -> " + cause);
        ReplyRequestError(c, "310", cause, method);
        return std::nullopt;
    };
    OutletListQuery q;
    const auto page = c.query_or("page", "1");
    const auto parsed_page = util::parse_int(page);
    if (!parsed_page) return refuse("Invalid page parameter", page);
    q.page = *parsed_page;
    const auto limit = c.query_or("limit", "10");
    const auto parsed_limit = util::parse_int(limit);
    if (!parsed_limit) return refuse("Invalid limit parameter", limit);
    q.limit = *parsed_limit;
    q.search = c.query_or("search", "");
    if (auto outlet = c.query("outlet_id"); outlet && !outlet->empty()) {
        auto id = util::parse_uuid(*outlet);
        if (!id) return refuse("Invalid outlet ID", *outlet);
        q.outlet_id = *id;
    }
    return q;
}

}  // namespace pos::handler
