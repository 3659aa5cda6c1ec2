// The inventory report over real HTTP and PostgreSQL, on one small outlet whose
// figures are worked out by hand below: the summary's counts, stock value and
// quantities sold (YYYY-MM-DD bounds at 00:00 UTC, each dropped on its own when
// it does not parse), the details' per-variant product rows and ingredient rows
// with the stock that came in and went out (DD-MM-YYYY whole days in
// Asia/Jakarta, both dropped when either does not parse), the list filters, and
// another organization's outlet answered as a missing one.

#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/api/inventory_helpers.hpp"

namespace pos::apitest {
namespace {

using nlohmann::ordered_json;

// The Go-style text of an expected value (whole numbers without ".0"), with the
// masked times left readable.
std::string go_json(const ordered_json& j) {
    static const std::regex escaped_mask(R"(\\u003ctime\\u003e)");
    return std::regex_replace(*util::to_json_text(j), escaped_mask, "<time>");
}

// The outlet, as the tests below rely on it:
//
//   stock rows          quantity  level  cost   variants (cost)          category
//   Cola                10        5      2.50   -                        Drinks
//   Latte               4         5      3.00   Small (2.00), Large (4.00) Drinks
//   Water               0         0      1.00   -                        (missing)
//   <ingredient Milk>   1         2      -      (a row naming an ingredient's id)
//
//   ingredients (active, at the outlet)  stock  cost   unit
//   Beans                                2.75   20.00  gram
//   Milk                                 0.40   10.00  liter
//   Sugar                                0.00   5.00   (missing)
//   plus an inactive one at the outlet and an active one without outlet: not counted.
//
//   movements (UTC; Jakarta is UTC+7, so 2024-03-10 in Jakarta is 03-09T17:00Z .. 03-10T16:59:59Z)
//   Cola  sale     -2  2024-03-09T16:59:59Z   (23:59:59 on 9 March in Jakarta)
//   Cola  sale     -3  2024-03-09T17:00:00Z   (00:00:00 on 10 March in Jakarta)
//   Cola  purchase +20 2024-03-10T10:00:00Z
//   Cola  sale     -1  2024-03-10T16:59:59Z   (23:59:59 on 10 March in Jakarta)
//   Cola  sale     -4  2024-03-10T17:00:00Z   (00:00:00 on 11 March in Jakarta)
//   Latte sale     -1  2024-03-10T05:00:00Z
//   Beans purchase +1     2024-03-09T12:00:00Z
//   Beans ingredient -0.5 2024-03-10T05:00:00Z  (not a "sale": never counted as sold)
//   Beans sale     -0.25  2024-03-10T06:00:00Z
//   and a Cola sale of -100 at another outlet of the organization.
class InventoryReportApi : public InventoryApiTest {
protected:
    void SetUp() override {
        InventoryApiTest::SetUp();
        t_ = make_tenant();
        other_ = make_tenant("Other Org");
        const auto org = t_.organization_id;
        const auto o = t_.outlet_id;
        drinks_ = make_category(org, "Drinks");
        cola_ = make_product(org, "Cola", 2.5, drinks_);
        latte_ = make_product(org, "Latte", 3, drinks_);
        water_ = make_product(org, "Water", 1);
        small_ = make_variant(latte_, "Small", 2, util::parse_uuid_or_nil("00000000-0000-4000-8000-000000000001"));
        large_ = make_variant(latte_, "Large", 4, util::parse_uuid_or_nil("00000000-0000-4000-8000-000000000002"));
        cola_row_ = make_stock(o, cola_, 10, 5);
        latte_row_ = make_stock(o, latte_, 4, 5);
        water_row_ = make_stock(o, water_, 0, 0);

        const auto gram = make_unit(org, "gram");
        const auto liter = make_unit(org, "liter");
        beans_ = make_ingredient(org, o, "Beans", 2.75, 20, gram);
        milk_ = make_ingredient(org, o, "Milk", 0.4, 10, liter);
        sugar_ = make_ingredient(org, o, "Sugar", 0, 5);
        make_ingredient(org, o, "Old", 0, 1, gram, false);
        make_ingredient(org, std::nullopt, "Everywhere", 0, 1, gram);
        make_stock(o, milk_, 1, 2);

        make_movement(org, o, cola_, "PRODUCT", "sale", -2, "2024-03-09T16:59:59Z");
        make_movement(org, o, cola_, "PRODUCT", "sale", -3, "2024-03-09T17:00:00Z");
        make_movement(org, o, cola_, "PRODUCT", "purchase", 20, "2024-03-10T10:00:00Z");
        make_movement(org, o, cola_, "PRODUCT", "sale", -1, "2024-03-10T16:59:59Z");
        make_movement(org, o, cola_, "PRODUCT", "sale", -4, "2024-03-10T17:00:00Z");
        make_movement(org, o, latte_, "PRODUCT", "sale", -1, "2024-03-10T05:00:00Z");
        make_movement(org, o, beans_, "INGREDIENT", "purchase", 1, "2024-03-09T12:00:00Z");
        make_movement(org, o, beans_, "INGREDIENT", "ingredient", -0.5, "2024-03-10T05:00:00Z");
        make_movement(org, o, beans_, "INGREDIENT", "sale", -0.25, "2024-03-10T06:00:00Z");
        const auto second = make_outlet(org, "Second");
        make_stock(second, cola_, 50, 0);
        make_movement(org, second, cola_, "PRODUCT", "sale", -100, "2024-03-10T05:00:00Z");
    }

