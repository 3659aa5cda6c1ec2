// The analytics routes over real HTTP and PostgreSQL, on a small data set whose
// figures are worked out by hand below. Times are Asia/Jakarta (+07:00); the
// window is 14-01-2025 to 15-01-2025, and two orders sit either side of the
// Jakarta midnight that starts the 15th (both on 14 January in UTC).

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/api/sales_data.hpp"

namespace pos::apitest {
namespace {

using json = nlohmann::ordered_json;

class AnalyticsApi : public SalesDataTest {
protected:
    void SetUp() override {
        SalesDataTest::SetUp();
        t_ = make_tenant("Analytics Org");
        org_ = util::to_string(t_.organization_id);
        user_ = t_.admin.id;
        o1_ = util::to_string(t_.outlet_id);
        o2_ = util::to_string(make_outlet(t_.organization_id, "Second Outlet"));

        drinks_ = category("Drinks");
        food_ = category("Food");
        coffee_ = product("Coffee", drinks_);
        tea_ = product("Tea", drinks_);
        cake_ = product("Cake", food_);
        ghost_ = product("Ghost", util::to_string(util::new_uuid()));  // its category row is gone
        const std::string k1 = util::to_string(util::new_uuid()), k2 = util::to_string(util::new_uuid()),
                          k3 = util::to_string(util::new_uuid());

        // A1: before the Jakarta midnight, two lines, discount 5.
        a1_ = order(o1_, "2025-01-14T23:30:00+07:00", "completed", "completed", 100, 10, 5, 105, 50, false, false, k1);
        line(a1_, coffee_, 2, 30, 15);
        line(a1_, cake_, 1, 40, 20);
        // A2: after it.
        a2_ = order(o1_, "2025-01-15T00:30:00+07:00", "completed", "completed", 50, 5, 0, 55, 15, false, false, k1);
        line(a2_, tea_, 5, 10, 3);
        // A3: pending, no customer.
        a3_ = order(o1_, "2025-01-15T10:00:00+07:00", "pending", "pending", 30, 3, 0, 33, 10, false, false, "");
        line(a3_, coffee_, 1, 30, 10);
        // A4: voided.
        a4_ = order(o1_, "2025-01-15T11:00:00+07:00", "cancelled", "pending", 40, 4, 0, 44, 20, true, false, k2);
        line(a4_, cake_, 1, 40, 20);
        // A5: completed and paid, then refunded.
        a5_ = order(o1_, "2025-01-15T12:00:00+07:00", "completed", "completed", 30, 3, 0, 33, 10, false, true, k3);
        line(a5_, coffee_, 1, 30, 10);
        // A6: the other outlet, a product without category.
        a6_ = order(o2_, "2025-01-15T13:00:00+07:00", "completed", "completed", 40, 0, 0, 40, 5, false, false, "");
        line(a6_, ghost_, 1, 40, 5);
        // A7: the day before the window; A8: the first instant after it.
        a7_ = order(o1_, "2025-01-13T12:00:00+07:00", "completed", "completed", 1000, 100, 0, 1100, 300, false, false,
                    "");
        line(a7_, coffee_, 10, 100, 30);
        a8_ = order(o1_, "2025-01-16T00:00:00+07:00", "completed", "completed", 500, 50, 0, 550, 100, false, false, "");
        line(a8_, coffee_, 5, 100, 20);

        // Another organization's sale in the window.
        auto other = make_tenant("Other Org");
        other_outlet_ = util::to_string(other.outlet_id);
        const auto b_cat = category("Drinks", util::to_string(other.organization_id));
        const auto b_prod = product("Coffee", b_cat, util::to_string(other.organization_id));
        const auto b1 = order(other_outlet_, "2025-01-15T10:00:00+07:00", "completed", "completed", 999, 0, 0, 999, 1,
                              false, false, "", util::to_string(other.organization_id));
        line(b1, b_prod, 1, 999, 1);

        // Payments: the payment's own time decides. Cash takes 25 + 35 + 40 (the
        // last for the voided A4), QRIS 80 (A1 again) + 220 (A7, created before
        // the window, paid inside it).
        cash_ = payment_method("Cash", "cash");
        qris_ = payment_method("QRIS", "qr");
        payment(a1_, cash_, 25, "completed", "2025-01-15T09:00:00+07:00");
        payment(a1_, qris_, 80, "completed", "2025-01-15T09:05:00+07:00");
        payment(a2_, cash_, 35, "completed", "2025-01-15T01:00:00+07:00");
        payment(a4_, cash_, 40, "completed", "2025-01-15T11:05:00+07:00");
        payment(a7_, qris_, 220, "completed", "2025-01-14T08:00:00+07:00");
        payment(a3_, cash_, 33, "pending", "2025-01-15T10:05:00+07:00");     // not completed
        payment(a8_, cash_, 550, "completed", "2025-01-16T00:10:00+07:00");  // after the window
        payment(a6_, qris_, 40, "completed", "2025-01-15T13:05:00+07:00");   // the other outlet
        payment(b1, qris_, 999, "completed", "2025-01-15T10:05:00+07:00");   // the other organization's order
    }

