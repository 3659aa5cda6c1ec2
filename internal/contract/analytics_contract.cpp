/*
 * Reads the query string of an analytics route into one AnalyticsQuery, with the caller's flags
 * choosing which optional keys are looked at. The first malformed value ends the binding. Dates
 * and the grouping are passed on as plain text, without a format check.
 */
#include "internal/contract/analytics_contract.hpp"

#include "internal/util/shapes.hpp"
#include "internal/web/context.hpp"

namespace pos::contract {

namespace {

// An empty value leaves the UUID absent; anything else must be a UUID.
Status bind_uuid(const web::Context& c, std::string_view key, std::optional<util::Uuid>& out) {
    auto v = c.query(key);
    if (!v || v->empty()) return ok();
    auto id = util::parse_uuid(*v);
    if (!id) return fail(Error::invalid(util::uuid_parse_error(*v)));
    out = *id;
    return ok();
}

}  // namespace

Result<AnalyticsQuery> BindAnalyticsQuery(const web::Context& c, AnalyticsQueryKeys keys) {
    AnalyticsQuery q;
    if (auto st = bind_uuid(c, "outlet_id", q.OutletID); !st) return fail(st.error());
    // When a flag is off its key is not read, so even a malformed value is ignored and the field
    // keeps its default.
    if (keys.organization_id) {
        if (auto st = bind_uuid(c, "organization_id", q.OrganizationIDParam); !st) return fail(st.error());
    }
    q.DateFrom = c.query_or("date_from", "");
    q.DateTo = c.query_or("date_to", "");
    if (keys.group_by) q.GroupBy = c.query_or("group_by", "day");
    if (keys.limit) {
        // "limit=25" gives 25, "limit=" gives 0, and an absent key keeps 10.
        if (auto v = c.query("limit")) {
            if (v->empty()) {
                q.Limit = 0;
            } else {
                auto n = util::parse_int(*v);
                if (!n) return fail(Error::invalid("strconv.ParseInt: parsing \"" + *v + "\": invalid syntax"));
                q.Limit = *n;
            }
        }
    }
    return q;
}

}  // namespace pos::contract
