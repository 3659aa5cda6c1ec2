/*
 * Answers sales, payment, product, category, dashboard and profit questions by running fixed SQL
 * aggregates and turning the rows into entities. The statement texts are assembled from shared
 * fragments when the namespace-scope constants are initialised, in organization-wide and
 * one-outlet pairs. A query method builds its positional parameters, then picks one of a pair by
 * whether an outlet was passed and, for a time series, by the bucket the grouping word maps to.
 * The rows go through a Scan function that reads them by column alias. Placeholders, parameter
 * order and aliases therefore have to be changed together.
 */
#include "internal/repository/analytics_repository.hpp"

#include <chrono>
#include <ctime>
#include <string>

#include "internal/repository/scan.hpp"

namespace pos::repository {

namespace {

// Each question has two statements: organization-wide, and narrowed to one
// outlet by a last condition. Statements that bucket by time have one pair per
// bucket expression; the grouping word only chooses among them.

std::string query(std::string_view head, std::string_view outlet_condition, std::string_view tail) {
    // The outlet condition has to land between the head's WHERE clause and the tail's GROUP BY,
    // which is why the text is kept in pieces. An empty condition gives the organization-wide
    // form. The views are copied into strings because two string_views have no + between them.
    return std::string(head) + std::string(outlet_condition) + std::string(tail);
}

// ---- payment methods: the payment's own time decides the window ----
constexpr std::string_view kPaymentMethodHead =
    "SELECT pm.id as payment_method_id, pm.name as payment_method_name, pm.type as payment_method_type, "
    "COALESCE(SUM(p.amount), 0) as total_amount, COUNT(DISTINCT p.order_id) as order_count, "
    "COUNT(p.id) as payment_count "
    "FROM payments p JOIN payment_methods pm ON p.payment_method_id = pm.id JOIN orders o ON p.order_id = o.id "
    "WHERE o.organization_id = $1 AND p.status = $2 AND p.created_at >= $3 AND p.created_at <= $4";
// A method with no matching payment has no row, since the grouping starts from payments. Two
// payments of 30 and 20 by one method on the same order give total_amount 50, order_count 1 and
// payment_count 2.
constexpr std::string_view kPaymentMethodTail = " GROUP BY pm.id, pm.name, pm.type ORDER BY total_amount DESC";
const db::Statement kPaymentMethods{"analytics_payment_methods",
                                    query(kPaymentMethodHead, "", kPaymentMethodTail)};
// Payments are narrowed through the outlet of the joined order, and $5 follows the four values
// that both forms share.
const db::Statement kPaymentMethodsOutlet{"analytics_payment_methods_outlet",
                                          query(kPaymentMethodHead, " AND o.outlet_id = $5", kPaymentMethodTail)};

// ---- sales series ----
// The daily report's statements (sales and profit series, profit summary and
// products) scan a whole period: they run as long-running statements, on a
// connection of their own and with the longer deadline.
// Line quantities are summed per order in a lateral sub-select, so an order
// adds its amounts once however many lines it has. Net sales is the total
// less tax: the total already has the discount taken off.
std::string sales_head(std::string_view bucket) {
    // An order of 100 with lines of 2 and 3 units adds 100 to sales, 1 to orders and 5 to items;
    // joining the lines directly would add the 100 twice. The left join keeps an order that has no
    // lines: its quantity is null, which SUM skips. The bucket goes into the text as it is, so it
    // must be one of the constants below and never caller input.
    return "SELECT " + std::string(bucket) +
           " as date, COALESCE(SUM(o.total_amount), 0) as sales, COUNT(o.id) as orders, "
           "COALESCE(SUM(oi.quantity), 0) as items, COALESCE(SUM(o.tax_amount), 0) as tax, "
           "COALESCE(SUM(o.discount_amount), 0) as discount, "
           "COALESCE(SUM(o.total_amount - o.tax_amount), 0) as net_sales "
           "FROM orders o LEFT JOIN LATERAL "
           "(SELECT SUM(order_items.quantity) AS quantity FROM order_items WHERE order_items.order_id = o.id) oi "
           "ON true "
           "WHERE o.organization_id = $1 AND o.is_void = $2 AND o.created_at >= $3 AND o.created_at <= $4";
}
// Here date is the select list's alias for the bucket expression. A bucket without orders yields
// no row, so the series can have gaps.
constexpr std::string_view kSalesTail = " GROUP BY date ORDER BY date ASC";
// DATE gives a plain calendar date, so daily sales rows take the midnight-UTC branch of
// read_bucket.
constexpr std::string_view kSalesDay = "DATE(o.created_at)";
// The hour, week and month expressions serve both the sales and the profit series, so both queries
// have to alias orders as o.
constexpr std::string_view kHour = "DATE_TRUNC('hour', o.created_at)";
// PostgreSQL starts a week on Monday. An order placed on a Wednesday falls in the bucket of the
// Monday before it, even when that Monday lies before the start of the window.
constexpr std::string_view kWeek = "DATE_TRUNC('week', o.created_at)";
constexpr std::string_view kMonth = "DATE_TRUNC('month', o.created_at)";
// Truncating to the day gives a timestamp rather than a date, so daily profit rows take the
// instant branch of read_bucket, unlike daily sales rows.
constexpr std::string_view kProfitDay = "DATE_TRUNC('day', o.created_at)";

// The sales statements are numbered for lines_params: organization, void flag, window start,
// window end, then the outlet as $5 in the outlet forms.
const db::Statement kSalesByDay{"analytics_sales_day", query(sales_head(kSalesDay), "", kSalesTail),
                                db::kLongRunning};
const db::Statement kSalesByDayOutlet{"analytics_sales_day_outlet",
                                      query(sales_head(kSalesDay), " AND o.outlet_id = $5", kSalesTail),
                                      db::kLongRunning};
const db::Statement kSalesByHour{"analytics_sales_hour", query(sales_head(kHour), "", kSalesTail), db::kLongRunning};
const db::Statement kSalesByHourOutlet{"analytics_sales_hour_outlet",
                                       query(sales_head(kHour), " AND o.outlet_id = $5", kSalesTail),
                                       db::kLongRunning};
const db::Statement kSalesByWeek{"analytics_sales_week", query(sales_head(kWeek), "", kSalesTail), db::kLongRunning};
const db::Statement kSalesByWeekOutlet{"analytics_sales_week_outlet",
                                       query(sales_head(kWeek), " AND o.outlet_id = $5", kSalesTail),
                                       db::kLongRunning};
const db::Statement kSalesByMonth{"analytics_sales_month", query(sales_head(kMonth), "", kSalesTail),
                                  db::kLongRunning};
const db::Statement kSalesByMonthOutlet{"analytics_sales_month_outlet",
                                        query(sales_head(kMonth), " AND o.outlet_id = $5", kSalesTail),
                                        db::kLongRunning};

// ---- products and categories: the lines of the window's orders that are not void ----
constexpr std::string_view kLinesFrom =
    " FROM order_items oi JOIN products p ON oi.product_id = p.id JOIN categories c ON p.category_id = c.id "
    "JOIN orders o ON oi.order_id = o.id "
    "WHERE o.organization_id = $1 AND o.is_void = $2 AND o.created_at >= $3 AND o.created_at <= $4";
// The strings and statements here are built at start-up in the order they are written, so a head
// has to stand above the statements that use it; otherwise they would read a string not yet
// constructed. average_price is weighted by quantity: 3 units for 30 and 1 unit for 6 give 36 / 4
// = 9. The CASE avoids dividing by a zero quantity.
const std::string kProductHead =
    std::string("SELECT p.id as product_id, p.name as product_name, c.id as category_id, c.name as category_name, "
                "COALESCE(SUM(oi.quantity), 0) as quantity_sold, COALESCE(SUM(oi.total_price), 0) as revenue, "
                "CASE WHEN SUM(oi.quantity) > 0 THEN COALESCE(SUM(oi.total_price), 0) / SUM(oi.quantity) "
                "ELSE 0 END as average_price, "
                "COUNT(DISTINCT oi.order_id) as order_count") +
    std::string(kLinesFrom);
// The row limit is the last placeholder, so its number shifts: $5 here, $6 once the outlet takes
// $5.
const db::Statement kProducts{"analytics_products",
                              kProductHead + " GROUP BY p.id, p.name, c.id, c.name ORDER BY revenue DESC LIMIT $5"};
const db::Statement kProductsOutlet{
    "analytics_products_outlet",
    kProductHead + " AND o.outlet_id = $5 GROUP BY p.id, p.name, c.id, c.name ORDER BY revenue DESC LIMIT $6"};

// product_count covers products with at least one line in the window, not the size of the
// category, because the joins start from order lines. An order with three lines in one category
// counts once in its order_count.
const std::string kCategoryHead =
    std::string("SELECT c.id as category_id, c.name as category_name, "
                "COALESCE(SUM(oi.total_price), 0) as total_revenue, COALESCE(SUM(oi.quantity), 0) as total_quantity, "
                "COUNT(DISTINCT p.id) as product_count, COUNT(DISTINCT oi.order_id) as order_count") +
    std::string(kLinesFrom);
constexpr std::string_view kCategoryTail = " GROUP BY c.id, c.name ORDER BY total_revenue DESC";
const db::Statement kCategories{"analytics_categories", query(kCategoryHead, "", kCategoryTail)};
const db::Statement kCategoriesOutlet{"analytics_categories_outlet",
                                      query(kCategoryHead, " AND o.outlet_id = $5", kCategoryTail)};

// ---- dashboard overview: voided orders drop out of the sales figures only ----
constexpr std::string_view kValidTotal = "COALESCE(SUM(CASE WHEN o.is_void = false THEN o.total_amount ELSE 0 END), 0)";
// A CASE without ELSE gives null for a voided order and COUNT skips nulls, so voided orders drop
// out without a WHERE condition.
constexpr std::string_view kValidCount = "COUNT(CASE WHEN o.is_void = false THEN o.id END)";
// The void flag is tested in the select list because filtering it in WHERE would leave
// voided_orders at 0. Orders of 100 and 50 plus a voided 30 give total_sales 150, total_orders 2,
// average_order_value 75 and voided_orders 1. The voided order's customer still counts in
// total_customers, while a null customer id is skipped. The count is tested before the division,
// so a window holding nothing but voided orders averages 0.
const std::string kDashboardHead =
    "SELECT " + std::string(kValidTotal) + " as total_sales, " + std::string(kValidCount) +
    " as total_orders, CASE WHEN " + std::string(kValidCount) + " > 0 THEN " + std::string(kValidTotal) + " / " +
    std::string(kValidCount) +
    " ELSE 0 END as average_order_value, "
    "COUNT(DISTINCT o.customer_id) as total_customers, "
    "COUNT(CASE WHEN o.is_void = true THEN o.id END) as voided_orders, "
    "COUNT(CASE WHEN o.is_refund = true THEN o.id END) as refunded_orders "
    "FROM orders o WHERE o.organization_id = $1 AND o.created_at >= $2 AND o.created_at <= $3";
// With no void flag to bind, the window is $2 and $3 here and the outlet $4. window_params matches
// this numbering; lines_params does not.
const db::Statement kDashboard{"analytics_dashboard", kDashboardHead};
const db::Statement kDashboardOutlet{"analytics_dashboard_outlet", kDashboardHead + " AND o.outlet_id = $4"};

// ---- profit and loss: completed, fully paid orders neither voided nor refunded ----
// Net profit is the total less cost: the total already has the discount taken
// off, so the discount is not subtracted a second time.
constexpr std::string_view kProfitWhere =
    " WHERE o.organization_id = $1 AND o.status = $2 AND o.payment_status = $3 "
    "AND o.is_void = false AND o.is_refund = false AND o.created_at >= $4 AND o.created_at <= $5";
// Follows the five values that kProfitWhere uses, so profit_params has to add the outlet last.
constexpr std::string_view kProfitOutlet = " AND o.outlet_id = $6";
// Revenue 200 with cost 150 gives (50 / 200) * 100 = 25. When no order matches, SUM is null, the
// comparison is not true and ELSE supplies 0, so no COALESCE is needed.
constexpr std::string_view kGrossMargin =
    "CASE WHEN SUM(o.total_amount) > 0 THEN (SUM(o.total_amount - o.total_cost) / SUM(o.total_amount)) * 100 "
    "ELSE 0 END as gross_profit_margin";
// The same ratio as the gross margin, so both columns carry the same value; it has its own alias
// because the scanners read the two separately.
constexpr std::string_view kNetMargin =
    "CASE WHEN SUM(o.total_amount) > 0 THEN (SUM(o.total_amount - o.total_cost) / SUM(o.total_amount)) * 100 "
    "ELSE 0 END as net_profit_margin";

// profitability_ratio is measured against cost, where the margins are measured against revenue:
// revenue 200 and cost 150 give 50 / 150 * 100, about 33.3, beside a margin of 25. There is no
// GROUP BY, so the statement returns exactly one row, with zeros when no order qualifies, which
// suits ScanOne.
const std::string kProfitSummaryHead =
    "SELECT COALESCE(SUM(o.total_amount), 0) as total_revenue, COALESCE(SUM(o.total_cost), 0) as total_cost, "
    "COALESCE(SUM(o.total_amount - o.total_cost), 0) as gross_profit, " +
    std::string(kGrossMargin) +
    ", COALESCE(SUM(o.tax_amount), 0) as total_tax, COALESCE(SUM(o.discount_amount), 0) as total_discount, "
    "COALESCE(SUM(o.total_amount - o.total_cost), 0) as net_profit, " +
    std::string(kNetMargin) +
    ", COUNT(o.id) as total_orders, "
    "CASE WHEN COUNT(o.id) > 0 THEN SUM(o.total_amount - o.total_cost) / COUNT(o.id) ELSE 0 END as average_profit, "
    "CASE WHEN SUM(o.total_cost) > 0 THEN (SUM(o.total_amount - o.total_cost) / SUM(o.total_cost)) * 100 "
    "ELSE 0 END as profitability_ratio "
    "FROM orders o" +
    std::string(kProfitWhere);
// The head already ends in its WHERE clause, so it is a whole statement on its own and the outlet
// form just appends one more condition.
const db::Statement kProfitSummary{"analytics_profit_summary", kProfitSummaryHead, db::kLongRunning};
const db::Statement kProfitSummaryOutlet{"analytics_profit_summary_outlet",
                                         kProfitSummaryHead + std::string(kProfitOutlet), db::kLongRunning};

// Ends inside the WHERE clause so that profit_series can still append the outlet condition. It
// reads orders without joining their lines, so an order adds its amounts once.
std::string profit_series_head(std::string_view bucket) {
    return "SELECT " + std::string(bucket) +
           " as date, COALESCE(SUM(o.total_amount), 0) as revenue, COALESCE(SUM(o.total_cost), 0) as cost, "
           "COALESCE(SUM(o.total_amount - o.total_cost), 0) as gross_profit, " +
           std::string(kGrossMargin) +
           ", COALESCE(SUM(o.tax_amount), 0) as tax, COALESCE(SUM(o.discount_amount), 0) as discount, "
           "COALESCE(SUM(o.total_amount - o.total_cost), 0) as net_profit, " +
           std::string(kNetMargin) + ", COUNT(o.id) as orders FROM orders o" + std::string(kProfitWhere);
}
std::string profit_series(std::string_view bucket, bool outlet) {
    // The bucket expression is repeated in GROUP BY and ORDER BY instead of the alias, so the
    // three copies must come from the same argument. The outlet condition has to come before GROUP
    // BY to remain part of WHERE.
    return profit_series_head(bucket) + (outlet ? std::string(kProfitOutlet) : std::string()) + " GROUP BY " +
           std::string(bucket) + " ORDER BY " + std::string(bucket) + " ASC";
}
const db::Statement kProfitByDay{"analytics_profit_day", profit_series(kProfitDay, false), db::kLongRunning};
const db::Statement kProfitByDayOutlet{"analytics_profit_day_outlet", profit_series(kProfitDay, true),
                                       db::kLongRunning};
const db::Statement kProfitByHour{"analytics_profit_hour", profit_series(kHour, false), db::kLongRunning};
const db::Statement kProfitByHourOutlet{"analytics_profit_hour_outlet", profit_series(kHour, true), db::kLongRunning};
const db::Statement kProfitByWeek{"analytics_profit_week", profit_series(kWeek, false), db::kLongRunning};
const db::Statement kProfitByWeekOutlet{"analytics_profit_week_outlet", profit_series(kWeek, true), db::kLongRunning};
const db::Statement kProfitByMonth{"analytics_profit_month", profit_series(kMonth, false), db::kLongRunning};
const db::Statement kProfitByMonthOutlet{"analytics_profit_month_outlet", profit_series(kMonth, true),
                                         db::kLongRunning};

// Revenue and cost come from the order lines here, not from the order totals that the summary
// uses. The average columns are plain averages over lines, not weighted by quantity: a line of 3
// units at 10 and a line of 1 unit at 6 average 8, where kProductHead would give 9.
const std::string kProfitProductsHead =
    "SELECT p.id as product_id, p.name as product_name, c.id as category_id, c.name as category_name, "
    "SUM(oi.quantity) as quantity_sold, SUM(oi.total_price) as revenue, SUM(oi.total_cost) as cost, "
    "SUM(oi.total_price - oi.total_cost) as gross_profit, "
    "CASE WHEN SUM(oi.total_price) > 0 THEN (SUM(oi.total_price - oi.total_cost) / SUM(oi.total_price)) * 100 "
    "ELSE 0 END as gross_profit_margin, "
    "AVG(oi.unit_price) as average_price, AVG(oi.unit_cost) as average_cost, "
    "AVG(oi.unit_price - oi.unit_cost) as profit_per_unit "
    "FROM order_items oi JOIN orders o ON oi.order_id = o.id JOIN products p ON oi.product_id = p.id "
    "JOIN categories c ON p.category_id = c.id" +
    std::string(kProfitWhere);
// The fixed limit keeps the 20 products with the highest gross profit, so the list need not add up
// to the summary.
constexpr std::string_view kProfitProductsTail =
    " GROUP BY p.id, p.name, c.id, c.name ORDER BY gross_profit DESC LIMIT 20";
const db::Statement kProfitProducts{"analytics_profit_products", query(kProfitProductsHead, "", kProfitProductsTail),
                                    db::kLongRunning};
const db::Statement kProfitProductsOutlet{"analytics_profit_products_outlet",
                                          query(kProfitProductsHead, kProfitOutlet, kProfitProductsTail),
                                          db::kLongRunning};

// The bucket of a grouping word, compared exactly; anything else is a day.
enum class Bucket { Day, Hour, Week, Month };
Bucket bucket_of(const std::string& groupBy) {
    // The comparison is case-sensitive: "Hour" falls through to Day, as does an unknown word such
    // as "year", so the caller gets a daily series and no error.
    if (groupBy == "hour") return Bucket::Hour;
    if (groupBy == "week") return Bucket::Week;
    if (groupBy == "month") return Bucket::Month;
    return Bucket::Day;
}

// The statements are namespace-scope constants, so the returned reference stays valid for as long
// as queries run.
const db::Statement& sales_statement(Bucket b, bool outlet) {
    switch (b) {
        case Bucket::Hour: return outlet ? kSalesByHourOutlet : kSalesByHour;
        case Bucket::Week: return outlet ? kSalesByWeekOutlet : kSalesByWeek;
        case Bucket::Month: return outlet ? kSalesByMonthOutlet : kSalesByMonth;
        // Day leaves the switch and is served by the last return. With no default label, a
        // compiler can warn when a new Bucket value has no case here.
        case Bucket::Day: break;
    }
    return outlet ? kSalesByDayOutlet : kSalesByDay;
}

// Has to cover the same buckets as sales_statement. The two are not interchangeable: these
// statements need profit_params, the sales ones lines_params.
const db::Statement& profit_statement(Bucket b, bool outlet) {
    switch (b) {
        case Bucket::Hour: return outlet ? kProfitByHourOutlet : kProfitByHour;
        case Bucket::Week: return outlet ? kProfitByWeekOutlet : kProfitByWeek;
        case Bucket::Month: return outlet ? kProfitByMonthOutlet : kProfitByMonth;
        case Bucket::Day: break;
    }
    return outlet ? kProfitByDayOutlet : kProfitByDay;
}

// An instant as the server's local zone writes it.
util::Timestamp in_local_zone(const util::Timestamp& t) {
    // Floor rounds towards earlier times, so half a second before 1970 becomes second -1, not 0.
    // The cast back to the system clock's own duration is needed because to_time_t accepts only
    // that time_point type.
    const std::time_t secs = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            std::chrono::floor<std::chrono::seconds>(t.utc)));
    std::tm tm{};
    // localtime_r fills the tm passed in rather than a shared buffer, so parallel calls do not
    // overwrite each other's result.
    localtime_r(&secs, &tm);
    // The instant keeps its full precision and only the offset is replaced. tm_gmtoff is the
    // number of seconds east of UTC in force at that instant, daylight saving included: seven
    // hours ahead gives 25200.
    return util::Timestamp{t.utc, static_cast<int>(tm.tm_gmtoff)};
}