    static constexpr const char* kWindow = "date_from=14-01-2025&date_to=15-01-2025";

    // GET with the admin's token; the reply's "data" (the test fails unless 200).
    json data(const std::string& path) {
        auto r = get(path, t_.admin.token);
        EXPECT_EQ(r.status, 200) << path << " " << r.body;
        auto j = json::parse(r.body, nullptr, false);
        if (j.is_discarded() || !j.contains("data")) return json();
        return j["data"];
    }

    // {"success":false,"data":null,"errors":[{code, entity, cause}]} with 500.
    void expect_failure(const std::string& path, const std::string& code, const std::string& entity,
                        const std::string& cause) {
        auto r = get(path, t_.admin.token);
        EXPECT_EQ(r.status, 500) << path;
        nlohmann::ordered_json e{{"code", code}, {"entity", entity}, {"cause", cause}};
        nlohmann::ordered_json j{{"success", false}, {"data", nullptr}, {"errors", nlohmann::ordered_json::array({e})}};
        EXPECT_EQ(r.body, j.dump()) << path;
    }

    TestTenant t_;
    std::string o1_, o2_, other_outlet_;
    std::string drinks_, food_, coffee_, tea_, cake_, ghost_, cash_, qris_;
    std::string a1_, a2_, a3_, a4_, a5_, a6_, a7_, a8_;
};

// Day buckets are Jakarta calendar dates: A1 (14th 23:30) and A2 (15th 00:30)
// fall on two days. Each order adds its amounts once, however many lines it has
// (A1's two lines do not double its 105), and net sales is the total less tax
// (the total already has the discount off). The voided A4, the other outlet's
// A6 and everything outside the window are left out.
TEST_F(AnalyticsApi, SalesSeriesCountsEachOrderOnceInJakartaDays) {
    auto r = get(std::string("/api/v1/analytics/sales?") + kWindow, t_.admin.token);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body,
              R"({"success":true,"data":{"organization_id":")" + org_ + R"(","outlet_id":")" + o1_ +
                  R"(","date_from":"2025-01-14T00:00:00+07:00","date_to":"2025-01-15T23:59:59.999999999+07:00",)"
                  R"("group_by":"day","summary":{"total_sales":226,"total_orders":4,"total_items":10,)"
                  R"("average_order_value":56.5,"total_tax":21,"total_discount":5,"net_sales":205},"data":[)"
                  R"({"date":"2025-01-14T00:00:00Z","sales":105,"orders":1,"items":3,"tax":10,"discount":5,"net_sales":95},)"
                  R"({"date":"2025-01-15T00:00:00Z","sales":121,"orders":3,"items":7,"tax":11,"discount":0,"net_sales":110}]},)"
                  R"("errors":null})");
}

TEST_F(AnalyticsApi, SalesSeriesBucketsAndGroupingWords) {
    // A week bucket starts on Monday 13 January, 00:00 Jakarta time.
    auto week = data(std::string("/api/v1/analytics/sales?group_by=week&") + kWindow);
    ASSERT_EQ(week["data"].size(), 1u);
    EXPECT_EQ(util::parse_rfc3339(week["data"][0]["date"].get<std::string>())->utc,
              util::parse_rfc3339("2025-01-13T00:00:00+07:00")->utc);
    EXPECT_EQ(week["data"][0]["orders"], 4);
    EXPECT_EQ(week["group_by"], "week");
    // Hour buckets: A1's hour and the four hours of the 15th.
    auto hours = data(std::string("/api/v1/analytics/sales?group_by=hour&") + kWindow);
    ASSERT_EQ(hours["data"].size(), 4u);
    EXPECT_EQ(util::parse_rfc3339(hours["data"][0]["date"].get<std::string>())->utc,
              util::parse_rfc3339("2025-01-14T23:00:00+07:00")->utc);
    // An empty group_by echoes "day"; a word outside the list is refused.
    auto empty = data(std::string("/api/v1/analytics/sales?group_by=&") + kWindow);
    EXPECT_EQ(empty["group_by"], "day");
    EXPECT_EQ(empty["data"].size(), 2u);
    expect_failure(std::string("/api/v1/analytics/sales?group_by=year&") + kWindow, "internal_error",
                   "AnalyticsHandler::GetSalesAnalytics", "validation error: invalid group_by value: year");
}