    ordered_json summary(double sold_products, double sold_ingredients) const {
        ordered_json j;
        j["total_products"] = 3;
        j["total_ingredients"] = 3;
        j["total_value"] = 37;  // 10 × 2.50 + 4 × 3.00 + 0 × 1.00
        j["low_stock_products"] = 1;     // Latte
        j["low_stock_ingredients"] = 1;  // the row naming Milk
        j["zero_stock_products"] = 1;    // Water
        j["zero_stock_ingredients"] = 1; // Sugar
        j["total_sold_products"] = sold_products;
        j["total_sold_ingredients"] = sold_ingredients;
        j["outlet_id"] = id_text(t_.outlet_id);
        j["outlet_name"] = "Main Outlet";
        j["generated_at"] = "<time>";
        return j;
    }

    static ordered_json product_row(const util::Uuid& row, const util::Uuid& product, const std::string& name,
                                    const std::string& category, std::int64_t quantity, std::int64_t level,
                                    double unit_cost, double total_in, double total_out) {
        ordered_json j;
        j["id"] = id_text(row);
        j["product_id"] = id_text(product);
        j["product_name"] = name;
        j["category_name"] = category;
        j["quantity"] = quantity;
        j["reorder_level"] = level;
        j["unit_cost"] = unit_cost;
        j["total_value"] = unit_cost * static_cast<double>(quantity);
        j["total_in"] = total_in;
        j["total_out"] = total_out;
        j["is_low_stock"] = quantity <= level && quantity > 0;
        j["is_zero_stock"] = quantity == 0;
        j["updated_at"] = "<time>";
        return j;
    }

    static ordered_json ingredient_row(const util::Uuid& id, const std::string& name, const std::string& unit,
                                       std::int64_t quantity, double unit_cost, double total_value, double total_in,
                                       double total_out, bool zero) {
        ordered_json j;
        j["id"] = id_text(id);
        j["ingredient_id"] = id_text(id);
        j["ingredient_name"] = name;
        j["unit_name"] = unit;
        j["quantity"] = quantity;
        j["reorder_level"] = 0;
        j["unit_cost"] = unit_cost;
        j["total_value"] = total_value;
        j["total_in"] = total_in;
        j["total_out"] = total_out;
        j["is_low_stock"] = false;
        j["is_zero_stock"] = zero;
        j["updated_at"] = "<time>";
        return j;
    }

    // The product and ingredient rows with movement sums over the given totals:
    // {Cola in, Cola out, Latte out, Beans in, Beans out}.
    ordered_json all_products(double cola_in, double cola_out, double latte_out) const {
        return ordered_json::array({
            product_row(cola_row_, cola_, "Cola", "Drinks", 10, 5, 2.5, cola_in, cola_out),
            product_row(latte_row_, latte_, "Latte", "Drinks", 4, 5, 2, 0, latte_out),   // Small
            product_row(latte_row_, latte_, "Latte", "Drinks", 4, 5, 4, 0, latte_out),   // Large
            product_row(water_row_, water_, "Water", "", 0, 0, 1, 0, 0),
        });
    }
    ordered_json all_ingredients(double beans_in, double beans_out) const {
        return ordered_json::array({
            ingredient_row(beans_, "Beans", "gram", 2, 20, 55, beans_in, beans_out, false),
            ingredient_row(milk_, "Milk", "liter", 0, 10, 4, 0, 0, false),  // 0.4 is not zero stock
            ingredient_row(sugar_, "Sugar", "", 0, 5, 0, 0, 0, true),
        });
    }