// A bucket start: a calendar date ("2025-01-15") reads as midnight UTC of that
// date, an instant as that instant in the server's local zone.
util::Timestamp read_bucket(const RowReader& r) {
    const std::string text = r.text("date");
    // A year-month-day date is 10 characters and a timestamp's text is longer, so the length tells
    // them apart. If the parse fails, the value is read as an instant instead.
    if (text.size() == 10) {
        auto midnight = util::parse_pg_timestamptz(text + " 00:00:00+00");
        if (midnight) return *midnight;
    }
    return in_local_zone(r.time("date"));
}

// organization, then the window, then the outlet when given.
db::Params window_params(const util::Uuid& org, const util::Timestamp& from, const util::Timestamp& to) {
    // Fits the dashboard statements, which have no status or void flag between the organization
    // and the window. The outlet is not added here, so the caller appends it.
    return db::Params().add(org).add(from).add(to);
}

db::Params profit_params(const util::Uuid& org, const std::optional<util::Uuid>& outlet, const util::Timestamp& from,
                         const util::Timestamp& to) {
    db::Params p;
    // The two equal words fill $2 and $3, the order status and the payment status, so neither is
    // redundant. The order of these calls fixes the placeholder numbers.
    p.add(org).add("completed").add("completed").add(from).add(to);
    // Added only when given, because the organization-wide statements have no $6 to receive it.
    if (outlet) p.add(*outlet);
    return p;
}