TEST_F(AnalyticsApi, TheCallersOutletReplacesTheQuerysOutlet) {
    auto d = data(std::string("/api/v1/analytics/sales?outlet_id=") + o2_ + "&" + kWindow);
    EXPECT_EQ(d["outlet_id"], o1_);
    EXPECT_EQ(d["summary"]["total_orders"], 4);
    // A caller whose user row names no outlet matches no order.
    auto no_outlet = make_user(t_.organization_id, "manager");
    auto r = get(std::string("/api/v1/analytics/sales?") + kWindow, no_outlet.token);
    EXPECT_EQ(r.status, 200);
    auto j = json::parse(r.body);
    EXPECT_EQ(j["data"]["outlet_id"], "00000000-0000-0000-0000-000000000000");
    EXPECT_TRUE(j["data"]["data"].is_null());
    EXPECT_EQ(j["data"]["summary"]["total_sales"], 0);
}

// Cash: 25 (A1) + 35 (A2) + 40 (A4, voided but paid) = 100 over 3 orders;
// QRIS: 80 (A1) + 220 (A7, created before the window, paid in it) = 300 over 2.
// The pending payment, the one after the window, the other outlet's and the
// other organization's do not count.
TEST_F(AnalyticsApi, PaymentMethodsFollowThePaymentsTime) {
    auto d = data(std::string("/api/v1/analytics/payment-methods?") + kWindow);
    EXPECT_EQ(d["group_by"], "day");
    EXPECT_EQ(d["summary"].dump(),
              R"({"total_amount":400,"total_orders":5,"total_payments":5,"average_order_value":80})");
    EXPECT_EQ(d["data"].dump(),
              R"([{"payment_method_id":")" + qris_ +
                  R"(","payment_method_name":"QRIS","payment_method_type":"qr","total_amount":300,"order_count":2,)"
                  R"("payment_count":2,"percentage":75},{"payment_method_id":")" +
                  cash_ +
                  R"(","payment_method_name":"Cash","payment_method_type":"cash","total_amount":100,"order_count":3,)"
                  R"("payment_count":3,"percentage":25}])");
    // No completed payment in a window: no rows and zero figures.
    auto none = data("/api/v1/analytics/payment-methods?date_from=01-01-2024&date_to=02-01-2024");
    EXPECT_TRUE(none["data"].is_null());
    EXPECT_EQ(none["summary"].dump(),
              R"({"total_amount":0,"total_orders":0,"total_payments":0,"average_order_value":0})");
}

// Lines of the window's orders that are not void: Coffee 2 (A1) + 1 (A3) + 1 (A5)
// for 120; Tea 5 for 50; Cake 1 for 40 (A4's cake is void).
TEST_F(AnalyticsApi, ProductsAndCategories) {
    auto d = data(std::string("/api/v1/analytics/products?") + kWindow);
    EXPECT_EQ(d["data"].dump(),
              R"([{"product_id":")" + coffee_ + R"(","product_name":"Coffee","category_id":")" + drinks_ +
                  R"(","category_name":"Drinks","quantity_sold":4,"revenue":120,"average_price":30,"order_count":3},)"
                  R"({"product_id":")" + tea_ + R"(","product_name":"Tea","category_id":")" + drinks_ +
                  R"(","category_name":"Drinks","quantity_sold":5,"revenue":50,"average_price":10,"order_count":1},)"
                  R"({"product_id":")" + cake_ + R"(","product_name":"Cake","category_id":")" + food_ +
                  R"(","category_name":"Food","quantity_sold":1,"revenue":40,"average_price":40,"order_count":1}])");
    auto two = data(std::string("/api/v1/analytics/products?limit=2&") + kWindow);
    ASSERT_EQ(two["data"].size(), 2u);
    EXPECT_EQ(two["data"][1]["product_name"], "Tea");

    auto c = data(std::string("/api/v1/analytics/categories?") + kWindow);
    EXPECT_EQ(c["data"].dump(),
              R"([{"category_id":")" + drinks_ +
                  R"(","category_name":"Drinks","total_revenue":170,"total_quantity":9,"product_count":2,"order_count":4},)"
                  R"({"category_id":")" + food_ +
                  R"(","category_name":"Food","total_revenue":40,"total_quantity":1,"product_count":1,"order_count":1}])");
}