    static std::string details(const ordered_json& summary, const ordered_json& products,
                               const ordered_json& ingredients) {
        ordered_json j;
        j["summary"] = summary;
        j["products"] = products;
        j["ingredients"] = ingredients;
        return success_envelope(go_json(j));
    }

    std::string summary_path(const std::string& query = "") const {
        return "/api/v1/inventory/report/summary/" + id_text(t_.outlet_id) + query;
    }
    std::string details_path(const std::string& query = "") const {
        return "/api/v1/inventory/report/details/" + id_text(t_.outlet_id) + query;
    }

    TestTenant t_;
    TestTenant other_;
    util::Uuid drinks_{}, cola_{}, latte_{}, water_{}, small_{}, large_{};
    util::Uuid cola_row_{}, latte_row_{}, water_row_{};
    util::Uuid beans_{}, milk_{}, sugar_{};
};

TEST_F(InventoryReportApi, SummaryCountsValuesAndSalesWithinUtcDateBounds) {
    struct Case {
        std::string query;
        double sold_products;
        double sold_ingredients;
    };
    const std::vector<Case> cases = {
        {"", 11, 0.25},                                   // 2 + 3 + 1 + 4 + Latte 1; the Beans "sale"
        {"?date_from=2024-03-10", 6, 0.25},               // from 03-10T00:00Z: 1 + 4 + Latte 1
        {"?date_to=2024-03-10", 5, 0},                    // up to 03-10T00:00Z: 2 + 3
        {"?date_from=10-03-2024&date_to=2024-03-10", 5, 0},  // the wrong form alone is dropped
        {"?date_from=2024-03-10&date_to=2024-02-30", 6, 0.25},  // no such day: dropped
        {"?date_from=2024-03-09&date_to=2024-03-10", 5, 0},
    };
    for (const auto& c : cases) {
        auto r = get(summary_path(c.query), t_.admin.token);
        EXPECT_EQ(r.status, 200) << c.query;
        EXPECT_EQ(mask_inventory_times(r.body), success_envelope(go_json(summary(c.sold_products, c.sold_ingredients))))
            << c.query;
    }
    auto r = get(summary_path(), t_.admin.token);
    static const std::regex whole_seconds(
        R"re("generated_at":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d)")re");
    EXPECT_TRUE(std::regex_search(r.body, whole_seconds)) << r.body;
}

TEST_F(InventoryReportApi, SummaryOfAnOutletWithoutStock) {
    const auto empty = make_outlet(t_.organization_id, "Empty");
    auto r = get("/api/v1/inventory/report/summary/" + id_text(empty), t_.admin.token);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(mask_inventory_times(r.body),
              success_envelope(R"({"total_products":0,"total_ingredients":0,"total_value":0,"low_stock_products":0,)"
                               R"("low_stock_ingredients":0,"zero_stock_products":0,"zero_stock_ingredients":0,)"
                               R"("total_sold_products":0,"total_sold_ingredients":0,"outlet_id":")" +
                               id_text(empty) + R"(","outlet_name":"Empty","generated_at":"<time>"})"));
}

TEST_F(InventoryReportApi, DetailsListEveryVariantAndIngredientWithJakartaDayWindows) {
    struct Case {
        std::string query;
        ordered_json summary;
        double cola_in, cola_out, latte_out, beans_in, beans_out;
    };
    const std::vector<Case> cases = {
        // No bounds: every movement.
        {"", summary(11, 0.25), 20, 10, 1, 1, 0.75},
        // 10 March in Jakarta: 03-09T17:00:00Z (the -3) up to 03-10T16:59:59Z (the -1).
        {"?date_from=10-03-2024&date_to=10-03-2024", summary(5, 0.25), 20, 4, 1, 0, 0.75},
        // 9 March in Jakarta: only the -2 at 23:59:59 and the Beans purchase.
        {"?date_from=09-03-2024&date_to=09-03-2024", summary(2, 0), 0, 2, 0, 1, 0},
        // From 11 March in Jakarta: only the -4 at its midnight.
        {"?date_from=11-03-2024", summary(4, 0), 0, 4, 0, 0, 0},
        // The summary's form is wrong here: both bounds are dropped.
        {"?date_from=2024-03-10&date_to=10-03-2024", summary(11, 0.25), 20, 10, 1, 1, 0.75},
    };
    for (const auto& c : cases) {
        auto r = get(details_path(c.query), t_.admin.token);
        EXPECT_EQ(r.status, 200) << c.query;
        EXPECT_EQ(mask_inventory_times(r.body),
                  details(c.summary, all_products(c.cola_in, c.cola_out, c.latte_out),
                          all_ingredients(c.beans_in, c.beans_out)))
            << c.query;
    }
    auto r = get(details_path(), t_.admin.token);
    static const std::regex whole_seconds(
        R"re("updated_at":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d)")re");
    EXPECT_TRUE(std::regex_search(r.body, whole_seconds)) << r.body;
}

TEST_F(InventoryReportApi, DetailsFiltersAndPaging) {
    const auto s = summary(11, 0.25);
    const auto products = all_products(20, 10, 1);
    const auto ingredients = all_ingredients(1, 0.75);
    auto pick = [](const ordered_json& list, std::vector<int> idx) {
        ordered_json out = ordered_json::array();
        for (int i : idx) out.push_back(list[i]);
        return out;
    };
    struct Case {
        std::string query;
        ordered_json products;
        ordered_json ingredients;
    };
    const std::vector<Case> cases = {
        {"?show_low_stock=true", pick(products, {1, 2}), ordered_json::array()},
        {"?show_low_stock=true&show_zero_stock=true", ordered_json::array(), ordered_json::array()},
        {"?show_zero_stock=1", pick(products, {3}), pick(ingredients, {2})},
        {"?show_low_stock=yes", products, ingredients},  // not a boolean: ignored
        {"?category_id=" + id_text(drinks_), pick(products, {0, 1, 2}), ingredients},
        {"?category_id=" + id_text(util::new_uuid()), ordered_json::array(), ingredients},
        {"?search=LAT", pick(products, {1, 2}), ordered_json::array()},
        {"?search=drink", pick(products, {0, 1, 2}), ordered_json::array()},
        {"?search=lit", ordered_json::array(), pick(ingredients, {1})},  // unit name
        // Wildcards: an "a" with a letter after it (Latte, Water; Beans, Sugar).
        {"?search=%25a_", pick(products, {1, 2, 3}), pick(ingredients, {0, 2})},
        {"?limit=1&offset=1", pick(products, {1}), pick(ingredients, {1})},
        {"?limit=0&offset=-1", products, ingredients},
        {"?limit=abc", products, ingredients},
    };
    for (const auto& c : cases) {
        auto r = get(details_path(c.query), t_.admin.token);
        EXPECT_EQ(r.status, 200) << c.query;
        EXPECT_EQ(mask_inventory_times(r.body), details(s, c.products, c.ingredients)) << c.query;
    }
}

TEST_F(InventoryReportApi, EmptyListsAreEmptyArrays) {
    const auto empty = make_outlet(t_.organization_id, "Empty");
    auto r = get("/api/v1/inventory/report/details/" + id_text(empty), t_.admin.token);
    EXPECT_EQ(r.status, 200);
    auto body = nlohmann::json::parse(r.body);
    EXPECT_EQ(body["data"]["products"], nlohmann::json::array());
    EXPECT_EQ(body["data"]["ingredients"], nlohmann::json::array());
    EXPECT_NE(r.body.find(R"("products":[],"ingredients":[])"), std::string::npos) << r.body;
}

TEST_F(InventoryReportApi, RefusesBadIdsAndAnswersAnotherOrganizationsOutletAsMissing) {
    struct Case {
        std::string path;
        int status;
        std::string reply;
    };
    const std::string missing = "outlet not found: record not found";
    const std::vector<Case> cases = {
        {"/api/v1/inventory/report/summary/abc", 400, error_envelope("310", "request", "Invalid outlet ID")},
        {"/api/v1/inventory/report/details/abc", 400, error_envelope("310", "request", "Invalid outlet ID")},
        {details_path("?category_id=nope"), 400, error_envelope("310", "request", "Invalid category ID")},
        {"/api/v1/inventory/report/summary/" + id_text(other_.outlet_id), 500,
         error_envelope("900", "request", missing)},
        {"/api/v1/inventory/report/details/" + id_text(other_.outlet_id), 500,
         error_envelope("900", "request", missing)},
        {"/api/v1/inventory/report/summary/" + id_text(util::new_uuid()), 500,
         error_envelope("900", "request", missing)},
        {"/api/v1/inventory/report/details/" + id_text(util::new_uuid()), 500,
         error_envelope("900", "request", missing)},
    };
    for (const auto& c : cases) {
        auto r = get(c.path, t_.admin.token);
        EXPECT_EQ(r.status, c.status) << c.path;
        EXPECT_EQ(r.body, c.reply) << c.path;
    }
}

}  // namespace
}  // namespace pos::apitest