db::Params lines_params(const util::Uuid& org, const std::optional<util::Uuid>& outlet, const util::Timestamp& from,
                        const util::Timestamp& to) {
    db::Params p;
    // The false fills the condition o.is_void = $2. The sales, product and category statements
    // share this numbering through the optional outlet.
    p.add(org).add(false).add(from).add(to);
    if (outlet) p.add(*outlet);
    return p;
}

}  // namespace

// The names read here must match the aliases in kDashboardHead. The other Scan functions are tied
// to their statements in the same way, so an alias has to be renamed on both sides.
entities::DashboardOverview ScanDashboardOverviewRow(const db::Row& row, std::string_view prefix) {
    RowReader r(row, prefix);
    entities::DashboardOverview d;
    d.TotalSales = r.number("total_sales");
    d.TotalOrders = r.integer("total_orders");
    d.AverageOrderValue = r.number("average_order_value");
    d.TotalCustomers = r.integer("total_customers");
    d.VoidedOrders = r.integer("voided_orders");
    d.RefundedOrders = r.integer("refunded_orders");
    return d;
}

// One function serves both the organization-wide and the outlet statement, because they share a
// select list and differ only in their conditions.
entities::PaymentMethodAnalytics ScanPaymentMethodAnalyticsRow(const db::Row& row, std::string_view prefix) {
    RowReader r(row, prefix);
    entities::PaymentMethodAnalytics a;
    a.PaymentMethodID = r.uuid("payment_method_id");
    a.PaymentMethodName = r.text("payment_method_name");
    a.PaymentMethodType = r.text("payment_method_type");
    a.TotalAmount = r.number("total_amount");
    a.OrderCount = r.integer("order_count");
    a.PaymentCount = r.integer("payment_count");
    return a;
}