TEST_F(AnalyticsApi, ProductLimitChecks) {
    const std::string e = "AnalyticsHandler::GetProductAnalytics";
    for (const char* limit : {"0", "101", ""}) {
        expect_failure(std::string("/api/v1/analytics/products?limit=") + limit + "&" + kWindow, "internal_error", e,
                       "validation error: limit must be between 1 and 100");
    }
    auto r = get(std::string("/api/v1/analytics/products?limit=ten&") + kWindow, t_.admin.token);
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(json::parse(r.body)["errors"][0]["code"], "invalid_request");
}

// The overview covers the window (A1, A2, A3, A5 for sales; the voided A4
// counted apart; customers K1, K2, K3); recent sales are the seven days before
// the window's end, so A7 of the 13th appears there although it is outside the
// window, and a window long past still answers.
TEST_F(AnalyticsApi, DashboardCombinesTheFigures) {
    auto d = data(std::string("/api/v1/analytics/dashboard?") + kWindow);
    EXPECT_EQ(d["overview"].dump(),
              R"({"total_sales":226,"total_orders":4,"average_order_value":56.5,"total_customers":3,)"
              R"("voided_orders":1,"refunded_orders":1})");
    ASSERT_EQ(d["top_products"].size(), 3u);
    EXPECT_EQ(d["top_products"][0]["product_name"], "Coffee");
    ASSERT_EQ(d["payment_methods"].size(), 2u);
    EXPECT_EQ(d["payment_methods"][0]["percentage"], 75);
    EXPECT_EQ(d["recent_sales"].dump(),
              R"([{"date":"2025-01-13T00:00:00Z","sales":1100,"orders":1,"items":10,"tax":100,"discount":0,"net_sales":1000},)"
              R"({"date":"2025-01-14T00:00:00Z","sales":105,"orders":1,"items":3,"tax":10,"discount":5,"net_sales":95},)"
              R"({"date":"2025-01-15T00:00:00Z","sales":121,"orders":3,"items":7,"tax":11,"discount":0,"net_sales":110}])");
    EXPECT_FALSE(d.contains("summary"));
}

// Completed, fully paid orders neither voided nor refunded: A1, A2 and the
// other outlet's A6 (organization-wide without outlet_id). Revenue 105 + 55 + 40
// = 200, cost 50 + 15 + 5 = 70; net profit is the total less cost (the
// discount of A1 is already out of its total).
TEST_F(AnalyticsApi, ProfitAndLoss) {
    auto d = data(std::string("/api/v1/analytics/profit-loss?") + kWindow);
    EXPECT_FALSE(d.contains("outlet_id"));
    EXPECT_EQ(d["group_by"], "day");
    const auto& s = d["summary"];
    EXPECT_EQ(s["total_revenue"], 200);
    EXPECT_EQ(s["total_cost"], 70);
    EXPECT_EQ(s["gross_profit"], 130);
    EXPECT_EQ(s["gross_profit_margin"], 65);
    EXPECT_EQ(s["total_tax"], 15);
    EXPECT_EQ(s["total_discount"], 5);
    EXPECT_EQ(s["net_profit"], 130);
    EXPECT_EQ(s["net_profit_margin"], 65);
    EXPECT_EQ(s["total_orders"], 3);
    EXPECT_NEAR(s["average_profit"].get<double>(), 130.0 / 3, 1e-9);
    EXPECT_NEAR(s["profitability_ratio"].get<double>(), 130.0 / 70 * 100, 1e-9);

    // Day buckets start at Jakarta midnight.
    ASSERT_EQ(d["data"].size(), 2u);
    EXPECT_EQ(util::parse_rfc3339(d["data"][0]["date"].get<std::string>())->utc,
              util::parse_rfc3339("2025-01-14T00:00:00+07:00")->utc);
    EXPECT_EQ(d["data"][0]["revenue"], 105);
    EXPECT_EQ(d["data"][0]["net_profit"], 55);
    EXPECT_EQ(d["data"][1]["revenue"], 95);
    EXPECT_EQ(d["data"][1]["orders"], 2);

    // The product without category is missing; highest gross profit first.
    EXPECT_EQ(d["product_data"].dump(),
              R"([{"product_id":")" + tea_ + R"(","product_name":"Tea","category_id":")" + drinks_ +
                  R"(","category_name":"Drinks","quantity_sold":5,"revenue":50,"cost":15,"gross_profit":35,)"
                  R"("gross_profit_margin":70,"average_price":10,"average_cost":3,"profit_per_unit":7},)"
                  R"({"product_id":")" + coffee_ + R"(","product_name":"Coffee","category_id":")" + drinks_ +
                  R"(","category_name":"Drinks","quantity_sold":2,"revenue":60,"cost":30,"gross_profit":30,)"
                  R"("gross_profit_margin":50,"average_price":30,"average_cost":15,"profit_per_unit":15},)"
                  R"({"product_id":")" + cake_ + R"(","product_name":"Cake","category_id":")" + food_ +
                  R"(","category_name":"Food","quantity_sold":1,"revenue":40,"cost":20,"gross_profit":20,)"
                  R"("gross_profit_margin":50,"average_price":40,"average_cost":20,"profit_per_unit":20}])");

    // The query's outlet narrows it; another organization's outlet matches nothing.
    auto o1 = data(std::string("/api/v1/analytics/profit-loss?outlet_id=") + o1_ + "&" + kWindow);
    EXPECT_EQ(o1["outlet_id"], o1_);
    EXPECT_EQ(o1["summary"]["total_orders"], 2);
    EXPECT_EQ(o1["summary"]["total_revenue"], 160);
    auto foreign = data(std::string("/api/v1/analytics/profit-loss?outlet_id=") + other_outlet_ + "&" + kWindow);
    EXPECT_EQ(foreign["summary"]["total_orders"], 0);
    EXPECT_EQ(foreign["data"].dump(), "[]");
    EXPECT_EQ(foreign["product_data"].dump(), "[]");
}

