/*
 * Every public call follows one path: the template checked runs the request's validator, and only
 * if that passes does it call the analytics processor. The validators build on check_window, which
 * covers what all requests have in common, and add their own limits for grouping or row count.
 * Both steps report failure through the return value, each with its own prefix, so a reader of the
 * message can tell a refused request from a failed computation. No state is changed along the way.
 */
#include "internal/service/analytics_service.hpp"

#include <string>

namespace pos::service {

namespace {

// Gives each refusal in this code the same error kind, so validators only supply the text.
Status invalid(std::string message) { return fail(Error::invalid(std::move(message))); }

// The checks every request shares, in order: organization, both dates, their order.
template <class Req>
Status check_window(const Req& r, const char* missing_organization) {
    // The first failed test decides the message: with neither organization nor dates set, only the
    // organization is reported.
    if (util::is_nil(r.OrganizationID)) return invalid(missing_organization);
    // Both dates are tested for being unset before they are compared; otherwise an unset date
    // would take part in the comparison below as if it were real.
    if (r.DateFrom.is_zero()) return invalid("date_from is required");
    if (r.DateTo.is_zero()) return invalid("date_to is required");
    // Compares the UTC instants. Equal ones pass, so a window may start and end at the same
    // moment; a start even one tick later than the end is refused.
    if (r.DateFrom.utc > r.DateTo.utc) return invalid("date_from cannot be after date_to");
    return ok();
}

// An exact, case-sensitive match: "day" passes, "Day" and "daily" do not. The empty string is not
// a known group either, so callers that allow it test for it first.
bool known_group(const std::string& g) { return g == "day" || g == "hour" || g == "week" || g == "month"; }

constexpr const char* kOrganizationRequired = "organization ID is required";

// Runs the check, then the rules; wraps each failure as the route answers it.
template <class Resp, class Check, class Call>
Result<Resp> checked(const Check& check, const Call& call, std::string_view prefix) {
    // Returning here means the processor never sees a request that failed its check.
    if (auto st = check(); !st) return fail(st.error().wrap("validation error"));
    auto out = call();
    if (!out) return fail(out.error().wrap(prefix));
    return out;
}

}  // namespace

Status AnalyticsServiceImpl::validatePaymentMethodAnalyticsRequest(
    const models::PaymentMethodAnalyticsRequest* req) const {
    // The window is checked first, so a request with both a bad date and a bad group reports the
    // date.
    if (auto st = check_window(*req, kOrganizationRequired); !st) return st;
    // An empty GroupBy passes and goes on to the processor still empty; no default is filled in
    // here.
    if (!req->GroupBy.empty() && !known_group(req->GroupBy)) return invalid("invalid group_by value: " + req->GroupBy);
    return ok();
}

Status AnalyticsServiceImpl::validateSalesAnalyticsRequest(const models::SalesAnalyticsRequest* req) const {
    // The pointer converts implicitly, which ties the two request types together: the sales
    // request must stay the same type as the payment method request or derive from it. A rule
    // added there applies here as well.
    return validatePaymentMethodAnalyticsRequest(req);
}

Status AnalyticsServiceImpl::validateProductAnalyticsRequest(const models::ProductAnalyticsRequest* req) const {
    if (auto st = check_window(*req, kOrganizationRequired); !st) return st;
    // Both ends are allowed: 1 and 100 pass, 0 and 101 fail. A Limit left at 0 is refused, so any
    // default has to be set before this call.
    if (req->Limit < 1 || req->Limit > 100) return invalid("limit must be between 1 and 100");
    return ok();
}

Status AnalyticsServiceImpl::validateProductAnalyticsPerCategoryRequest(
    const models::ProductAnalyticsPerCategoryRequest* req) const {
    return check_window(*req, kOrganizationRequired);
}

Status AnalyticsServiceImpl::validateDashboardAnalyticsRequest(const models::DashboardAnalyticsRequest* req) const {
    return check_window(*req, kOrganizationRequired);
}

Status AnalyticsServiceImpl::validateProfitLossAnalyticsRequest(const models::ProfitLossAnalyticsRequest* req) const {
    // Must precede check_window, which is given *req.
    if (req == nullptr) return invalid("request cannot be nil");
    // The wording differs from the shared constant, so this request's message names the field
    // instead.
    if (auto st = check_window(*req, "organization_id is required"); !st) return st;
    if (!req->GroupBy.empty() && !known_group(req->GroupBy)) {
        // Lists the accepted values and, unlike the payment method check, does not repeat the
        // rejected one.
        return invalid("invalid group_by value, must be one of: hour, day, week, month");
    }
    return ok();
}

Result<models::DashboardAnalyticsResponse> AnalyticsServiceImpl::GetDashboardAnalytics(
    const appcontext::Context& ctx, const models::DashboardAnalyticsRequest* req) {
    // Resp appears only in the return type and cannot be deduced, so it is spelled out. The
    // lambdas may capture by reference because checked runs them before it returns.
    return checked<models::DashboardAnalyticsResponse>(
        [&] { return validateDashboardAnalyticsRequest(req); },
        [&] { return analyticsProcessor_->GetDashboardAnalytics(ctx, req); }, "failed to get dashboard analytics");
}

Result<models::PaymentMethodAnalyticsResponse> AnalyticsServiceImpl::GetPaymentMethodAnalytics(
    const appcontext::Context& ctx, const models::PaymentMethodAnalyticsRequest* req) {
    return checked<models::PaymentMethodAnalyticsResponse>(
        [&] { return validatePaymentMethodAnalyticsRequest(req); },
        [&] { return analyticsProcessor_->GetPaymentMethodAnalytics(ctx, req); },
        "failed to get payment method analytics");
}

Result<models::ProductAnalyticsResponse> AnalyticsServiceImpl::GetProductAnalytics(
    const appcontext::Context& ctx, const models::ProductAnalyticsRequest* req) {
    return checked<models::ProductAnalyticsResponse>(
        [&] { return validateProductAnalyticsRequest(req); },
        [&] { return analyticsProcessor_->GetProductAnalytics(ctx, req); }, "failed to get product analytics");
}

Result<models::ProductAnalyticsPerCategoryResponse> AnalyticsServiceImpl::GetProductAnalyticsPerCategory(
    const appcontext::Context& ctx, const models::ProductAnalyticsPerCategoryRequest* req) {
    return checked<models::ProductAnalyticsPerCategoryResponse>(
        [&] { return validateProductAnalyticsPerCategoryRequest(req); },
        [&] { return analyticsProcessor_->GetProductAnalyticsPerCategory(ctx, req); },
        "failed to get product analytics per category");
}

Result<models::ProfitLossAnalyticsResponse> AnalyticsServiceImpl::GetProfitLossAnalytics(
    const appcontext::Context& ctx, const models::ProfitLossAnalyticsRequest* req) {
    // This validator accepts a null pointer as input and answers it with an error, so the
    // processor call is not reached with one.
    return checked<models::ProfitLossAnalyticsResponse>(
        [&] { return validateProfitLossAnalyticsRequest(req); },
        [&] { return analyticsProcessor_->GetProfitLossAnalytics(ctx, req); }, "failed to get profit/loss analytics");
}

Result<models::SalesAnalyticsResponse> AnalyticsServiceImpl::GetSalesAnalytics(
    const appcontext::Context& ctx, const models::SalesAnalyticsRequest* req) {
    return checked<models::SalesAnalyticsResponse>(
        [&] { return validateSalesAnalyticsRequest(req); },
        [&] { return analyticsProcessor_->GetSalesAnalytics(ctx, req); }, "failed to get sales analytics");
}

}  // namespace pos::service