entities::SalesAnalytics ScanSalesAnalyticsRow(const db::Row& row, std::string_view prefix) {
    RowReader r(row, prefix);
    entities::SalesAnalytics a;
    // Daily rows arrive as a date, hourly, weekly and monthly ones as a timestamp; read_bucket
    // accepts both.
    a.Date = read_bucket(r);
    a.Sales = r.number("sales");
    a.Orders = r.integer("orders");
    a.Items = r.integer("items");
    a.Tax = r.number("tax");
    a.Discount = r.number("discount");
    // Already computed by the database: a total of 110 with 10 tax gives 100.
    a.NetSales = r.number("net_sales");
    return a;
}

entities::ProductAnalytics ScanProductAnalyticsRow(const db::Row& row, std::string_view prefix) {
    RowReader r(row, prefix);
    entities::ProductAnalytics a;
    a.ProductID = r.uuid("product_id");
    a.ProductName = r.text("product_name");
    a.CategoryID = r.uuid("category_id");
    a.CategoryName = r.text("category_name");
    a.QuantitySold = r.integer("quantity_sold");
    a.Revenue = r.number("revenue");
    a.AveragePrice = r.number("average_price");
    a.OrderCount = r.integer("order_count");
    return a;
}

entities::ProductAnalyticsPerCategory ScanProductAnalyticsPerCategoryRow(const db::Row& row,
                                                                          std::string_view prefix) {
    RowReader r(row, prefix);
    entities::ProductAnalyticsPerCategory a;
    a.CategoryID = r.uuid("category_id");
    a.CategoryName = r.text("category_name");
    a.TotalRevenue = r.number("total_revenue");
    a.TotalQuantity = r.integer("total_quantity");
    a.ProductCount = r.integer("product_count");
    a.OrderCount = r.integer("order_count");
    return a;
}

