#pragma once
// The query strings of the analytics routes. Every key is optional: absent
// "group_by" reads "day", absent "limit" reads 10; a key sent with an empty
// value gives the empty text or 0. A malformed UUID or whole number fails the
// binding with the parser's message.

#include <cstdint>
#include <optional>
#include <string>

#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::web {
class Context;
}

namespace pos::contract {

struct AnalyticsQuery {
    util::Uuid OrganizationID{};             // set by the handler
    std::optional<util::Uuid> OutletID;      // "outlet_id"
    std::optional<util::Uuid> OrganizationIDParam;  // "organization_id" (payment methods only; not used)
    std::string DateFrom;                    // "date_from", DD-MM-YYYY
    std::string DateTo;                      // "date_to", DD-MM-YYYY
    std::string GroupBy = "day";             // "group_by"
    std::int64_t Limit = 10;                 // "limit"
};
using PaymentMethodAnalyticsRequest = AnalyticsQuery;
using SalesAnalyticsRequest = AnalyticsQuery;
using ProductAnalyticsRequest = AnalyticsQuery;
using ProductAnalyticsPerCategoryRequest = AnalyticsQuery;
using DashboardAnalyticsRequest = AnalyticsQuery;
using ProfitLossAnalyticsRequest = AnalyticsQuery;

// Which keys a route reads besides outlet_id, date_from and date_to.
struct AnalyticsQueryKeys {
    bool group_by = false;
    bool limit = false;
    bool organization_id = false;
};

Result<AnalyticsQuery> BindAnalyticsQuery(const web::Context& c, AnalyticsQueryKeys keys);

}  // namespace pos::contract
