/*
 * Answers the analytics requests by reading figures from the repository and shaping them into
 * responses that repeat the request's organization, outlet and window. Every public method first
 * refuses a reversed window, before the repository is asked anything. Sales and payment methods
 * also get summary totals and an average order value computed here from the rows, while the
 * product and profit/loss figures pass through as the repository returned them. The dashboard
 * reads its overview directly and builds its other parts by calling three of the sibling methods,
 * so their checks and defaults apply there too.
 */
#include "internal/processor/analytics_processor.hpp"

#include <chrono>

namespace pos::processor {

namespace {

Error after_error() { return Error::invalid("date_from cannot be after date_to"); }

template <class Req>
bool window_reversed(const Req& r) {
    // Compares the UTC instants, so differing offsets on the two dates do not matter. Equal bounds
    // are accepted; only a start later than the end is reversed.
    return r.DateFrom.utc > r.DateTo.utc;
}

// Resp comes first because the caller has to name it, while Req is deduced from the argument. It
// works for any pair of types that have these four members.
template <class Resp, class Req>
Resp with_window(const Req& r) {
    Resp out;
    out.OrganizationID = r.OrganizationID;
    out.OutletID = r.OutletID;
    out.DateFrom = r.DateFrom;
    out.DateTo = r.DateTo;
    return out;
}

}  // namespace

Result<models::PaymentMethodAnalyticsResponse> AnalyticsProcessorImpl::GetPaymentMethodAnalytics(
    const appcontext::Context& ctx, const models::PaymentMethodAnalyticsRequest* req) {
    if (window_reversed(*req)) return fail(after_error());
    auto rows = analyticsRepo_->GetPaymentMethodAnalytics(ctx, req->OrganizationID, req->OutletID, req->DateFrom,
                                                          req->DateTo);
    if (!rows) return fail(rows.error().wrap("failed to get payment method analytics"));

    auto out = with_window<models::PaymentMethodAnalyticsResponse>(*req);
    out.GroupBy = req->GroupBy;
    // The totals need a pass of their own, because each method's percentage below is a share of
    // the finished sum.
    for (const auto& r : *rows) {
        out.Summary.TotalAmount += r.TotalAmount;
        out.Summary.TotalOrders += r.OrderCount;
        out.Summary.TotalPayments += r.PaymentCount;
    }
    const double total = out.Summary.TotalAmount;
    for (const auto& r : *rows) {
        models::PaymentMethodAnalyticsData d;
        d.PaymentMethodID = r.PaymentMethodID;
        d.PaymentMethodName = r.PaymentMethodName;
        d.PaymentMethodType = r.PaymentMethodType;
        d.TotalAmount = r.TotalAmount;
        d.OrderCount = r.OrderCount;
        d.PaymentCount = r.PaymentCount;
        // With 30 for one method out of a total of 120 this gives 25. A total of zero or less
        // gives 0 and avoids the division.
        d.Percentage = total > 0 ? r.TotalAmount / total * 100 : 0;
        out.Data.push_back(std::move(d));
    }
    // Without orders the average keeps its default instead of dividing by zero.
    if (out.Summary.TotalOrders > 0) {
        out.Summary.AverageOrderValue = total / static_cast<double>(out.Summary.TotalOrders);
    }
    return out;
}

Result<models::SalesAnalyticsResponse> AnalyticsProcessorImpl::GetSalesAnalytics(
    const appcontext::Context& ctx, const models::SalesAnalyticsRequest* req) {
    if (window_reversed(*req)) return fail(after_error());
    auto out = with_window<models::SalesAnalyticsResponse>(*req);
    // The default is settled before the query because the same word is sent to the repository and
    // returned in the response.
    out.GroupBy = req->GroupBy.empty() ? "day" : req->GroupBy;
    auto rows = analyticsRepo_->GetSalesAnalytics(ctx, req->OrganizationID, req->OutletID, req->DateFrom, req->DateTo,
                                                  out.GroupBy);
    if (!rows) return fail(rows.error().wrap("failed to get sales analytics"));
    for (const auto& r : *rows) {
        out.Summary.TotalSales += r.Sales;
        out.Summary.TotalOrders += r.Orders;
        out.Summary.TotalItems += r.Items;
        out.Summary.TotalTax += r.Tax;
        out.Summary.TotalDiscount += r.Discount;
        out.Summary.NetSales += r.NetSales;
    }
    if (out.Summary.TotalOrders > 0) {
        // The average is taken from total sales, not net sales: sales of 200 over 4 orders give
        // 50, whatever the net figure is.
        out.Summary.AverageOrderValue = out.Summary.TotalSales / static_cast<double>(out.Summary.TotalOrders);
    }
    // The rows are moved only after the summary loop has read them; moving them earlier would
    // leave nothing to add up.
    out.Data = std::move(*rows);
    return out;
}

Result<models::ProductAnalyticsResponse> AnalyticsProcessorImpl::GetProductAnalytics(
    const appcontext::Context& ctx, const models::ProductAnalyticsRequest* req) {
    if (window_reversed(*req)) return fail(after_error());
    // Zero and negative limits both become 10, while a limit such as 25 is passed on unchanged.
    const std::int64_t limit = req->Limit <= 0 ? 10 : req->Limit;
    auto rows = analyticsRepo_->GetProductAnalytics(ctx, req->OrganizationID, req->OutletID, req->DateFrom, req->DateTo,
                                                    limit);
    if (!rows) return fail(rows.error().wrap("failed to get product analytics"));
    auto out = with_window<models::ProductAnalyticsResponse>(*req);
    out.Data = std::move(*rows);
    return out;
}

Result<models::ProductAnalyticsPerCategoryResponse> AnalyticsProcessorImpl::GetProductAnalyticsPerCategory(
    const appcontext::Context& ctx, const models::ProductAnalyticsPerCategoryRequest* req) {
    if (window_reversed(*req)) return fail(after_error());
    auto rows = analyticsRepo_->GetProductAnalyticsPerCategory(ctx, req->OrganizationID, req->OutletID, req->DateFrom,
                                                               req->DateTo);
    if (!rows) return fail(rows.error().wrap("failed to get product analytics per category"));
    auto out = with_window<models::ProductAnalyticsPerCategoryResponse>(*req);
    out.Data = std::move(*rows);
    return out;
}

Result<models::ProfitLossAnalyticsResponse> AnalyticsProcessorImpl::GetProfitLossAnalytics(
    const appcontext::Context& ctx, const models::ProfitLossAnalyticsRequest* req) {
    if (window_reversed(*req)) return fail(after_error());
    // The grouping word goes to the store as received: an empty one buckets by day there.
    auto pl = analyticsRepo_->GetProfitLossAnalytics(ctx, req->OrganizationID, req->OutletID, req->DateFrom,
                                                     req->DateTo, req->GroupBy);
    if (!pl) return fail(pl.error().wrap("failed to get profit/loss analytics"));
    auto out = with_window<models::ProfitLossAnalyticsResponse>(*req);
    out.GroupBy = req->GroupBy;
    out.Summary = pl->Summary;
    out.Data = std::move(pl->Data);
    out.ProductData = std::move(pl->ProductData);
    return out;
}

Result<models::DashboardAnalyticsResponse> AnalyticsProcessorImpl::GetDashboardAnalytics(
    const appcontext::Context& ctx, const models::DashboardAnalyticsRequest* req) {
    if (window_reversed(*req)) return fail(after_error());
    auto overview = analyticsRepo_->GetDashboardOverview(ctx, req->OrganizationID, req->OutletID, req->DateFrom,
                                                         req->DateTo);
    if (!overview) return fail(overview.error().wrap("failed to get dashboard overview"));

    // Goes through GetProductAnalytics rather than the repository, with a limit of 5 so that its
    // default of 10 does not apply.
    models::ProductAnalyticsRequest top;
    top.OrganizationID = req->OrganizationID;
    top.OutletID = req->OutletID;
    top.DateFrom = req->DateFrom;
    top.DateTo = req->DateTo;
    top.Limit = 5;
    auto products = GetProductAnalytics(ctx, &top);
    if (!products) return fail(products.error().wrap("failed to get top products"));

    models::PaymentMethodAnalyticsRequest methods;
    methods.OrganizationID = req->OrganizationID;
    methods.OutletID = req->OutletID;
    methods.DateFrom = req->DateFrom;
    methods.DateTo = req->DateTo;
    // The payment method rows do not depend on this word, which that method only returns in its
    // response. It matters for the sales request copied from this one below, where it sets the
    // bucket size.
    methods.GroupBy = "day";
    auto payments = GetPaymentMethodAnalytics(ctx, &methods);
    if (!payments) return fail(payments.error().wrap("failed to get payment methods"));

    // The seven days before the window's end, whenever the window lies.
    models::SalesAnalyticsRequest recent = methods;
    // Only the start is replaced; the organization, outlet, end and grouping come from the copy. A
    // window ending on 15 March at 12:00 UTC reads sales from 8 March at 12:00 UTC, even if the
    // dashboard window covers a single day or a whole month. The end's offset is kept for the new
    // start.
    recent.DateFrom = util::Timestamp{req->DateTo.utc - std::chrono::days(7), req->DateTo.offset_seconds};
    auto sales = GetSalesAnalytics(ctx, &recent);
    if (!sales) return fail(sales.error().wrap("failed to get recent sales"));

    // The response is assembled only once all four reads have succeeded, so one failure fails the
    // whole dashboard and no partial answer is returned.
    auto out = with_window<models::DashboardAnalyticsResponse>(*req);
    // Only the data lists of the three nested responses are kept; their summaries are dropped.
    out.Overview = *overview;
    out.TopProducts = std::move(products->Data);
    out.PaymentMethods = std::move(payments->Data);
    out.RecentSales = std::move(sales->Data);
    return out;
}

}  // namespace pos::processor