entities::ProfitLossSummary ScanProfitLossSummaryRow(const db::Row& row, std::string_view prefix) {
    RowReader r(row, prefix);
    entities::ProfitLossSummary m;
    m.TotalRevenue = r.number("total_revenue");
    m.TotalCost = r.number("total_cost");
    m.GrossProfit = r.number("gross_profit");
    // The margins and the ratio come from the statement as percentages, so 25 means 25 %, not
    // 0.25.
    m.GrossProfitMargin = r.number("gross_profit_margin");
    m.TotalTax = r.number("total_tax");
    m.TotalDiscount = r.number("total_discount");
    m.NetProfit = r.number("net_profit");
    m.NetProfitMargin = r.number("net_profit_margin");
    m.TotalOrders = r.integer("total_orders");
    m.AverageProfit = r.number("average_profit");
    m.ProfitabilityRatio = r.number("profitability_ratio");
    return m;
}

entities::ProfitLossData ScanProfitLossDataRow(const db::Row& row, std::string_view prefix) {
    RowReader r(row, prefix);
    entities::ProfitLossData d;
    d.Date = read_bucket(r);
    d.Revenue = r.number("revenue");
    d.Cost = r.number("cost");
    d.GrossProfit = r.number("gross_profit");
    d.GrossProfitMargin = r.number("gross_profit_margin");
    d.Tax = r.number("tax");
    d.Discount = r.number("discount");
    d.NetProfit = r.number("net_profit");
    d.NetProfitMargin = r.number("net_profit_margin");
    d.Orders = r.integer("orders");
    return d;
}