TEST_F(AnalyticsApi, RequestChecks) {
    const std::string sales = "AnalyticsHandler::GetSalesAnalytics", pl = "AnalyticsHandler::GetProfitLossAnalytics";
    struct Case {
        std::string path, code, entity, cause;
    } cases[] = {
        {"/api/v1/analytics/sales?date_from=14-01-2025", "internal_error", sales,
         "validation error: date_to is required"},
        {"/api/v1/analytics/sales?date_to=15-01-2025", "internal_error", sales,
         "validation error: date_from is required"},
        // A date that does not parse leaves both dates unset.
        {"/api/v1/analytics/sales?date_from=2025-01-14&date_to=15-01-2025", "internal_error", sales,
         "validation error: date_from is required"},
        {"/api/v1/analytics/sales?date_from=31-01-2025&date_to=01-01-2025", "internal_error", sales,
         "validation error: date_from cannot be after date_to"},
        {"/api/v1/analytics/profit-loss?date_from=14-01-2025", "invalid_request", pl,
         "both date_from and date_to are required"},
        {"/api/v1/analytics/profit-loss?date_from=31-01-2025&date_to=01-01-2025", "internal_error", pl,
         "validation error: date_from cannot be after date_to"},
        {std::string("/api/v1/analytics/profit-loss?group_by=year&") + kWindow, "internal_error", pl,
         "validation error: invalid group_by value, must be one of: hour, day, week, month"},
    };
    for (const auto& c : cases) expect_failure(c.path, c.code, c.entity, c.cause);

    // Malformed dates and UUIDs are the binder's and the parser's failures.
    for (const std::string& path :
         {std::string("/api/v1/analytics/profit-loss?date_from=2025-01-14&date_to=15-01-2025"),
          std::string("/api/v1/analytics/sales?outlet_id=nope&") + kWindow}) {
        auto r = get(path, t_.admin.token);
        EXPECT_EQ(r.status, 500) << path;
        EXPECT_EQ(json::parse(r.body)["errors"][0]["code"], "invalid_request") << path;
    }
    auto r = get("/api/v1/analytics/profit-loss?date_from=2025-01-14&date_to=15-01-2025", t_.admin.token);
    EXPECT_TRUE(json::parse(r.body)["errors"][0]["cause"].get<std::string>().starts_with("invalid date format: "));

    // An empty group_by on profit and loss is echoed empty and buckets by day.
    auto empty = data(std::string("/api/v1/analytics/profit-loss?group_by=&") + kWindow);
    EXPECT_EQ(empty["group_by"], "");
    EXPECT_EQ(empty["data"].size(), 2u);
}

// A manager of the organization reads the figures too (the other roles are in
// the role-guard table); without a token the route answers 401.
TEST_F(AnalyticsApi, ManagersReadTheFiguresAndATokenIsNeeded) {
    auto manager = make_user(t_.organization_id, "manager", t_.outlet_id);
    auto r = get(std::string("/api/v1/analytics/sales?") + kWindow, manager.token);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(json::parse(r.body)["data"]["summary"]["total_sales"], 226);
    EXPECT_EQ(get(std::string("/api/v1/analytics/sales?") + kWindow).status, 401);
}

}  // namespace
}  // namespace pos::apitest
