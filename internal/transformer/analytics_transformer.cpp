/*
 * Turns the shared analytics query into request models, and result models into JSON objects. On
 * the way in, the converters build on window_request, which zeroes dates it cannot read; profit
 * and loss parses the dates itself because it has to report the failure. On the way out, each
 * reply function handles a null result first, starts from window_json and then adds its own keys,
 * with list_json running a row function over each list. Figures are copied as they come, so
 * totals, averages and percentages must already be computed in the model.
 */
#include "internal/transformer/analytics_transformer.hpp"

#include "internal/util/dates.hpp"
#include "internal/util/shapes.hpp"

namespace pos::transformer {

namespace {

// Pair of bounds passed from read_window to window_request; the braces make a default Window hold
// two default timestamps, which is what a failed parse returns.
struct Window {
    util::Timestamp from{};
    util::Timestamp to{};
};

// Both dates, or both zero when either does not parse.
Window read_window(const contract::AnalyticsQuery& q) {
    auto range = util::ParseDateRangeToJakartaTime(q.DateFrom, q.DateTo);
    if (!range) return {};
    // Each side falls back on its own: with DateFrom given and DateTo empty, from holds the parsed
    // time and to stays zero.
    return {range->first.value_or(util::Timestamp{}), range->second.value_or(util::Timestamp{})};
}

// Fills the four fields the request models have in common, so Req needs members with exactly these
// names. Anything further, such as GroupBy or Limit, keeps the model's default until the caller
// sets it. Req appears only in the return type and cannot be deduced, so callers name it
// explicitly.
template <class Req>
Req window_request(const contract::AnalyticsQuery& q) {
    Req r;
    r.OrganizationID = q.OrganizationID;
    r.OutletID = q.OutletID;
    const auto w = read_window(q);
    r.DateFrom = w.from;
    r.DateTo = w.to;
    return r;
}

// organization_id, outlet_id (left out when absent), date_from, date_to.
util::Json window_json(const models::AnalyticsWindow& w) {
    util::Json j = util::Json::object();
    j["organization_id"] = util::json_uuid(w.OrganizationID);
    // OutletID is optional: without this test an absent outlet would be dereferenced, and with it
    // the key is missing from the reply rather than null.
    if (w.OutletID) j["outlet_id"] = util::json_uuid(*w.OutletID);
    j["date_from"] = util::json_time(w.DateFrom);
    j["date_to"] = util::json_time(w.DateTo);
    return j;
}

// Builds an array by calling one on each row, keeping the order of rows. The flag matters only for
// an empty list: true gives null and false gives an empty array, while two rows give a two-element
// array either way.
template <class Row, class F>
util::Json list_json(const std::vector<Row>& rows, F&& one, bool null_when_empty) {
    if (rows.empty()) return null_when_empty ? util::Json(nullptr) : util::Json::array();
    util::Json a = util::Json::array();
    for (const auto& r : rows) a.push_back(one(r));
    return a;
}

// Used by the payment method reply and by the dashboard's "payment_methods", so a key changed here
// changes both.
util::Json payment_method_row(const models::PaymentMethodAnalyticsData& r) {
    util::Json j = util::Json::object();
    j["payment_method_id"] = util::json_uuid(r.PaymentMethodID);
    j["payment_method_name"] = r.PaymentMethodName;
    j["payment_method_type"] = r.PaymentMethodType;
    j["total_amount"] = r.TotalAmount;
    j["order_count"] = r.OrderCount;
    j["payment_count"] = r.PaymentCount;
    j["percentage"] = r.Percentage;
    return j;
}

// Used by the sales reply and by the dashboard's "recent_sales"; the date goes through json_time
// like the window's bounds.
util::Json sales_row(const models::SalesAnalyticsData& r) {
    util::Json j = util::Json::object();
    j["date"] = util::json_time(r.Date);
    j["sales"] = r.Sales;
    j["orders"] = r.Orders;
    j["items"] = r.Items;
    j["tax"] = r.Tax;
    j["discount"] = r.Discount;
    j["net_sales"] = r.NetSales;
    return j;
}

// Used by the product reply and by the dashboard's "top_products"; both ids go through json_uuid.
util::Json product_row(const models::ProductAnalyticsData& r) {
    util::Json j = util::Json::object();
    j["product_id"] = util::json_uuid(r.ProductID);
    j["product_name"] = r.ProductName;
    j["category_id"] = util::json_uuid(r.CategoryID);
    j["category_name"] = r.CategoryName;
    j["quantity_sold"] = r.QuantitySold;
    j["revenue"] = r.Revenue;
    j["average_price"] = r.AveragePrice;
    j["order_count"] = r.OrderCount;
    return j;
}

// Totals for one category; unlike product_row it has no product fields, only a count of products.
util::Json category_row(const models::ProductAnalyticsPerCategoryData& r) {
    util::Json j = util::Json::object();
    j["category_id"] = util::json_uuid(r.CategoryID);
    j["category_name"] = r.CategoryName;
    j["total_revenue"] = r.TotalRevenue;
    j["total_quantity"] = r.TotalQuantity;
    j["product_count"] = r.ProductCount;
    j["order_count"] = r.OrderCount;
    return j;
}

// The dashboard's single block of totals, placed under "overview" and not passed through
// list_json.
util::Json overview_json(const models::DashboardOverview& r) {
    util::Json j = util::Json::object();
    j["total_sales"] = r.TotalSales;
    j["total_orders"] = r.TotalOrders;
    j["average_order_value"] = r.AverageOrderValue;
    j["total_customers"] = r.TotalCustomers;
    j["voided_orders"] = r.VoidedOrders;
    j["refunded_orders"] = r.RefundedOrders;
    return j;
}

// Totals for the whole window; the keys carry a total_ prefix where profit_row uses the bare name,
// so "total_revenue" here is "revenue" there.
util::Json profit_summary_json(const models::ProfitLossSummary& r) {
    util::Json j = util::Json::object();
    j["total_revenue"] = r.TotalRevenue;
    j["total_cost"] = r.TotalCost;
    j["gross_profit"] = r.GrossProfit;
    j["gross_profit_margin"] = r.GrossProfitMargin;
    j["total_tax"] = r.TotalTax;
    j["total_discount"] = r.TotalDiscount;
    j["net_profit"] = r.NetProfit;
    j["net_profit_margin"] = r.NetProfitMargin;
    j["total_orders"] = r.TotalOrders;
    j["average_profit"] = r.AverageProfit;
    j["profitability_ratio"] = r.ProfitabilityRatio;
    return j;
}

// One dated entry of the profit and loss "data" list; margins are taken from the model, not
// derived from revenue and cost here.
util::Json profit_row(const models::ProfitLossData& r) {
    util::Json j = util::Json::object();
    j["date"] = util::json_time(r.Date);
    j["revenue"] = r.Revenue;
    j["cost"] = r.Cost;
    j["gross_profit"] = r.GrossProfit;
    j["gross_profit_margin"] = r.GrossProfitMargin;
    j["tax"] = r.Tax;
    j["discount"] = r.Discount;
    j["net_profit"] = r.NetProfit;
    j["net_profit_margin"] = r.NetProfitMargin;
    j["orders"] = r.Orders;
    return j;
}

// One entry of "product_data": the same profit figures as profit_row without tax, discount and net
// profit, plus per-unit averages.
util::Json product_profit_row(const models::ProductProfitData& r) {
    util::Json j = util::Json::object();
    j["product_id"] = util::json_uuid(r.ProductID);
    j["product_name"] = r.ProductName;
    j["category_id"] = util::json_uuid(r.CategoryID);
    j["category_name"] = r.CategoryName;
    j["quantity_sold"] = r.QuantitySold;
    j["revenue"] = r.Revenue;
    j["cost"] = r.Cost;
    j["gross_profit"] = r.GrossProfit;
    j["gross_profit_margin"] = r.GrossProfitMargin;
    j["average_price"] = r.AveragePrice;
    j["average_cost"] = r.AverageCost;
    j["profit_per_unit"] = r.ProfitPerUnit;
    return j;
}

}  // namespace

models::PaymentMethodAnalyticsRequest PaymentMethodAnalyticsContractToModel(const contract::AnalyticsQuery& q) {
    auto r = window_request<models::PaymentMethodAnalyticsRequest>(q);
    // window_request does not touch GroupBy, so it is set here.
    r.GroupBy = q.GroupBy;
    return r;
}

models::SalesAnalyticsRequest SalesAnalyticsContractToModel(const contract::AnalyticsQuery& q) {
    // Sales needs the same window and GroupBy, so the payment method converter does the work. This
    // relies on its result being usable as a SalesAnalyticsRequest; if the two models diverge,
    // this needs its own body.
    return PaymentMethodAnalyticsContractToModel(q);
}

models::ProductAnalyticsRequest ProductAnalyticsContractToModel(const contract::AnalyticsQuery& q) {
    auto r = window_request<models::ProductAnalyticsRequest>(q);
    // Limit is passed on as received; no default or upper bound is applied here.
    r.Limit = q.Limit;
    return r;
}

models::ProductAnalyticsPerCategoryRequest ProductAnalyticsPerCategoryContractToModel(const contract::AnalyticsQuery& q) {
    // Only the window and the ids are passed on; GroupBy and Limit from the query are not used.
    return window_request<models::ProductAnalyticsPerCategoryRequest>(q);
}

models::DashboardAnalyticsRequest DashboardAnalyticsContractToModel(const contract::AnalyticsQuery& q) {
    return window_request<models::DashboardAnalyticsRequest>(q);
}

// Parses the dates directly instead of through read_window, which would hide a parse error behind
// zero times. The checks run in order: an unreadable date_from with an empty date_to is reported
// as a format error, not as a missing date.
Result<models::ProfitLossAnalyticsRequest> ProfitLossAnalyticsContractToModel(const contract::AnalyticsQuery& q) {
    auto range = util::ParseDateRangeToJakartaTime(q.DateFrom, q.DateTo);
    if (!range) return fail(range.error().wrap("invalid date format"));
    // A successful parse can still hold an empty side, so both are tested before they are
    // dereferenced below.
    if (!range->first || !range->second) return fail(Error::invalid("both date_from and date_to are required"));
    models::ProfitLossAnalyticsRequest r;
    r.OrganizationID = q.OrganizationID;
    r.OutletID = q.OutletID;
    r.DateFrom = *range->first;
    r.DateTo = *range->second;
    r.GroupBy = q.GroupBy;
    return r;
}

// The null test comes first because window_json and the lines after it dereference m; the other
// reply functions follow the same order.
util::Json PaymentMethodAnalyticsModelToContract(const models::PaymentMethodAnalyticsResponse* m) {
    if (!m) return nullptr;
    auto j = window_json(*m);
    j["group_by"] = m->GroupBy;
    util::Json s = util::Json::object();
    s["total_amount"] = m->Summary.TotalAmount;
    s["total_orders"] = m->Summary.TotalOrders;
    s["total_payments"] = m->Summary.TotalPayments;
    s["average_order_value"] = m->Summary.AverageOrderValue;
    // s is moved into the reply and must not be used after this line.
    j["summary"] = std::move(s);
    j["data"] = list_json(m->Data, payment_method_row, true);
    return j;
}

util::Json SalesAnalyticsModelToContract(const models::SalesAnalyticsResponse* m) {
    if (!m) return nullptr;
    auto j = window_json(*m);
    // "group_by" repeats the grouping stored in the result, not the one in the original query.
    j["group_by"] = m->GroupBy;
    util::Json s = util::Json::object();
    s["total_sales"] = m->Summary.TotalSales;
    s["total_orders"] = m->Summary.TotalOrders;
    s["total_items"] = m->Summary.TotalItems;
    s["average_order_value"] = m->Summary.AverageOrderValue;
    s["total_tax"] = m->Summary.TotalTax;
    s["total_discount"] = m->Summary.TotalDiscount;
    s["net_sales"] = m->Summary.NetSales;
    j["summary"] = std::move(s);
    j["data"] = list_json(m->Data, sales_row, true);
    return j;
}

// This reply has neither "group_by" nor "summary": just the window and the rows.
util::Json ProductAnalyticsModelToContract(const models::ProductAnalyticsResponse* m) {
    if (!m) return nullptr;
    auto j = window_json(*m);
    j["data"] = list_json(m->Data, product_row, true);
    return j;
}

util::Json ProductAnalyticsPerCategoryModelToContract(const models::ProductAnalyticsPerCategoryResponse* m) {
    if (!m) return nullptr;
    auto j = window_json(*m);
    j["data"] = list_json(m->Data, category_row, true);
    return j;
}

// Combines the row functions of the product, payment method and sales replies, so entries here
// have the same keys as in those replies. Each list is tested for emptiness separately, so one can
// be null while the others are arrays.
util::Json DashboardAnalyticsModelToContract(const models::DashboardAnalyticsResponse* m) {
    if (!m) return nullptr;
    auto j = window_json(*m);
    j["overview"] = overview_json(m->Overview);
    j["top_products"] = list_json(m->TopProducts, product_row, true);
    j["payment_methods"] = list_json(m->PaymentMethods, payment_method_row, true);
    j["recent_sales"] = list_json(m->RecentSales, sales_row, true);
    return j;
}

util::Json ProfitLossAnalyticsModelToContract(const models::ProfitLossAnalyticsResponse* m) {
    if (!m) return nullptr;
    auto j = window_json(*m);
    j["group_by"] = m->GroupBy;
    j["summary"] = profit_summary_json(m->Summary);
    // Passing false keeps both lists arrays even without rows, so a reader of this reply can loop
    // over them without a null test.
    j["data"] = list_json(m->Data, profit_row, false);
    j["product_data"] = list_json(m->ProductData, product_profit_row, false);
    return j;
}

}  // namespace pos::transformer