entities::ProductProfitData ScanProductProfitDataRow(const db::Row& row, std::string_view prefix) {
    RowReader r(row, prefix);
    entities::ProductProfitData d;
    d.ProductID = r.uuid("product_id");
    d.ProductName = r.text("product_name");
    d.CategoryID = r.uuid("category_id");
    d.CategoryName = r.text("category_name");
    d.QuantitySold = r.integer("quantity_sold");
    d.Revenue = r.number("revenue");
    d.Cost = r.number("cost");
    d.GrossProfit = r.number("gross_profit");
    d.GrossProfitMargin = r.number("gross_profit_margin");
    // An average over lines, so AveragePrice times QuantitySold need not equal Revenue: 3 units at
    // 10 and 1 unit at 6 give 8 * 4 = 32 against a revenue of 36.
    d.AveragePrice = r.number("average_price");
    d.AverageCost = r.number("average_cost");
    d.ProfitPerUnit = r.number("profit_per_unit");
    return d;
}

Result<entities::DashboardOverview> AnalyticsRepositoryImpl::GetDashboardOverview(
    const appcontext::Context& ctx, const util::Uuid& organizationID, const std::optional<util::Uuid>& outletID,
    const util::Timestamp& dateFrom, const util::Timestamp& dateTo) {
    auto params = window_params(organizationID, dateFrom, dateTo);
    // Becomes $4, directly after the window.
    if (outletID) params.add(*outletID);
    // The lambda holds params by reference, so it must not run after this method has returned.
    // outletID decides both whether the outlet was bound and which statement runs; if the two
    // disagreed, the parameter count would not match the placeholders.
    return db_->run<entities::DashboardOverview>(ctx, [&](db::Session& s) {
        return ScanOne(s.exec(outletID ? kDashboardOutlet : kDashboard, params), ScanDashboardOverviewRow);
    });
}

Result<std::vector<entities::PaymentMethodAnalytics>> AnalyticsRepositoryImpl::GetPaymentMethodAnalytics(
    const appcontext::Context& ctx, const util::Uuid& organizationID, const std::optional<util::Uuid>& outletID,
    const util::Timestamp& dateFrom, const util::Timestamp& dateTo) {
    db::Params params;
    // Bound by hand because $2 is the payment status here, where lines_params would put a void
    // flag and window_params the window's start.
    params.add(organizationID).add("completed").add(dateFrom).add(dateTo);
    if (outletID) params.add(*outletID);
    return db_->run<std::vector<entities::PaymentMethodAnalytics>>(ctx, [&](db::Session& s) {
        return ScanRows(s.exec(outletID ? kPaymentMethodsOutlet : kPaymentMethods, params),
                        ScanPaymentMethodAnalyticsRow);
    });
}

Result<std::vector<entities::ProductAnalytics>> AnalyticsRepositoryImpl::GetProductAnalytics(
    const appcontext::Context& ctx, const util::Uuid& organizationID, const std::optional<util::Uuid>& outletID,
    const util::Timestamp& dateFrom, const util::Timestamp& dateTo, std::int64_t limit) {
    auto params = lines_params(organizationID, outletID, dateFrom, dateTo);
    // Must come after the optional outlet: the limit is then $5 or $6, matching the LIMIT of the
    // chosen statement.
    params.add(limit);
    return db_->run<std::vector<entities::ProductAnalytics>>(ctx, [&](db::Session& s) {
        return ScanRows(s.exec(outletID ? kProductsOutlet : kProducts, params), ScanProductAnalyticsRow);
    });
}

Result<std::vector<entities::ProductAnalyticsPerCategory>> AnalyticsRepositoryImpl::GetProductAnalyticsPerCategory(
    const appcontext::Context& ctx, const util::Uuid& organizationID, const std::optional<util::Uuid>& outletID,
    const util::Timestamp& dateFrom, const util::Timestamp& dateTo) {
    // The category statements take the shared parameters as they are; they have no LIMIT, so the
    // list covers each category with a line in the window.
    const auto params = lines_params(organizationID, outletID, dateFrom, dateTo);
    return db_->run<std::vector<entities::ProductAnalyticsPerCategory>>(ctx, [&](db::Session& s) {
        return ScanRows(s.exec(outletID ? kCategoriesOutlet : kCategories, params),
                        ScanProductAnalyticsPerCategoryRow);
    });
}

Result<entities::ProfitLossAnalytics> AnalyticsRepositoryImpl::GetProfitLossAnalytics(
    const appcontext::Context& ctx, const util::Uuid& organizationID, const std::optional<util::Uuid>& outletID,
    const util::Timestamp& dateFrom, const util::Timestamp& dateTo, const std::string& groupBy) {
    // One parameter list serves the three statements, because they are all built on kProfitWhere
    // and number their placeholders alike.
    const auto params = profit_params(organizationID, outletID, dateFrom, dateTo);
    const bool outlet = outletID.has_value();

    // Three statements one after the other, no transaction; the first failure ends it.
    auto summary = db_->run<entities::ProfitLossSummary>(ctx, [&](db::Session& s) {
        // This statement has a row even when no order qualifies, so an empty window reaches the
        // scanner as zeros.
        return ScanOne(s.exec(outlet ? kProfitSummaryOutlet : kProfitSummary, params), ScanProfitLossSummaryRow);
    });
    if (!summary) return fail(summary.error());
    // Runs separately from the summary, so an order completed in between can appear in the series
    // but not in the totals.
    auto series = db_->run<std::vector<entities::ProfitLossData>>(ctx, [&](db::Session& s) {
        return ScanRows(s.exec(profit_statement(bucket_of(groupBy), outlet), params), ScanProfitLossDataRow);
    });
    if (!series) return fail(series.error());
    auto products = db_->run<std::vector<entities::ProductProfitData>>(ctx, [&](db::Session& s) {
        return ScanRows(s.exec(outlet ? kProfitProductsOutlet : kProfitProducts, params), ScanProductProfitDataRow);
    });
    if (!products) return fail(products.error());

    entities::ProfitLossAnalytics out;
    out.Summary = *summary;
    // The vectors are moved to avoid copying their rows; series and products are not read after
    // this.
    out.Data = std::move(*series);
    out.ProductData = std::move(*products);
    return out;
}

Result<std::vector<entities::SalesAnalytics>> AnalyticsRepositoryImpl::GetSalesAnalytics(
    const appcontext::Context& ctx, const util::Uuid& organizationID, const std::optional<util::Uuid>& outletID,
    const util::Timestamp& dateFrom, const util::Timestamp& dateTo, const std::string& groupBy) {
    // Sales are summed from orders, yet lines_params fits, because these statements also bind the
    // void flag as $2 and the window as $3 and $4.
    const auto params = lines_params(organizationID, outletID, dateFrom, dateTo);
    return db_->run<std::vector<entities::SalesAnalytics>>(ctx, [&](db::Session& s) {
        return ScanRows(s.exec(sales_statement(bucket_of(groupBy), outletID.has_value()), params),
                        ScanSalesAnalyticsRow);
    });
}

}  // namespace pos::repository
