// Orders and payments over HTTP: creation and numbering, added lines,
// completion, the views, payments with their stock effects, payment refunds,
// voids, order refunds and split bills that keep the money whole, and the races
// that the database closes.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/api/auth_helpers.hpp"
#include "tests/api/tenancy_fixture.hpp"

namespace pos::apitest {
namespace {

using nlohmann::ordered_json;

// The text form serves two uses here: ids placed into JSON bodies and paths, and ids compared with
// values read back from the database, where scalar() and raw rows also give text.
std::string id_of(const util::Uuid& id) { return util::to_string(id); }

// Fixture for two separate organizations on one server. Tests act through the HTTP helpers and
// then check two sides: the reply, often as a whole body, and the stored rows through scalar(),
// sql() and count(). Many of those queries have no WHERE clause, so a test that creates a second
// order, line or payment must also narrow its queries.
class OrderApiTest : public AuthApiTest {
protected:
    // Both tenants exist before the tax rate, category and payment method are made, because those
    // rows need the ids that make_tenant returns. Only the first outlet of a gets the 0.1 rate
    // that the totals below are worked out from; an outlet added later by a test does not get it
    // here.
    void SetUp() override {
        AuthApiTest::SetUp();
        a = make_tenant("Kopi");
        b = make_tenant("Teh");
        set_tax(a.outlet_id, "0.1");
        category = make_category(a.organization_id);
        cash = make_payment_method(a.organization_id, "Cash", "cash");
    }

    // The rate travels as text and is cast to numeric by the database, so 0.1 arrives as an exact
    // decimal. With it a subtotal of 50 gives a tax of 5 and a total of 55.
    void set_tax(const util::Uuid& outlet, const std::string& rate) {
        sql("UPDATE outlets SET tax_rate = $2::numeric WHERE id = $1", db::Params().add(outlet).add(rate));
    }

    util::Uuid make_category(const util::Uuid& org) { return seed(seed::Category{.organization_id = org}); }

    // The price is what an order line is charged before a variant's modifier. The cost is what the
    // line costs when its variant has none of its own.
    util::Uuid make_product(const util::Uuid& org, const std::string& name, double price, double cost) {
        return seed(seed::Product{.organization_id = org, .name = name, .price = price, .cost = cost});
    }

    // The modifier is added to the product's price and does not replace it: price 20 with modifier
    // 5 sells at 25. A cost of 0 means the variant has no cost of its own, so the line takes the
    // product's cost.
    util::Uuid make_variant(const util::Uuid& product, const std::string& name, double modifier, double cost) {
        return seed(seed::ProductVariant{.product_id = product, .name = name, .price_modifier = modifier, .cost = cost});
    }

    // Stock is kept per outlet and product. A product has no inventory row until this is called or
    // a payment writes one, and tests use that to cover a sale of something that was not stocked.
    void make_stock(const util::Uuid& outlet, const util::Uuid& product, std::int64_t quantity) {
        seed(seed::Inventory{.outlet_id = outlet, .product_id = product, .quantity = quantity});
    }

    // The result tells a missing row from an empty one: a missing row reads "none", a stock of
    // zero reads "0". The inner cast to text is needed because COALESCE wants both of its
    // arguments in one type.
    std::string stock_of(const util::Uuid& outlet, const util::Uuid& product) {
        return scalar("SELECT COALESCE((SELECT quantity FROM inventory WHERE outlet_id = $1 AND product_id = $2)::text, "
                      "'none')",
                      db::Params().add(outlet).add(product));
    }

    // The unit's name matters beyond the seed: it is copied as text into the ingredient
    // transactions that an order records.
    util::Uuid make_unit(const util::Uuid& org, const std::string& name) {
        return seed(seed::Unit{.organization_id = org, .name = name});
    }

    // The stock is fixed at 100, so tests that depend on an ingredient's own stock must seed it
    // themselves. A nil unit id is allowed, and the recorded use then reads "unit" where the
    // unit's name would stand.
    util::Uuid make_ingredient(const util::Uuid& org, const std::string& name, const util::Uuid& unit, double cost) {
        return seed(seed::Ingredient{.organization_id = org, .name = name, .unit_id = unit, .cost = cost, .stock = 100});
    }

    // A recipe belongs to a product, or to one variant of it. With nullopt it serves the lines
    // sold without a variant. The quantity is for one unit sold, and the waste is a percentage on
    // top: 0.1 with 10 percent waste gives 0.11 gross for one unit.
    void make_recipe(const util::Uuid& org, const util::Uuid& product, std::optional<util::Uuid> variant,
                     const util::Uuid& ingredient, double quantity, double waste) {
        seed(seed::ProductRecipe{.organization_id = org,
                                 .product_id = product,
                                 .variant_id = variant,
                                 .ingredient_id = ingredient,
                                 .quantity = quantity,
                                 .waste_percentage = waste});
    }

    // A payment method belongs to one organization. Paying with another organization's method is
    // answered as not found, which is why some tests make a second one for b.
    util::Uuid make_payment_method(const util::Uuid& org, const std::string& name, const std::string& type) {
        return seed(seed::PaymentMethod{.organization_id = org, .name = name, .type = type});
    }

    // The status is the table's starting state. A new order may take an "available" or a
    // "cleaning" table, while an "occupied" one is refused.
    util::Uuid make_table(const util::Uuid& org, const util::Uuid& outlet, const std::string& status) {
        return seed(seed::Table{.organization_id = org, .outlet_id = outlet, .status = status});
    }

    // {"outlet_id", "order_type", "order_items": [{"product_id", "quantity"}...]} with extra keys merged.
    static std::string order_body(const util::Uuid& outlet, const std::vector<std::pair<util::Uuid, int>>& lines,
                                  const nlohmann::json& extra = nlohmann::json::object()) {
        // ordered_json keeps the keys in the order they are written, so the body is the same text
        // on each run.
        ordered_json j;
        j["outlet_id"] = id_of(outlet);
        j["order_type"] = "dine_in";
        j["order_items"] = ordered_json::array();
        for (const auto& [product, qty] : lines) {
            // The quantity is passed through unchecked, so a test can send 0 and see the server
            // refuse it.
            j["order_items"].push_back({{"product_id", id_of(product)}, {"quantity", qty}});
        }
        // The extra keys go in last and replace what is there under the same name. Tests with
        // variants rely on this: they pass no lines and give a full "order_items" array here,
        // which takes the place of the empty one.
        for (auto it = extra.begin(); it != extra.end(); ++it) j[it.key()] = it.value();
        return j.dump();
    }

    // Creates an order through the API; the reply's data.
    nlohmann::json create_order(const std::string& body, const std::string& token) {
        // The status is checked with EXPECT because ASSERT cannot be used in a function that
        // returns a value. After a failed creation the caller therefore still runs on, with
        // whatever the reply had under "data".
        auto r = post("/api/v1/orders", body, token);
        EXPECT_EQ(r.status, 200) << r.body;
        return nlohmann::json::parse(r.body)["data"];
    }

    // The raw reply is returned with no check on it, so the same helper serves payments that
    // should pass and payments that should be refused. The amount need not match the order's
    // total.
    Reply pay(const std::string& order_id, const util::Uuid& method, double amount, const std::string& token) {
        ordered_json j{{"order_id", order_id}, {"payment_method_id", id_of(method)}, {"amount", amount}};
        return post("/api/v1/payments", j.dump(), token);
    }

    // The three parts are the error code, the handler that answered and the full cause text. Tests
    // compare the whole body with this envelope, so a reworded message on the server breaks them
    // even when the behaviour is the same.
    std::string failure(const std::string& code, const std::string& entity, const std::string& cause) {
        return error_envelope(code, entity, cause);
    }

    // "ORD/<year><month>/<counter>" for this month of the server's clock.
    static std::string number(int counter) {
        // The month is taken from this process's clock and time zone when the function is called,
        // so it has to agree with the server's idea of the current month.
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char buf[40];
        // tm_year counts from 1900 and tm_mon from 0, hence the two corrections. The counter is
        // padded to six digits: in January 2024 counter 7 gives "ORD/202401/000007".
        std::snprintf(buf, sizeof buf, "ORD/%04d%02d/%06d", local.tm_year + 1900, local.tm_mon + 1, counter);
        return buf;
    }

    // a is the organization whose orders are under test. b is mostly the outsider that must not
    // see or change them, and the owner of products, tables and customers that a must not use.
    TestTenant a, b;
    util::Uuid category{};
    // This method belongs to a, so b cannot pay with it.
    util::Uuid cash{};
};

// ---- creation and views ----

TEST_F(OrderApiTest, CreatesAnOrderPricedFromTheCatalogueWithItsView) {
    // The price is 20 + 5 = 25, so two units make 50, with tax 5 and total 55. The variant has
    // cost 0, so the product's cost of 8 counts and the order's cost is 2 x 8 = 16.
    auto latte = make_product(a.organization_id, "Latte", 20, 8);
    auto large = make_variant(latte, "Large", 5, 0);
    ordered_json body;
    body["outlet_id"] = id_of(a.outlet_id);
    body["user_id"] = id_of(b.admin.id);                      // replaced by the caller
    body["customer_id"] = id_of(util::new_uuid());            // not passed on
    body["table_number"] = "T1";
    body["order_type"] = "dine_in";
    body["notes"] = "window seat";
    body["customer_name"] = "Budi";
    // The line carries a unit_price of 1, which must not win over the catalogue: the reply is
    // expected to show 25. Modifiers, notes and metadata are the caller's own data and must come
    // back as sent.
    body["order_items"] = ordered_json::array({ordered_json{{"product_id", id_of(latte)},
                                                            {"product_variant_id", id_of(large)},
                                                            {"quantity", 2},
                                                            {"unit_price", 1},
                                                            {"modifiers", {{{"name", "ice"}, {"qty", 1}}}},
                                                            {"notes", "less sugar"},
                                                            {"metadata", {{"k", "v"}}}}});
    auto r = post("/api/v1/orders", body.dump(), a.admin.token);
    ASSERT_EQ(r.status, 200) << r.body;
    auto data = nlohmann::json::parse(r.body)["data"];
    // The server makes the ids, so they are read from the reply first and then placed into the
    // expected body. Everything else in that body is known beforehand.
    const std::string order_id = data["id"];
    const std::string item_id = data["order_items"][0]["id"];

    // The expected body is compared with the reply as text, so the order of the keys below is part
    // of the check. Moving one of these assignments makes the test fail even though the JSON would
    // mean the same.
    ordered_json item;
    item["id"] = item_id;
    item["order_id"] = order_id;
    item["product_id"] = id_of(latte);
    item["product_name"] = "Latte";
    item["product_variant_id"] = id_of(large);
    item["product_variant_name"] = "Large";
    item["quantity"] = 2;
    item["unit_price"] = 25;
    item["total_price"] = 50;
    item["modifiers"] = ordered_json::array({ordered_json{{"name", "ice"}, {"qty", 1}}});
    item["notes"] = "less sugar";
    item["metadata"] = {{"k", "v"}};
    item["status"] = "pending";
    // The real times differ on each run. mask_times puts this same marker into the reply, so the
    // test checks that the fields are there without checking their values.
    item["created_at"] = "<time>";
    item["updated_at"] = "<time>";
    item["printer_type"] = "kitchen";
    item["paid_quantity"] = 0;
    ordered_json order;
    order["id"] = order_id;
    order["order_number"] = number(1);
    order["outlet_id"] = id_of(a.outlet_id);
    // The order belongs to the admin whose token was used, although the body named the admin of b.
    order["user_id"] = id_of(a.admin.id);
    order["table_number"] = "T1";
    order["order_type"] = "dine_in";
    order["status"] = "pending";
    order["subtotal"] = 50;
    order["tax_amount"] = 5;
    order["discount_amount"] = 0;
    order["total_amount"] = 55;
    order["total_cost"] = 16;
    // Nothing is paid yet, so the remaining amount starts equal to the total.
    order["remaining_amount"] = 55;
    order["payment_status"] = "pending";
    order["refund_amount"] = 0;
    order["is_void"] = false;
    order["is_refund"] = false;
    order["notes"] = nullptr;
    // The customer_name of the request has no field of its own in the view; it ends up inside the
    // order's metadata.
    order["metadata"] = {{"customer_name", "Budi"}};
    order["created_at"] = "<time>";
    order["updated_at"] = "<time>";
    order["order_items"] = ordered_json::array({item});
    order["total_paid"] = 0;
    order["payment_count"] = 0;
    EXPECT_EQ(mask_times(r.body), success_envelope(order.dump()));
    // The id sent as customer_id was freshly made and matches no customer, yet the creation
    // succeeds and the column stays null, because the value is dropped before it reaches the
    // order. A bare boolean is read back as "t".
    EXPECT_EQ(scalar("SELECT customer_id IS NULL FROM orders WHERE id = $1", db::Params().add(order_id)), "t");

    // The same view from the read route.
    auto g = get("/api/v1/orders/" + order_id, a.admin.token);
    // Creation and the read route must give the same view, so both replies are compared with one
    // expected body.
    EXPECT_EQ(mask_times(g.body), success_envelope(order.dump()));
}

// Both variants sell at 20 + 5 = 25, so four units make 100, with tax 10 and total 110. Only their
// costs differ: Plain has none and takes the product's 8, Costly uses its own 10.
TEST_F(OrderApiTest, PricesVariantsAndTaxesAtTheOutletRate) {
    auto latte = make_product(a.organization_id, "Latte", 20, 8);
    auto plain = make_variant(latte, "Plain", 5, 0);
    auto costly = make_variant(latte, "Costly", 5, 10);
    ordered_json lines = ordered_json::array(
        {ordered_json{{"product_id", id_of(latte)}, {"product_variant_id", id_of(plain)}, {"quantity", 2}},
         ordered_json{{"product_id", id_of(latte)}, {"product_variant_id", id_of(costly)}, {"quantity", 2}}});
    // The list of plain lines is left empty because order_body has no place for a variant; the
    // full array comes in through the extra keys.
    auto data = create_order(order_body(a.outlet_id, {}, {{"order_items", lines}}), a.admin.token);
    EXPECT_EQ(data["subtotal"], 100);
    EXPECT_EQ(data["tax_amount"], 10);
    EXPECT_EQ(data["total_amount"], 110);
    EXPECT_EQ(data["remaining_amount"], 110);
    // Two units at cost 8 and two at cost 10 make 16 + 20 = 36.
    EXPECT_EQ(data["total_cost"], 36);
    // The cost of one unit is stored on the line itself. The query reads all lines in the table,
    // so it relies on this test having created just one order.
    EXPECT_EQ(scalar("SELECT string_agg(unit_cost::text, ',' ORDER BY unit_cost) FROM order_items"), "8.00,10.00");
}

// The counter belongs to an outlet, so the third creation starts again at 1 although it comes from
// the same organization as the first two. The two products named Tea are needed because an order
// cannot use another organization's product.
TEST_F(OrderApiTest, NumbersCountPerOrganizationOutletAndMonth) {
    auto second_outlet = make_outlet(a.organization_id, "Second");
    auto tea_a = make_product(a.organization_id, "Tea", 5, 1);
    auto tea_b = make_product(b.organization_id, "Tea", 5, 1);
    EXPECT_EQ(create_order(order_body(a.outlet_id, {{tea_a, 1}}), a.admin.token)["order_number"], number(1));
    EXPECT_EQ(create_order(order_body(a.outlet_id, {{tea_a, 1}}), a.admin.token)["order_number"], number(2));
    EXPECT_EQ(create_order(order_body(second_outlet, {{tea_a, 1}}), a.admin.token)["order_number"], number(1));
    EXPECT_EQ(create_order(order_body(b.outlet_id, {{tea_b, 1}}), b.admin.token)["order_number"], number(1));
    // The stored value is the last number handed out, not the next one: after two orders it reads
    // 2.
    EXPECT_EQ(scalar("SELECT sequence_number FROM order_sequences WHERE outlet_id = $1", db::Params().add(a.outlet_id)),
              "2");
}

// The refusals come from two stages. Missing lines and a zero quantity are caught by validation,
// before a number is drawn. A wrong variant, product or outlet is found while the order is being
// created, after the draw.
TEST_F(OrderApiTest, AFailedCreationUsesItsNumberAndARefusedRequestNone) {
    auto tea = make_product(a.organization_id, "Tea", 5, 1);
    auto coffee = make_product(a.organization_id, "Coffee", 7, 2);
    auto coffee_large = make_variant(coffee, "Large", 2, 0);
    auto foreign = make_product(b.organization_id, "Foreign", 5, 1);
    // The cause is compared in full, including the prefix that tells the two stages apart:
    // "validation error" or "failed to create order". Items in a cause are counted from 1, so the
    // second line is "item 2".
    struct Case {
        std::string name;
        std::string body;
        std::string cause;
    } cases[] = {
        {"second line without quantity",
         order_body(a.outlet_id, {{tea, 1}, {tea, 0}}),
         "validation error: quantity must be greater than zero for item 2"},
        {"no lines", order_body(a.outlet_id, {}), "validation error: order must have at least one item"},
        {"variant of another product",
         order_body(a.outlet_id, {},
                    {{"order_items", {{{"product_id", id_of(tea)}, {"product_variant_id", id_of(coffee_large)},
                                       {"quantity", 1}}}}}),
         "failed to create order: product variant does not belong to the specified product"},
        {"another organization's product", order_body(a.outlet_id, {{foreign, 1}}),
         "failed to create order: product not found: record not found"},
        {"another organization's outlet", order_body(b.outlet_id, {{tea, 1}}),
         "failed to create order: outlet not found: record not found"},
    };
    for (const auto& c : cases) {
        auto r = post("/api/v1/orders", c.body, a.admin.token);
        EXPECT_EQ(r.status, 500) << c.name;
        EXPECT_EQ(r.body, failure("internal_error", "OrderHandler::CreateOrder", c.cause)) << c.name;
    }
    // The failed creations leave neither an order nor a line. Their drawn numbers stay used,
    // though: at this outlet the wrong variant took 1 and the foreign product took 2, so the next
    // order gets 3.
    EXPECT_EQ(count("orders"), 0);
    EXPECT_EQ(count("order_items"), 0);
    // Two creations failed after drawing at the outlet (the foreign outlet's draw counts there).
    EXPECT_EQ(create_order(order_body(a.outlet_id, {{tea, 1}}), a.admin.token)["order_number"], number(3));
}

// These bodies fail while they are being decoded, before validation, and so carry the code
// invalid_request. The empty body, the fractional quantity and the short id stand for three ways
// to fail: no JSON at all, a wrong number type and a malformed UUID.
TEST_F(OrderApiTest, BodiesThatDoNotDecodeAreRefused) {
    struct Case {
        std::string body;
        std::string cause;
    } cases[] = {
        {"", "EOF"},
        {R"({"order_items":[{"quantity":1.5}]})",
         "json: cannot unmarshal number 1.5 into Go struct field CreateOrderItemRequest.quantity of type int"},
        {R"({"outlet_id":"abc"})", "invalid UUID length: 3"},
    };
    for (const auto& c : cases) {
        auto r = post("/api/v1/orders", c.body, a.admin.token);
        EXPECT_EQ(r.status, 500);
        EXPECT_EQ(r.body, failure("invalid_request", "OrderHandler::CreateOrder", c.cause)) << c.body;
    }
    // An id in the path is parsed apart from the body and has its own code, invalid_id, with the
    // same cause text as a bad id inside a body.
    auto g = get("/api/v1/orders/abc", a.admin.token);
    EXPECT_EQ(g.status, 500);
    EXPECT_EQ(g.body, failure("invalid_id", "OrderHandler::GetOrderByID", "invalid UUID length: 3"));
}

// Each line must use the recipe of its own variant, and a line without a variant the recipe
// without one. The recipe of Small has a quantity of 9, so wrongly picking it would show at once
// in the numbers.
TEST_F(OrderApiTest, RecordsIngredientUseFromTheLinesOwnVariant) {
    auto gram = make_unit(a.organization_id, "gram");
    auto beans = make_ingredient(a.organization_id, "Beans", gram, 2);
    // The ingredient has no unit on purpose, to show that the recorded unit is then the plain word
    // "unit".
    auto milk = make_ingredient(a.organization_id, "Milk", util::nil_uuid(), 1);
    auto latte = make_product(a.organization_id, "Latte", 20, 8);
    auto large = make_variant(latte, "Large", 5, 0);
    auto small = make_variant(latte, "Small", 0, 0);
    make_recipe(a.organization_id, latte, large, beans, 0.1, 10);
    make_recipe(a.organization_id, latte, small, milk, 9, 0);          // another variant: not used
    make_recipe(a.organization_id, latte, std::nullopt, milk, 2, 12.5); // no variant: used by plain lines
    ordered_json lines = ordered_json::array(
        {ordered_json{{"product_id", id_of(latte)}, {"product_variant_id", id_of(large)}, {"quantity", 3}},
         ordered_json{{"product_id", id_of(latte)}, {"quantity", 1}}});
    auto data = create_order(order_body(a.outlet_id, {}, {{"order_items", lines}}), a.admin.token);
    // Sorting by the gross quantity fixes the order of the rows: the beans with 0.330 come first,
    // the milk with 2.250 second.
    auto rows = sql("SELECT t.order_item_id, t.ingredient_id, t.gross_qty::text, t.net_qty::text, t.waste_qty::text, "
                    "t.unit, t.product_variant_id FROM order_ingredients_transactions t "
                    "JOIN order_items i ON i.id = t.order_item_id ORDER BY t.gross_qty");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(std::string(rows[0][1].c_str()), id_of(beans));
    // Three units at 0.1 need 0.3 net. Ten percent waste adds 0.03, so the gross is 0.33.
    EXPECT_EQ(std::string(rows[0][2].c_str()) + "/" + rows[0][3].c_str() + "/" + rows[0][4].c_str() + "/" +
                  rows[0][5].c_str(),
              "0.330/0.300/0.030/gram");
    EXPECT_EQ(std::string(rows[0][6].c_str()), id_of(large));
    EXPECT_EQ(std::string(rows[1][1].c_str()), id_of(milk));
    // One unit needs 2 net, and 12.5 percent of that is 0.25 waste, so the gross is 2.25.
    EXPECT_EQ(std::string(rows[1][2].c_str()) + "/" + rows[1][3].c_str() + "/" + rows[1][4].c_str() + "/" +
                  rows[1][5].c_str(),
              "2.250/2.000/0.250/unit");
    // The plain line has no variant, and the transaction keeps that as null.
    EXPECT_TRUE(rows[1][6].is_null());
    EXPECT_EQ(scalar("SELECT count(DISTINCT order_id) FROM order_ingredients_transactions WHERE order_id = $1",
                     db::Params().add(std::string(data["id"]))),
              "1");
}

// Four teas at 25 make 100 plus tax 10, so the order starts at 110. One cake adds 10, which lifts
// the subtotal to 110, the tax to 11 and the total to 121.
TEST_F(OrderApiTest, AddsLinesWithTotalsAfterWhatWasPaid) {
    auto tea = make_product(a.organization_id, "Tea", 25, 5);
    auto cake = make_product(a.organization_id, "Cake", 10, 3);
    auto foreign = make_product(b.organization_id, "Foreign", 10, 3);
    auto order = create_order(order_body(a.outlet_id, {{tea, 4}}), a.admin.token);
    const std::string id = order["id"];
    // The payment is seeded instead of sent, because the payment route marks an order fully paid
    // even for part of its total, and a fully paid order takes no more lines. The status is then
    // set to partial by hand to match.
    seed(seed::Payment{.order_id = util::parse_uuid_or_nil(id), .payment_method_id = cash, .amount = 30,
                       .status = "completed"});
    sql("UPDATE orders SET payment_status = 'partial' WHERE id = $1", db::Params().add(id));

    ordered_json body{{"order_items", {{{"product_id", id_of(cake)}, {"quantity", 1}}}},
                      {"notes", "later"},
                      {"metadata", {{"round", 2}}}};
    auto r = post("/api/v1/orders/" + id + "/add-items", body.dump(), a.admin.token);
    ASSERT_EQ(r.status, 200) << r.body;
    auto data = nlohmann::json::parse(r.body)["data"];
    EXPECT_EQ(data["order_id"], id);
    EXPECT_EQ(data["order_number"], number(1));
    ASSERT_EQ(data["added_items"].size(), 1u);
    // The added lines come back without a product name or printer type, as empty strings and not
    // as missing keys.
    EXPECT_EQ(data["added_items"][0]["product_name"], "");
    EXPECT_EQ(data["added_items"][0]["printer_type"], "");
    EXPECT_EQ(data["added_items"][0]["total_price"], 10);
    const auto& updated = data["updated_order"];
    EXPECT_EQ(updated["subtotal"], 110);
    EXPECT_EQ(updated["tax_amount"], 11);
    EXPECT_EQ(updated["total_amount"], 121);
    // The remaining amount is worked out after what was paid: 121 - 30 = 91.
    EXPECT_EQ(updated["remaining_amount"], 91);
    EXPECT_EQ(updated["total_paid"], 30);
    EXPECT_EQ(updated["metadata"], nlohmann::json({{"round", 2}}));
    EXPECT_EQ(updated["order_items"].size(), 2u);

    // Both refusals are tried while the order is still partly paid, so that the causes come from
    // the lines sent and not from the order's state.
    struct Case {
        std::string name;
        std::string body;
        std::string cause;
    } cases[] = {
        {"another organization's product",
         ordered_json{{"order_items", {{{"product_id", id_of(foreign)}, {"quantity", 1}}}}}.dump(),
         "failed to add items to order: product not found: record not found"},
        {"no lines", R"({"order_items":[]})", "validation error: must add at least one item"},
    };
    for (const auto& c : cases) {
        auto bad = post("/api/v1/orders/" + id + "/add-items", c.body, a.admin.token);
        EXPECT_EQ(bad.body, failure("internal_error", "OrderHandler::AddToOrder", c.cause)) << c.name;
    }
    // The same body that was accepted above is now refused, so the payment status alone makes the
    // difference.
    sql("UPDATE orders SET payment_status = 'completed' WHERE id = $1", db::Params().add(id));
    auto paid = post("/api/v1/orders/" + id + "/add-items", body.dump(), a.admin.token);
    EXPECT_EQ(paid.body, failure("internal_error", "OrderHandler::AddToOrder",
                                 "failed to add items to order: cannot modify fully paid order"));
    // One line from the creation and one from the accepted request; the three refused requests
    // added none.
    EXPECT_EQ(count("order_items"), 2);
}

// The body asks for a discount, a table and the status "ready". None of them may be stored: the
// order becomes completed with no discount, and the total stays at 20 + 2 = 22.
TEST_F(OrderApiTest, UpdateCompletesTheOrderAndStoresNothingElse) {
    auto tea = make_product(a.organization_id, "Tea", 10, 2);
    auto order = create_order(order_body(a.outlet_id, {{tea, 2}}), a.admin.token);
    const std::string id = order["id"];
    auto r = put("/api/v1/orders/" + id, R"({"discount_amount":5,"table_number":"T9","status":"ready"})",
                 a.admin.token);
    ASSERT_EQ(r.status, 200) << r.body;
    auto data = nlohmann::json::parse(r.body)["data"];
    EXPECT_EQ(data["status"], "completed");
    EXPECT_EQ(data["payment_status"], "completed");
    EXPECT_EQ(data["discount_amount"], 0);
    EXPECT_EQ(data["total_amount"], 22);
    EXPECT_EQ(data["table_number"], nullptr);

    // The discount is still validated although it is not stored, and that happens even for an
    // order that is already completed.
    auto negative = put("/api/v1/orders/" + id, R"({"discount_amount":-1})", a.admin.token);
    EXPECT_EQ(negative.body, failure("internal_error", "OrderHandler::UpdateOrder",
                                     "validation error: discount amount cannot be negative"));
}

// The requests are sent while the array is being filled, so all five replies exist before the
// first one is checked. The last one comes from the order's owner, but with b's payment method, so
// here the method is what is not found.
TEST_F(OrderApiTest, AnotherOrganizationsOrderOrPaymentIsNotFound) {
    auto tea = make_product(a.organization_id, "Tea", 10, 2);
    auto order = create_order(order_body(a.outlet_id, {{tea, 1}}), a.admin.token);
    const std::string id = order["id"];
    auto other_cash = make_payment_method(b.organization_id, "Cash", "cash");
    struct Case {
        std::string entity;
        Reply reply;
        std::string cause;
    } cases[] = {
        {"OrderHandler::GetOrderByID", get("/api/v1/orders/" + id, b.admin.token),
         "failed to get order: order not found: record not found"},
        {"OrderHandler::AddToOrder",
         post("/api/v1/orders/" + id + "/add-items",
              ordered_json{{"order_items", {{{"product_id", id_of(tea)}, {"quantity", 1}}}}}.dump(), b.admin.token),
         "failed to add items to order: order not found: record not found"},
        {"OrderHandler::UpdateOrder", put("/api/v1/orders/" + id, "{}", b.admin.token),
         "failed to update order: order not found: record not found"},
        {"OrderHandler::CreatePayment", pay(id, other_cash, 11, b.admin.token),
         "failed to create payment: order not found: record not found"},
        {"OrderHandler::CreatePayment", pay(id, other_cash, 11, a.admin.token),
         "failed to create payment: payment method not found: record not found"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.reply.status, 500) << c.entity;
        EXPECT_EQ(c.reply.body, failure("internal_error", c.entity, c.cause)) << c.entity;
    }
    // None of the refused requests may have touched the order. Update is the one to watch, since
    // with the right token it would have completed it.
    EXPECT_EQ(scalar("SELECT status || '/' || payment_status FROM orders"), "pending/pending");
    EXPECT_EQ(count("payments"), 0);

    // A real payment is needed before b can try to refund one. The amount is 10 plus 1 tax.
    ASSERT_EQ(pay(id, cash, 11, a.admin.token).status, 200);
    auto payment_id = scalar("SELECT id FROM payments");
    auto refund = post("/api/v1/payments/" + payment_id + "/refund", R"({"refund_amount":1})", b.admin.token);
    EXPECT_EQ(refund.body, failure("internal_error", "OrderHandler::RefundPayment",
                                   "failed to refund payment: payment not found: record not found"));
}

TEST_F(OrderApiTest, ListsOrdersWithFiltersAndPages) {
    auto tea = make_product(a.organization_id, "Tea", 10, 2);
    // The ages grow by a minute per order, so X/0 is the newest and X/24 the oldest. The list is
    // newest first, which makes the content of a page predictable.
    for (int i = 0; i < 25; ++i) {
        seed(seed::Order{.organization_id = a.organization_id, .outlet_id = a.outlet_id, .user_id = a.admin.id,
                         .order_number = "X/" + std::to_string(i), .order_type = "takeout", .subtotal = 1,
                         .total_amount = 1, .age_s = 60 * i});
    }
    // This order of b must stay out of a's lists and out of their counts.
    seed(seed::Order{.organization_id = b.organization_id, .outlet_id = b.outlet_id, .user_id = b.admin.id,
                     .order_number = "X/b", .order_type = "takeout", .subtotal = 1, .total_amount = 1});
    // This order is dine_in and paid, so the takeout filter below leaves it out while the payment
    // filter finds it.
    auto created = create_order(order_body(a.outlet_id, {{tea, 1}}), a.admin.token);
    ASSERT_EQ(pay(created["id"], cash, 11, a.admin.token).status, 200);

    // Page 3 of 10 skips twenty orders and holds X/20 to X/24, five of the 25. The organization_id
    // in the query names b, yet a's orders come back: the token decides the organization, not the
    // query.
    auto page3 = nlohmann::json::parse(
        get("/api/v1/orders?page=3&limit=10&order_type=takeout&organization_id=" + id_of(b.organization_id),
            a.admin.token)
            .body)["data"];
    EXPECT_EQ(page3["orders"].size(), 5u);
    EXPECT_EQ(page3["total_count"], 25);
    EXPECT_EQ(page3["total_pages"], 3);
    EXPECT_EQ(page3["orders"][0]["order_number"], "X/20");
    // With nothing paid on this page the payments are an empty array, not null.
    EXPECT_EQ(page3["payments"], nlohmann::json::array());

    // The filters that do not parse, is_void=maybe and outlet_id=nope, are ignored and do not fail
    // the request. The search text is in lower case and still finds the "ORD/" number, while the
    // seeded numbers start with "X/".
    auto paid = nlohmann::json::parse(get("/api/v1/orders?payment_status=completed&search=ord/&is_void=maybe&"
                                          "outlet_id=nope&date_from=2024-01-01",
                                          a.admin.token)
                                          .body)["data"];
    ASSERT_EQ(paid["orders"].size(), 1u);
    EXPECT_EQ(paid["orders"][0]["payment_count"], 1);
    ASSERT_EQ(paid["payments"].size(), 1u);
    EXPECT_EQ(paid["payments"][0]["order_id"], created["id"]);
    // The query named no page or limit, so these are the defaults.
    EXPECT_EQ(paid["page"], 1);
    EXPECT_EQ(paid["limit"], 10);

    // A page of 0 counts as missing, hence the 'required' tag. A limit of 101 is one past the
    // allowed maximum. Text where a number belongs fails earlier, in parsing, and has a different
    // code.
    struct Case {
        std::string query;
        std::string code;
        std::string cause;
    } cases[] = {
        {"page=0", "validation_failed",
         "Key: 'ListOrdersRequest.Page' Error:Field validation for 'Page' failed on the 'required' tag"},
        {"limit=101", "validation_failed",
         "Key: 'ListOrdersRequest.Limit' Error:Field validation for 'Limit' failed on the 'max' tag"},
        {"page=x", "invalid_query_parameters", "strconv.ParseInt: parsing \"x\": invalid syntax"},
    };
    for (const auto& c : cases) {
        auto r = get("/api/v1/orders?" + c.query, a.admin.token);
        EXPECT_EQ(r.status, 500);
        EXPECT_EQ(r.body, failure(c.code, "OrderHandler::ListOrders", c.cause)) << c.query;
    }
}

TEST_F(OrderApiTest, ANewOrderOccupiesItsTableAndItsPaymentReleasesIt) {
    auto tea = make_product(a.organization_id, "Tea", 10, 4);
    auto other_outlet = make_outlet(a.organization_id, "Other");
    auto busy = make_table(a.organization_id, a.outlet_id, "occupied");
    auto elsewhere = make_table(a.organization_id, other_outlet, "available");
    auto foreign = make_table(b.organization_id, b.outlet_id, "available");
    // The tables are refused for three different reasons: already occupied, at another outlet of
    // the same organization, and owned by another organization. The last is answered as not found.
    struct Case {
        util::Uuid table;
        std::string cause;
    } cases[] = {
        {busy, "table validation failed: table is not available for occupation (current status: occupied)"},
        {elsewhere, "table validation failed: table does not belong to the specified outlet"},
        {foreign, "table validation failed: table not found: record not found"},
    };
    for (const auto& c : cases) {
        auto r = post("/api/v1/orders", order_body(a.outlet_id, {{tea, 1}}, {{"table_id", id_of(c.table)}}),
                      a.admin.token);
        EXPECT_EQ(r.body, failure("internal_error", "OrderHandler::CreateOrder", c.cause));
    }
    // The table is checked ahead of the number, unlike products and outlets, whose failures use
    // one up. So the order that succeeds below still gets number 1.
    EXPECT_EQ(count("order_sequences"), 0);   // refused before a number is drawn

    auto cleaning = make_table(a.organization_id, a.outlet_id, "cleaning");
    auto order = create_order(order_body(a.outlet_id, {{tea, 2}}, {{"table_id", id_of(cleaning)}}), a.admin.token);
    const std::string id = order["id"];
    EXPECT_EQ(order["order_number"], number(1));
    // Joining a boolean to text gives "true", while a boolean read alone comes back as "t". The
    // same holds for the other joined checks in this file.
    EXPECT_EQ(scalar("SELECT status || '/' || order_id || '/' || (start_time IS NOT NULL) FROM tables WHERE id = $1",
                     db::Params().add(cleaning)),
              "occupied/" + id + "/true");
    // Two teas at 10 with tax make 22. The payment frees the table, clears its order and keeps the
    // amount on the table row.
    ASSERT_EQ(pay(id, cash, 22, a.admin.token).status, 200);
    EXPECT_EQ(scalar("SELECT status || '/' || (order_id IS NULL) || '/' || payment_amount FROM tables WHERE id = $1",
                     db::Params().add(cleaning)),
              "available/true/22.00");
}

// ---- payments ----

TEST_F(OrderApiTest, APaymentCompletesTheOrderAndTakesStock) {
    // The order is worth 5 x 10 + 3 x 12 = 86, with tax 94.60. Tea has 8 in stock, while Cake has
    // no inventory row but a recipe, so one payment covers a normal sale, a sale without stock and
    // ingredient use.
    auto gram = make_unit(a.organization_id, "gram");
    auto sugar = make_ingredient(a.organization_id, "Sugar", gram, 20);
    auto tea = make_product(a.organization_id, "Tea", 10, 4);
    auto cake = make_product(a.organization_id, "Cake", 12, 5);
    make_stock(a.outlet_id, tea, 8);
    make_recipe(a.organization_id, cake, std::nullopt, sugar, 0.1, 0);
    auto order = create_order(order_body(a.outlet_id, {{tea, 5}, {cake, 3}}), a.admin.token);
    const std::string id = order["id"];
    // A cancelled line takes no stock.
    seed(seed::OrderItem{.order_id = util::parse_uuid_or_nil(id), .product_id = tea, .quantity = 2, .unit_price = 10,
                         .total_price = 20, .status = "cancelled"});

    // Just 10 of the 94.60 is sent. A payment on this route completes the order whatever its
    // amount, and the remaining amount is left as it was.
    ordered_json body{{"order_id", id}, {"payment_method_id", id_of(cash)}, {"amount", 10},
                      {"transaction_id", "T-1"}, {"split_description", "all"}, {"metadata", {{"till", 3}}}};
    auto r = post("/api/v1/payments", body.dump(), a.admin.token);
    ASSERT_EQ(r.status, 200) << r.body;
    const std::string payment_id = scalar("SELECT id FROM payments");
    ordered_json p;
    p["id"] = payment_id;
    p["order_id"] = id;
    p["payment_method_id"] = id_of(cash);
    p["payment_method_name"] = "Cash";
    p["payment_method_type"] = "cash";
    p["amount"] = 10;
    p["status"] = "completed";
    p["transaction_id"] = "T-1";
    // A payment that is not part of a split bill counts as number 1 of 1.
    p["split_number"] = 1;
    p["split_total"] = 1;
    p["split_description"] = "all";
    p["refund_amount"] = 0;
    p["metadata"] = {{"till", 3}};
    p["created_at"] = "<time>";
    p["updated_at"] = "<time>";
    EXPECT_EQ(mask_times(r.body), success_envelope(p.dump()));

    EXPECT_EQ(scalar("SELECT status || '/' || payment_status || '/' || remaining_amount FROM orders"),
              "completed/completed/94.60");
    // The five teas ordered leave 3 of 8. Taking the cancelled two as well would have left 1.
    EXPECT_EQ(stock_of(a.outlet_id, tea), "3");
    // Cake had no inventory row before; the sale made one, and it stands at 0, not below.
    EXPECT_EQ(stock_of(a.outlet_id, cake), "0");
    // Sorting by total cost gives fixed places: Tea with 20, Cake with 15, sugar with 6. Changing
    // a cost or a quantity above can reorder the rows and break the checks by index.
    auto moves = sql("SELECT item_type, movement_type, quantity::text, previous_quantity::text, new_quantity::text, "
                     "unit_cost::text, total_cost::text, reference_type, reference_id, order_id, payment_id, user_id, "
                     "reason, notes, metadata::text FROM inventory_movements ORDER BY inventory_movements.total_cost DESC");
    ASSERT_EQ(moves.size(), 3u);
    // Joins the fifteen selected columns of one movement, with NULL spelled out and a bar after
    // each value, so that a whole row is checked in one comparison. The 15 must follow the column
    // list of the query.
    auto row = [&](int i) {
        std::string out;
        for (int c = 0; c < 15; ++c) out += std::string(moves[i][c].is_null() ? "NULL" : moves[i][c].c_str()) + "|";
        return out;
    };
    // The four ids stand side by side in the query: reference, order, payment and user. The
    // reference repeats the payment's id because the movement's reference type is "payment".
    const std::string ref = payment_id + "|" + id + "|" + payment_id + "|" + id_of(a.admin.id) + "|";
    const std::string number1 = number(1);
    // There are two Tea lines by now. The status tells the ordered one from the cancelled one,
    // which works because this kind of payment leaves the lines at "pending".
    const std::string tea_item = scalar("SELECT id FROM order_items WHERE product_id = $1 AND status = 'pending'",
                                        db::Params().add(tea));
    const std::string cake_item = scalar("SELECT id FROM order_items WHERE product_id = $1", db::Params().add(cake));
    // Five units leave the stock, 8 to 3, at a cost of 4 each, which makes 20.
    EXPECT_EQ(row(0), "PRODUCT|sale|-5.000|8.000|3.000|4.00|20.00|payment|" + ref + "Sale from order payment|Order: " +
                          number1 + ", Payment: " + payment_id + "|{\"order_item_id\": \"" + tea_item + "\"}|");
    // With no stock to take from, the movement still records three units sold, going from 3 to 0,
    // so its own numbers add up.
    EXPECT_EQ(row(1), "PRODUCT|sale|-3.000|3.000|0.000|5.00|15.00|payment|" + ref + "Sale from order payment|Order: " +
                          number1 + ", Payment: " + payment_id + "|{\"order_item_id\": \"" + cake_item + "\"}|");
    // Three cakes with 0.1 sugar each use 0.3, and at a cost of 20 that is 6.00. The ingredient's
    // previous and new quantities are both written as zero.
    EXPECT_EQ(row(2), "INGREDIENT|ingredient|-0.300|0.000|0.000|20.00|6.00|payment|" + ref +
                          "Ingredient consumption from order payment|Order: " + number1 + ", Payment: " + payment_id +
                          ", Product: Cake|{\"product_id\": \"" + id_of(cake) + "\", \"ingredient_id\": \"" +
                          id_of(sugar) + "\", \"order_item_id\": \"" + cake_item +
                          "\", \"order_quantity\": 3, \"recipe_quantity\": 0.1}|");

    // The order counts as fully paid although 10 is less than its total, so a second payment is
    // refused.
    auto again = pay(id, cash, 10, a.admin.token);
    EXPECT_EQ(again.body, failure("internal_error", "OrderHandler::CreatePayment",
                                  "failed to create payment: order is already fully paid"));
    auto view = nlohmann::json::parse(get("/api/v1/orders/" + id, a.admin.token).body)["data"];
    EXPECT_EQ(view["total_paid"], 10);
    EXPECT_EQ(view["payment_count"], 1);
    EXPECT_EQ(view["payments"][0]["payment_method_name"], "Cash");
}

// The failure is arranged to come late, during the stock work of a payment, to show that the
// payment, the order's status and the stock change together or not at all.
TEST_F(OrderApiTest, APaymentWhoseIngredientReadFailsLeavesNothing) {
    auto gram = make_unit(a.organization_id, "gram");
    auto sugar = make_ingredient(a.organization_id, "Sugar", gram, 20);
    auto tea = make_product(a.organization_id, "Tea", 10, 4);
    make_stock(a.outlet_id, tea, 8);
    make_recipe(a.organization_id, tea, std::nullopt, sugar, 0.1, 0);
    auto order = create_order(order_body(a.outlet_id, {{tea, 2}}), a.admin.token);
    // The ingredient goes away after the order exists, so the creation still works. The recipe
    // keeps pointing at it, and the payment fails when it looks the ingredient up.
    sql("DELETE FROM ingredients WHERE id = $1", db::Params().add(sugar));

    auto r = pay(order["id"], cash, 22, a.admin.token);
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, failure("internal_error", "OrderHandler::CreatePayment",
                              "failed to create payment: failed to process inventory adjustments: failed to prepare "
                              "ingredient recipe data for product " +
                                  id_of(tea) +
                                  ": failed to prepare ingredient recipe item: failed to get ingredient: record not "
                                  "found"));
    // Each of these would differ if a part of the payment had been kept: the payment row, the
    // movement, the stock of 8 and the order's two statuses.
    EXPECT_EQ(count("payments"), 0);
    EXPECT_EQ(count("inventory_movements"), 0);
    EXPECT_EQ(stock_of(a.outlet_id, tea), "8");
    EXPECT_EQ(scalar("SELECT status || '/' || payment_status FROM orders"), "pending/pending");
}

TEST_F(OrderApiTest, PaymentRequestsAreChecked) {
    auto tea = make_product(a.organization_id, "Tea", 10, 4);
    const std::string id = create_order(order_body(a.outlet_id, {{tea, 1}}), a.admin.token)["id"];
    const std::string method = id_of(cash);
    // The bodies fail at three stages. A string amount fails in decoding, missing or out-of-range
    // fields fail in validation, and a wrong sum or unknown method is refused by the service. An
    // amount of 0 counts as missing, while -2 breaks the minimum.
    struct Case {
        std::string body;
        std::string code;
        std::string cause;
    } cases[] = {
        {R"({"order_id":")" + id + R"(","payment_method_id":")" + method + R"(","amount":0})", "validation_failed",
         "Key: 'CreatePaymentRequest.Amount' Error:Field validation for 'Amount' failed on the 'required' tag"},
        {R"({"order_id":")" + id + R"(","payment_method_id":")" + method + R"(","amount":-2,"split_type":"X"})",
         "validation_failed",
         "Key: 'CreatePaymentRequest.Amount' Error:Field validation for 'Amount' failed on the 'min' tag\n"
         "Key: 'CreatePaymentRequest.SplitType' Error:Field validation for 'SplitType' failed on the 'oneof' tag"},
        {R"({"payment_method_id":")" + method + R"(","amount":5,"payment_order_items":[{"amount":1}]})",
         "validation_failed",
         "Key: 'CreatePaymentRequest.OrderID' Error:Field validation for 'OrderID' failed on the 'required' tag\n"
         "Key: 'CreatePaymentRequest.PaymentOrderItems[0].OrderItemID' Error:Field validation for 'OrderItemID' "
         "failed on the 'required' tag"},
        {R"({"order_id":")" + id + R"(","payment_method_id":")" + method +
             R"(","amount":31,"payment_order_items":[{"order_item_id":")" + id_of(util::new_uuid()) +
             R"(","amount":10.5},{"order_item_id":")" + id_of(util::new_uuid()) + R"(","amount":20}]})",
         "internal_error",
         "validation error: sum of payment item amounts must equal total payment amount"},
        {R"({"order_id":")" + id + R"(","payment_method_id":")" + id_of(util::new_uuid()) + R"(","amount":5})",
         "internal_error", "failed to create payment: payment method not found: record not found"},
        {R"({"amount":"5"})", "invalid_request",
         "json: cannot unmarshal string into Go struct field CreatePaymentRequest.amount of type float64"},
    };
    // Several failed fields are reported together, joined by line breaks in the order of the
    // request's fields. In the sum case the parts make 10.5 + 20 = 30.5 against 31; the line ids
    // in it are made up, so the sum must be checked before the lines are looked up.
    for (const auto& c : cases) {
        auto r = post("/api/v1/payments", c.body, a.admin.token);
        EXPECT_EQ(r.status, 500);
        EXPECT_EQ(r.body, failure(c.code, "OrderHandler::CreatePayment", c.cause)) << c.body;
    }
    EXPECT_EQ(count("payments"), 0);
}

TEST_F(OrderApiTest, RefundsAPaymentOnce) {
    auto tea = make_product(a.organization_id, "Tea", 50, 4);
    // The order's total is 55 with tax, but 50 is paid. That makes the limit in the next step show
    // that a refund is measured against the payment and not the order.
    const std::string id = create_order(order_body(a.outlet_id, {{tea, 1}}), a.admin.token)["id"];
    ASSERT_EQ(pay(id, cash, 50, a.admin.token).status, 200);
    const std::string payment = scalar("SELECT id FROM payments");
    const std::string path = "/api/v1/payments/" + payment + "/refund";

    // The refused refunds come first. They must leave the payment completed, or the good refund
    // after them would fail.
    auto over = post(path, R"({"refund_amount":50.01,"reason":"too much"})", a.admin.token);
    EXPECT_EQ(over.body, failure("internal_error", "OrderHandler::RefundPayment",
                                 "failed to refund payment: refund amount cannot exceed payment amount"));
    auto zero = post(path, R"({"refund_amount":0})", a.admin.token);
    EXPECT_EQ(zero.body, failure("validation_failed", "OrderHandler::RefundPayment",
                                 "Key: 'RefundPaymentRequest.RefundAmount' Error:Field validation for 'RefundAmount' "
                                 "failed on the 'required' tag"));

    auto r = post(path, R"({"refund_amount":30,"reason":"cold"})", a.admin.token);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.body, R"({"success":true,"data":null,"errors":null})");
    EXPECT_EQ(scalar("SELECT status || '/' || refund_amount || '/' || refund_reason || '/' || refunded_by FROM payments"),
              "refunded/30.00/cold/" + id_of(a.admin.id));
    // The refund is added to the order's refund amount, but the order stays completed and is not
    // flagged as refunded; that flag belongs to the order refund route.
    EXPECT_EQ(scalar("SELECT refund_amount || '/' || status || '/' || payment_status || '/' || is_refund FROM orders"),
              "30.00/completed/completed/false");
    auto view = nlohmann::json::parse(get("/api/v1/orders/" + id, a.admin.token).body)["data"];
    // A refunded payment no longer counts as paid at all, even though 30 of its 50 was returned.
    EXPECT_EQ(view["total_paid"], 0);
    EXPECT_EQ(view["payments"][0]["refund_reason"], "cold");

    // The first refund left 20 of the payment, and 10 would fit into it. It is refused because the
    // payment's status is now "refunded", so a payment can be refunded a single time.
    auto again = post(path, R"({"refund_amount":10})", a.admin.token);
    EXPECT_EQ(again.body, failure("internal_error", "OrderHandler::RefundPayment",
                                  "failed to refund payment: payment is not completed, cannot refund"));
    auto bad_id = post("/api/v1/payments/abc/refund", R"({"refund_amount":10})", a.admin.token);
    EXPECT_EQ(bad_id.body, failure("invalid_id", "OrderHandler::RefundPayment", "invalid UUID length: 3"));
}

// ---- voids, order refunds, customers and split bills ----

TEST_F(OrderApiTest, VoidsLinesAndTheOrderOnceEveryLineIsCancelled) {
    auto tea = make_product(a.organization_id, "Tea", 10, 4);
    auto cake = make_product(a.organization_id, "Cake", 25, 5);
    auto table = make_table(a.organization_id, a.outlet_id, "available");
    const std::string id =
        create_order(order_body(a.outlet_id, {{tea, 5}, {cake, 2}}, {{"table_id", id_of(table)}}), a.admin.token)["id"];
    // Both line ids are read before the first void. That void splits the Tea line in two, and a
    // lookup by product alone would then match two rows.
    const std::string tea_line = scalar("SELECT id FROM order_items WHERE product_id = $1", db::Params().add(tea));
    const std::string cake_line = scalar("SELECT id FROM order_items WHERE product_id = $1", db::Params().add(cake));
    // Sends one void of type ITEM with a reason. The same line may appear in the list together
    // with others, and the quantity is the number of units to cancel, not what should be left.
    auto void_items = [&](const std::vector<std::pair<std::string, int>>& items) {
        ordered_json j{{"order_id", id}, {"reason", "mistake"}, {"type", "ITEM"}, {"items", ordered_json::array()}};
        for (const auto& [line, qty] : items) j["items"].push_back({{"order_item_id", line}, {"quantity", qty}});
        return post("/api/v1/orders/void", j.dump(), a.admin.token);
    };

    // The order starts at 50 for Tea and 50 for Cake, 110 with tax. Cancelling two teas takes 20
    // off the subtotal and 2 off the tax, which leaves 88.
    auto r = void_items({{tea_line, 2}});
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.body, success_envelope(R"({"message":"Order voided successfully"})"));
    EXPECT_EQ(scalar("SELECT subtotal || '/' || tax_amount || '/' || total_amount || '/' || remaining_amount || '/' || "
                     "status FROM orders"),
              "80.00/8.00/88.00/110.00/pending");
    // The original line keeps its id and its open units: 3 at 10 and a cost of 3 x 4 = 12.
    EXPECT_EQ(scalar("SELECT quantity || '/' || total_price || '/' || total_cost || '/' || status FROM order_items "
                     "WHERE id = $1",
                     db::Params().add(tea_line)),
              "3/30.00/12.00/pending");
    // The cancelled units become a line of their own, marked as fully refunded. Together the two
    // lines still add up to the five units ordered, so the void loses no history.
    EXPECT_EQ(scalar("SELECT quantity || '/' || total_price || '/' || total_cost || '/' || refund_quantity || '/' || "
                     "refund_amount || '/' || is_fully_refunded || '/' || status FROM order_items "
                     "WHERE product_id = $1 AND id <> $2",
                     db::Params().add(tea).add(tea_line)),
              "2/20.00/8.00/2/20.00/true/cancelled");
    // The void freed the table.
    EXPECT_EQ(scalar("SELECT status || '/' || payment_amount FROM tables"), "available/0.00");

    // This cancels the last open units, three teas and two cakes. With no open line left, the
    // whole order becomes cancelled and records who voided it and why.
    ASSERT_EQ(void_items({{cake_line, 2}, {tea_line, 3}}).status, 200);
    EXPECT_EQ(scalar("SELECT status || '/' || is_void || '/' || void_reason || '/' || voided_by FROM orders"),
              "cancelled/true/mistake/" + id_of(a.admin.id));
    // A voided order takes no payment, not even a small one.
    EXPECT_EQ(pay(id, cash, 1, a.admin.token).body,
              failure("internal_error", "OrderHandler::CreatePayment",
                      "failed to create payment: cannot process payment for voided order"));
}

TEST_F(OrderApiTest, RefusedVoidsChangeNothing) {
    auto tea = make_product(a.organization_id, "Tea", 10, 4);
    const std::string id = create_order(order_body(a.outlet_id, {{tea, 5}, {tea, 2}}), a.admin.token)["id"];
    // Both lines are of the same product, so the quantity tells them apart: five first, two
    // second.
    auto lines = sql("SELECT id FROM order_items ORDER BY quantity DESC");
    const std::string five = lines[0][0].c_str(), two = lines[1][0].c_str();
    // The line is cancelled straight in the database, so that the order itself stays pending and
    // can still be asked to void something.
    sql("UPDATE order_items SET status = 'cancelled' WHERE id = $1", db::Params().add(two));
    // A snapshot of the quantities, line statuses, subtotal and order status. It is taken after
    // the manual change above, so that only changes made by the requests would show.
    const std::string before = scalar("SELECT string_agg(quantity || status, ',' ORDER BY id) FROM order_items") +
                               scalar("SELECT subtotal || status FROM orders");
    auto item = [&](const std::string& line, int qty) { return ordered_json{{"order_item_id", line}, {"quantity", qty}}; };
    // Leaving out the items and sending an empty list fail at different stages: the first in
    // validation, the second in the service. Voiding 1 and then 5 of a five-unit line must refuse
    // the whole request, including the first unit. A cancelled line has no units left to void.
    struct Case {
        ordered_json body;
        std::string code;
        std::string cause;
    } cases[] = {
        {{{"order_id", id}, {"reason", "x"}, {"type", "ITEM"}}, "validation_failed",
         "Key: 'VoidOrderRequest.Items' Error:Field validation for 'Items' failed on the 'required_if' tag"},
        {{{"order_id", id}, {"reason", "x"}, {"type", "SOME"}}, "validation_failed",
         "Key: 'VoidOrderRequest.Type' Error:Field validation for 'Type' failed on the 'oneof' tag"},
        {{{"order_id", id}, {"reason", "x"}, {"type", "ITEM"}, {"items", {item(five, 1), item(five, 5)}}},
         "internal_error", "failed to void order: void quantity cannot exceed original quantity for item " + five},
        {{{"order_id", id}, {"reason", "x"}, {"type", "ITEM"}, {"items", {item(two, 1)}}}, "internal_error",
         "failed to void order: void quantity cannot exceed original quantity for item " + two},
        {{{"order_id", id}, {"reason", "x"}, {"type", "ITEM"}, {"items", ordered_json::array()}}, "internal_error",
         "failed to void order: items list is required when voiding specific items"},
    };
    for (const auto& c : cases) {
        auto r = post("/api/v1/orders/void", c.body.dump(), a.admin.token);
        EXPECT_EQ(r.body, failure(c.code, "OrderHandler::VoidOrder", c.cause)) << c.body.dump();
    }
    // Type ALL needs no items, so the request is well formed and the one thing wrong with it is
    // the organization.
    auto foreign = post("/api/v1/orders/void", ordered_json{{"order_id", id}, {"reason", "x"}, {"type", "ALL"}}.dump(),
                        b.admin.token);
    EXPECT_EQ(foreign.body, failure("internal_error", "OrderHandler::VoidOrder",
                                    "failed to void order: order not found: record not found"));
    EXPECT_EQ(scalar("SELECT string_agg(quantity || status, ',' ORDER BY id) FROM order_items") +
                  scalar("SELECT subtotal || status FROM orders"),
              before);
    EXPECT_EQ(count("order_items"), 2);

    // Just the payment status is changed, so the refusal depends on that alone and not on payment
    // rows, of which there are none.
    sql("UPDATE orders SET payment_status = 'completed'");
    auto paid = post("/api/v1/orders/void", ordered_json{{"order_id", id}, {"reason", "x"}, {"type", "ALL"}}.dump(),
                     a.admin.token);
    EXPECT_EQ(paid.body, failure("internal_error", "OrderHandler::VoidOrder",
                                 "failed to void order: cannot void fully paid order"));
}

TEST_F(OrderApiTest, RefundsAPaidOrderByAmountOrByLines) {
    auto tea = make_product(a.organization_id, "Tea", 5, 1);
    auto cake = make_product(a.organization_id, "Cake", 10, 1);
    // Twenty teas at 5 make 100, 110 with tax. The second order has 3 x 5 + 2 x 10 = 35, 38.50
    // with tax. Both are paid in full, and the third stays unpaid to test that refusal.
    const std::string by_amount = create_order(order_body(a.outlet_id, {{tea, 20}}), a.admin.token)["id"];
    const std::string by_lines = create_order(order_body(a.outlet_id, {{tea, 3}, {cake, 2}}), a.admin.token)["id"];
    const std::string unpaid = create_order(order_body(a.outlet_id, {{tea, 1}}), a.admin.token)["id"];
    ASSERT_EQ(pay(by_amount, cash, 110, a.admin.token).status, 200);
    ASSERT_EQ(pay(by_lines, cash, 38.5, a.admin.token).status, 200);
    const std::string tea_line =
        scalar("SELECT id FROM order_items WHERE order_id = $1 AND product_id = $2", db::Params().add(by_lines).add(tea));
    const std::string cake_line = scalar("SELECT id FROM order_items WHERE order_id = $1 AND product_id = $2",
                                         db::Params().add(by_lines).add(cake));
    auto refund = [&](const std::string& id, const std::string& body) {
        return post("/api/v1/orders/" + id + "/refund", body, a.admin.token);
    };
    // An order refund takes either an amount or a list of lines; neither and both are refused. In
    // the case with two lines the Tea line is fine and the Cake line asks for 3 of 2 units, so the
    // whole request must fail.
    struct Case {
        std::string id;
        std::string body;
        std::string code;
        std::string cause;
    } cases[] = {
        {by_amount, R"({"refund_amount":110.01})", "internal_error",
         "failed to refund order: refund amount cannot exceed order total"},
        {unpaid, R"({"refund_amount":1})", "internal_error", "failed to refund order: order is not paid, cannot refund"},
        {by_amount, "{}", "internal_error", "validation error: must specify either refund amount or order items to refund"},
        {by_amount, R"({"refund_amount":1,"order_items":[{"order_item_id":")" + tea_line + R"("}]})", "internal_error",
         "validation error: cannot specify both refund amount and order items"},
        {by_lines, R"({"order_items":[{"order_item_id":")" + tea_line + R"("},{"order_item_id":")" + cake_line +
                       R"(","refund_quantity":3}]})",
         "internal_error", "failed to refund order: refund quantity cannot exceed original quantity"},
        {by_lines, R"({"order_items":[{"order_item_id":")" + tea_line + R"(","refund_quantity":-1}]})",
         "validation_failed",
         "Key: 'RefundOrderRequest.OrderItems[0].RefundQuantity' Error:Field validation for 'RefundQuantity' failed "
         "on the 'min' tag"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(refund(c.id, c.body).body, failure(c.code, "OrderHandler::RefundOrder", c.cause)) << c.body;
    }
    // The Tea line of the mixed case above would show up here if lines were written before all of
    // them had been checked.
    EXPECT_EQ(scalar("SELECT count(*) FROM order_items WHERE refund_quantity > 0"), "0");
    EXPECT_EQ(scalar("SELECT count(*) FROM orders WHERE is_refund"), "0");

    // A full refund by amount without a reason stores a default text. The order keeps its
    // completed status and is marked by the is_refund flag.
    auto r = refund(by_amount, R"({"refund_amount":110})");
    EXPECT_EQ(r.body, R"({"success":true,"data":null,"errors":null})");
    EXPECT_EQ(scalar("SELECT refund_amount || '/' || is_refund || '/' || refund_reason || '/' || status FROM orders "
                     "WHERE id = $1",
                     db::Params().add(by_amount)),
              "110.00/true/No reason provided/completed");
    // The flag blocks a second refund of the order, whatever its amount.
    EXPECT_EQ(refund(by_amount, R"({"refund_amount":1})").body,
              failure("internal_error", "OrderHandler::RefundOrder", "failed to refund order: order is already refunded"));

    // A refund quantity of 0 means the whole line, so all three teas are refunded. The Cake line
    // gives its own reason, and the Tea line takes the one of the request.
    ASSERT_EQ(refund(by_lines, R"({"reason":"cold","order_items":[{"order_item_id":")" + tea_line +
                                   R"(","refund_quantity":0},{"order_item_id":")" + cake_line +
                                   R"(","refund_quantity":1,"reason":"burnt"}]})")
                  .status,
              200);
    // Sorting by unit price puts Tea at 5 before Cake at 10. Three teas give 15 and count as fully
    // refunded, one cake of two gives 10 and counts as partly refunded.
    EXPECT_EQ(scalar("SELECT string_agg(refund_quantity || '/' || refund_amount || '/' || refund_reason || '/' || "
                     "is_partially_refunded || '/' || is_fully_refunded, ',' ORDER BY unit_price) FROM order_items "
                     "WHERE order_id = $1",
                     db::Params().add(by_lines)),
              "3/15.00/cold/false/true,1/10.00/burnt/true/false");
    // A refund by lines adds up the lines' prices without the tax: 15 + 10 = 25.
    EXPECT_EQ(scalar("SELECT refund_amount || '/' || refund_reason FROM orders WHERE id = $1", db::Params().add(by_lines)),
              "25.00/cold");
}

TEST_F(OrderApiTest, SetsTheCustomerOfAPendingOrder) {
    auto tea = make_product(a.organization_id, "Tea", 5, 1);
    const std::string id = create_order(order_body(a.outlet_id, {{tea, 1}}), a.admin.token)["id"];
    auto customer = id_of(seed(seed::Customer{.organization_id = a.organization_id, .name = "Budi"}));
    auto foreign = id_of(seed(seed::Customer{.organization_id = b.organization_id, .name = "Other"}));
    auto path = "/api/v1/orders/" + id + "/customer";
    // The foreign customer is tried first, while the order is still pending, so that the refusal
    // is about the customer.
    EXPECT_EQ(put(path, R"({"customer_id":")" + foreign + R"("})", a.admin.token).body,
              failure("internal_error", "OrderHandler::SetOrderCustomer",
                      "failed to set customer for order: customer not found or does not belong to the organization: "
                      "record not found"));
    auto r = put(path, R"({"customer_id":")" + customer + R"("})", a.admin.token);
    EXPECT_EQ(r.body, success_envelope(R"({"order_id":")" + id + R"(","customer_id":")" + customer +
                                       R"(","message":"Customer 'Budi' successfully set for order"})"));
    EXPECT_EQ(scalar("SELECT customer_id FROM orders"), customer);
    // This route answers a bad path id with its own text, unlike the other order routes, which
    // pass on the cause from parsing the UUID.
    EXPECT_EQ(put("/api/v1/orders/abc/customer", "{}", a.admin.token).body,
              failure("invalid_id", "OrderHandler::SetOrderCustomer", "Invalid order ID"));
    // Paying 5 plus 0.50 tax completes the order. After that even the customer already set on it
    // is refused.
    ASSERT_EQ(pay(id, cash, 5.5, a.admin.token).status, 200);
    EXPECT_EQ(put(path, R"({"customer_id":")" + customer + R"("})", a.admin.token).body,
              failure("internal_error", "OrderHandler::SetOrderCustomer",
                      "failed to set customer for order: customer can only be set for pending orders"));
}

TEST_F(OrderApiTest, SplitsByItemsToCompletionAndFreesTheTable) {
    auto tea = make_product(a.organization_id, "Tea", 10, 4);
    make_stock(a.outlet_id, tea, 9);
    auto table = make_table(a.organization_id, a.outlet_id, "available");
    const std::string id =
        create_order(order_body(a.outlet_id, {{tea, 5}}, {{"table_id", id_of(table)}}), a.admin.token)["id"];
    const std::string line = scalar("SELECT id FROM order_items");
    // Sends one split of type ITEM in which each entry names the same line. A list with two
    // numbers therefore tests how repeated mentions of one line are added up.
    auto split = [&](const std::vector<int>& quantities) {
        ordered_json j{{"order_id", id}, {"payment_method_id", id_of(cash)}, {"type", "ITEM"},
                       {"items", ordered_json::array()}};
        for (int q : quantities) j["items"].push_back({{"order_item_id", line}, {"quantity", q}});
        return post("/api/v1/orders/split-bill", j.dump(), a.admin.token);
    };

    // Two of five units are 20, with their share of the tax 22, which leaves 33 of 55. The order
    // has no customer, so the reply has a nil customer id and an empty name in its message.
    auto r = split({2});
    ASSERT_EQ(r.status, 200) << r.body;
    const std::string first = scalar("SELECT id FROM payments");
    EXPECT_EQ(r.body, success_envelope(R"({"payment_id":")" + first + R"(","order_id":")" + id +
                                       R"(","customer_id":"00000000-0000-0000-0000-000000000000","type":"ITEM",)"
                                       R"("amount":22,"items":[{"order_item_id":")" + line +
                                       R"(","amount":22}],"message":"Successfully split payment by items (22.00) for )"
                                       R"(customer . Remaining balance: 33.00"})"));
    // The split total is one more than the split number, as if another payment were still to come.
    // The same pattern shows in the split by amounts, even for the payment that closes the order.
    EXPECT_EQ(scalar("SELECT split_number || '/' || split_total || '/' || split_type || '/' || split_description "
                     "FROM payments"),
              "1/2/ITEM/Split payment by items for customer: ");
    // The order remembers the quantities of the last split in its metadata, keyed by line id. The
    // total there is 2 x 10 = 20, without the tax that the payment itself includes.
    EXPECT_EQ(scalar("SELECT payment_status || '/' || remaining_amount || '/' || "
                     "(metadata->'last_split_quantities'->$1)::text FROM orders",
                     db::Params().add(line)),
              "partial/33.00/{\"quantity\": 2, \"unit_price\": 10, \"total_amount\": 20}");
    // A part payment takes no stock; that waits until the order is fully paid.
    EXPECT_EQ(stock_of(a.outlet_id, tea), "9");

    struct Case {
        std::vector<int> quantities;
        std::string cause;
    } cases[] = {
        {{4}, "requested quantity 4 for order item " + line + " exceeds available quantity 3 (total: 5, already paid: 2)"},
        // One line named twice: its mentions add up against the units left.
        {{2, 2}, "requested quantity 2 for order item " + line + " exceeds available quantity 1 (total: 5, already paid: 4)"},
    };
    // For the request with 2 and 2, the first mention is counted as paid before the second is
    // checked. That is why the cause says 4 already paid and 1 available, although the database
    // still has 2 paid.
    for (const auto& c : cases) {
        EXPECT_EQ(split(c.quantities).body,
                  failure("internal_error", "OrderHandler::SplitBill", "failed to split bill: " + c.cause));
    }
    // The first split fixes the type for the order. The amount of 1 would fit into the remaining
    // 33, so the type is the one reason to refuse.
    auto amount = post("/api/v1/orders/split-bill",
                       ordered_json{{"order_id", id}, {"payment_method_id", id_of(cash)}, {"type", "AMOUNT"}, {"amount", 1}}
                           .dump(),
                       a.admin.token);
    EXPECT_EQ(amount.body, failure("internal_error", "OrderHandler::SplitBill",
                                   "failed to split bill: order already has ITEM split payments. Subsequent payments "
                                   "must use the same split type"));
    EXPECT_EQ(count("payments"), 1);

    // The last three units cost 30 plus 3 tax, exactly the balance, and that closes the order.
    ASSERT_EQ(split({3}).status, 200);
    EXPECT_EQ(scalar("SELECT status || '/' || payment_status || '/' || remaining_amount FROM orders"),
              "completed/completed/0.00");
    EXPECT_EQ(scalar("SELECT status FROM order_items"), "paid");
    // The table receives the sum of both split payments, 22 + 33, and not just the last one.
    EXPECT_EQ(scalar("SELECT status || '/' || payment_amount FROM tables"), "available/55.00");
    EXPECT_EQ(stock_of(a.outlet_id, tea), "4");
    // One movement covers all five units and belongs to the second payment, the one that completed
    // the order.
    EXPECT_EQ(scalar("SELECT count(*) || '/' || min(payment_id::text) FROM inventory_movements"),
              "1/" + scalar("SELECT id FROM payments WHERE split_number = 2"));
    auto view = nlohmann::json::parse(get("/api/v1/orders/" + id, a.admin.token).body)["data"];
    EXPECT_EQ(view["split_type"], "ITEM");
    // The paid quantity of a line adds up over the split payments: 2 + 3.
    EXPECT_EQ(view["order_items"][0]["paid_quantity"], 5);
    EXPECT_EQ(split({1}).body,
              failure("internal_error", "OrderHandler::SplitBill", "failed to split bill: cannot split fully paid order"));
}

TEST_F(OrderApiTest, SplitsByAmountsUpToTheRemainingBalance) {
    auto tea = make_product(a.organization_id, "Tea", 10, 4);
    make_stock(a.outlet_id, tea, 9);
    const std::string id = create_order(order_body(a.outlet_id, {{tea, 5}}), a.admin.token)["id"];
    // Amount splits are not tied to lines, so the limit is the order's remaining balance alone.
    auto split = [&](double amount) {
        return post("/api/v1/orders/split-bill",
                    ordered_json{{"order_id", id}, {"payment_method_id", id_of(cash)}, {"type", "AMOUNT"},
                                 {"amount", amount}}
                        .dump(),
                    a.admin.token);
    };
    ASSERT_EQ(split(30).status, 200);
    EXPECT_EQ(scalar("SELECT payment_status || '/' || remaining_amount FROM orders"), "partial/25.00");
    // One cent past the balance is refused, and the message names both amounts. The next split
    // takes exactly 25, which shows that the limit itself is allowed.
    EXPECT_EQ(split(25.01).body, failure("internal_error", "OrderHandler::SplitBill",
                                         "failed to split bill: split amount 25.01 cannot exceed remaining balance 25.00"));
    auto r = split(25);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(nlohmann::json::parse(r.body)["data"]["message"],
              "Successfully split payment by amount 25.00 for customer . Remaining balance: 0.00");
    // A split by amount leaves the "items" key out of its reply altogether.
    EXPECT_FALSE(nlohmann::json::parse(r.body)["data"].contains("items"));
    EXPECT_EQ(scalar("SELECT status || '/' || payment_status || '/' || remaining_amount || '/' || "
                     "(metadata->>'last_split_type') FROM orders"),
              "completed/completed/0.00/AMOUNT");
    EXPECT_EQ(scalar("SELECT string_agg(split_number || ':' || split_total || ':' || amount, ',' ORDER BY split_number) "
                     "FROM payments"),
              "1:2:30.00,2:3:25.00");
    // Stock leaves once, with the payment that closes the order, so 9 goes to 4 and is not reduced
    // for the first split.
    EXPECT_EQ(stock_of(a.outlet_id, tea), "4");

    // The order is fully paid by now, yet the answer is about the missing fields: the request is
    // validated before the order is looked at.
    auto bad = post("/api/v1/orders/split-bill", ordered_json{{"order_id", id}, {"type", "ITEM"}}.dump(), a.admin.token);
    EXPECT_EQ(bad.body, failure("validation_failed", "OrderHandler::SplitBill",
                                "Key: 'SplitBillRequest.PaymentMethodID' Error:Field validation for 'PaymentMethodID' "
                                "failed on the 'required' tag\n"
                                "Key: 'SplitBillRequest.Items' Error:Field validation for 'Items' failed on the "
                                "'required_if' tag"));
}

// Each request asks for the full 55. If both read the balance before either had written it, both
// would pass and 110 would be taken for an order of 55.
TEST_F(OrderApiTest, TwoConcurrentSplitsOfTheLastBalanceSpendItOnce) {
    auto tea = make_product(a.organization_id, "Tea", 10, 4);
    const std::string id = create_order(order_body(a.outlet_id, {{tea, 5}}), a.admin.token)["id"];
    const auto body =
        ordered_json{{"order_id", id}, {"payment_method_id", id_of(cash)}, {"type", "AMOUNT"}, {"amount", 55}}.dump();
    // Both threads may add to this counter at the same moment, so it is atomic. The threads borrow
    // the test's local variables and are joined before any of them goes away.
    std::atomic<int> ok{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back([&] {
            if (post("/api/v1/orders/split-bill", body, a.admin.token).status == 200) ++ok;
        });
    }
    for (auto& t : threads) t.join();
    // One request wins, whichever it is. The loser is only required not to answer 200; its message
    // is not checked here.
    EXPECT_EQ(ok.load(), 1);
    EXPECT_EQ(count("payments"), 1);
    EXPECT_EQ(scalar("SELECT payment_status FROM orders"), "completed");
}

// ---- money that stays whole: refunds, voids and lines of other orders ----

// Sequences of a till's steps on a fresh order of 5 units of Tea at 10 (55 with
// tax; with_cake adds 1 Cake at 5: 60.5). Every step but the last must answer
// 200; the last answers 200 or its route's refusal, and a refusal leaves the
// order, its lines, its payments and their allocations exactly as they were.
class OrderApiMoneyTest : public OrderApiTest {
protected:
    // The base set-up comes first because the products need the organization it creates.
    void SetUp() override {
        OrderApiTest::SetUp();
        tea = make_product(a.organization_id, "Tea", 10, 4);
        cake = make_product(a.organization_id, "Cake", 5, 1);
    }

    // One step. op: pay, split_amount, split_items, void_items, void_all,
    // refund_order (by amount), refund_lines, refund_payment (the order's first
    // payment). lines: (line, units) for the steps by lines, a line named
    // "tea", "cake", "voided" (the cancelled units split off the Tea line),
    // "other" (a line of another order of the organization) or "foreign" (a
    // line of another organization's order).
    struct Step {
        // The name selects the request that request_of builds and, for the last step of a
        // sequence, the prefix of the refusal that route_of gives. A new operation has to be added
        // to both.
        std::string op;
        // The money of the steps by amount. The steps by lines ignore it and write 0 just to reach
        // the next member.
        double value = 0;
        // The same name may appear twice, which sends two entries for one line. For refund_lines,
        // 0 units means the whole line.
        std::vector<std::pair<std::string, int>> lines = {};
    };
    // The members are filled by position, so a row that sets a later one must also write those
    // before it, if need be as "". There must be at least one step, because run_sequences reads
    // the last one without checking.
    struct Sequence {
        std::string name = {};
        std::vector<Step> steps = {};
        std::string refusal = {};  // the last step's cause after its route's prefix ("{tea}" for the line id); "": 200
        std::string after = {};    // when set: the order's "total_amount/refund_amount" afterwards
        bool with_cake = false;
    };

    std::string line_id(const std::string& order, const std::string& name) {
        if (name == "other" || name == "foreign") {
            // The two outside orders are made on first use and kept for the rest of the test. They
            // are separate orders, so making them late does not change the rows that rows_of
            // compares.
            if (other_line.empty()) {
                const std::string other = create_order(order_body(a.outlet_id, {{tea, 1}}), a.admin.token)["id"];
                other_line = scalar("SELECT id FROM order_items WHERE order_id = $1", db::Params().add(other));
                auto coffee = make_product(b.organization_id, "Coffee", 10, 4);
                const std::string foreign = create_order(order_body(b.outlet_id, {{coffee, 1}}), b.admin.token)["id"];
                foreign_line = scalar("SELECT id FROM order_items WHERE order_id = $1", db::Params().add(foreign));
            }
            return name == "other" ? other_line : foreign_line;
        }
        // This line exists only after a void_items step that cancelled part of the Tea line, so a
        // sequence must have such a step before it uses the name.
        if (name == "voided") {
            return scalar("SELECT id FROM order_items WHERE order_id = $1 AND product_id = $2 AND status = 'cancelled'",
                          db::Params().add(order).add(tea));
        }
        // The line the order was created with: the oldest of its product.
        return scalar("SELECT id FROM order_items WHERE order_id = $1 AND product_id = $2 ORDER BY created_at LIMIT 1",
                      db::Params().add(order).add(name == "cake" ? cake : tea));
    }

    // Split bills and voids call the units "quantity" and refunds call them "refund_quantity", so
    // the caller passes the key. The entries keep the order of the step, which matters when one
    // line is named twice.
    ordered_json lines_of(const std::string& order, const Step& s, const std::string& units_key) {
        auto out = ordered_json::array();
        for (const auto& [name, units] : s.lines) {
            out.push_back({{"order_item_id", line_id(order, name)}, {units_key, units}});
        }
        return out;
    }

    // Holds finished text with the ids already looked up. Sending it needs no further query, so in
    // the race test the two requests can leave at nearly the same moment.
    struct Request {
        std::string path;
        std::string body;
    };

    // The step's request, built before it is sent (so threads can send it).
    Request request_of(const std::string& order, const Step& s) {
        const std::string method = id_of(cash);
        if (s.op == "pay") {
            return {"/api/v1/payments",
                    ordered_json{{"order_id", order}, {"payment_method_id", method}, {"amount", s.value}}.dump()};
        }
        // The two kinds of split share one route and differ in the type and in whether an amount
        // or a list of items goes with it.
        if (s.op == "split_amount" || s.op == "split_items") {
            ordered_json j{{"order_id", order}, {"payment_method_id", method}};
            if (s.op == "split_amount") {
                j["type"] = "AMOUNT";
                j["amount"] = s.value;
            } else {
                j["type"] = "ITEM";
                j["items"] = lines_of(order, s, "quantity");
            }
            return {"/api/v1/orders/split-bill", j.dump()};
        }
        // A void of the whole order sends no "items" key.
        if (s.op == "void_items" || s.op == "void_all") {
            ordered_json j{{"order_id", order}, {"reason", "mistake"}, {"type", s.op == "void_all" ? "ALL" : "ITEM"}};
            if (s.op == "void_items") j["items"] = lines_of(order, s, "quantity");
            return {"/api/v1/orders/void", j.dump()};
        }
        // The body gets either the amount or the lines, because the route refuses a request with
        // both or with neither.
        if (s.op == "refund_order" || s.op == "refund_lines") {
            ordered_json j = ordered_json::object();
            if (s.op == "refund_order") {
                j["refund_amount"] = s.value;
            } else {
                j["order_items"] = lines_of(order, s, "refund_quantity");
            }
            return {"/api/v1/orders/" + order + "/refund", j.dump()};
        }
        // What is left must be refund_payment. A misspelt operation ends up here and fails this
        // check, which names it.
        EXPECT_EQ(s.op, "refund_payment");
        // After several splits the one with the lowest split number is refunded. In a sequence of
        // 30 and then 25 that is the 30. The payment must already exist when the request is built.
        const std::string payment =
            scalar("SELECT id FROM payments WHERE order_id = $1 ORDER BY split_number, created_at LIMIT 1",
                   db::Params().add(order));
        return {"/api/v1/payments/" + payment + "/refund", ordered_json{{"refund_amount", s.value}}.dump()};
    }

    // The token is that of a's admin for all steps. So a "foreign" line is a line of b asked for
    // by a.
    Reply send(const Request& q) { return post(q.path, q.body, a.admin.token); }
    Reply run(const std::string& order, const Step& s) { return send(request_of(order, s)); }

    // The route's entity and the service's prefix of a step's refusal.
    static std::pair<std::string, std::string> route_of(const std::string& op) {
        // The prefixes "split" and "void" cover two operations each. refund_payment has to be
        // tested by name before the last line, which takes the two refunds of an order.
        if (op == "pay") return {"OrderHandler::CreatePayment", "failed to create payment: "};
        if (op.starts_with("split")) return {"OrderHandler::SplitBill", "failed to split bill: "};
        if (op.starts_with("void")) return {"OrderHandler::VoidOrder", "failed to void order: "};
        if (op == "refund_payment") return {"OrderHandler::RefundPayment", "failed to refund payment: "};
        return {"OrderHandler::RefundOrder", "failed to refund order: "};
    }

    // Every row of the order, its lines, its payments and their allocations.
    std::string rows_of(const std::string& order) {
        // Whole rows are turned into JSON, so a change in any column shows, including one added to
        // the tables later. The lists are sorted by id to read the same each time. COALESCE is
        // needed because json_agg gives null for no rows, and one null would turn the whole joined
        // text into null.
        return scalar(
            "SELECT (SELECT row_to_json(o)::text FROM orders o WHERE o.id = $1) || "
            "COALESCE((SELECT json_agg(i ORDER BY i.id)::text FROM order_items i WHERE i.order_id = $1), '[]') || "
            "COALESCE((SELECT json_agg(p ORDER BY p.id)::text FROM payments p WHERE p.order_id = $1), '[]') || "
            "COALESCE((SELECT json_agg(x ORDER BY x.id)::text FROM payment_order_items x "
            "JOIN payments p ON p.id = x.payment_id WHERE p.order_id = $1), '[]')",
            db::Params().add(order));
    }

    // The money rules after any sequence: refunds within what was paid, the
    // total at least the completed payments, no line with fewer units than
    // split bills paid of it.
    void expect_money_whole(const std::string& order, const std::string& name) {
        // A refunded payment still counts on the refund side, since its money was once taken. On
        // the total side just the completed payments count. With 55 paid and 55 refunded the first
        // rule holds at its limit; after a split of 40 and a void of one unit the second compares
        // 44 with 40.
        EXPECT_EQ(scalar("SELECT (refund_amount <= (SELECT COALESCE(sum(amount), 0) FROM payments WHERE order_id = $1 "
                         "AND status IN ('completed', 'refunded')))::text || '/' || (total_amount >= (SELECT "
                         "COALESCE(sum(amount), 0) FROM payments WHERE order_id = $1 AND status = 'completed'))::text "
                         "FROM orders WHERE id = $1",
                         db::Params().add(order)),
                  "true/true")
            << name;
        // Cancelled lines are left out, because their units are no longer for sale. Having exactly
        // as many units as were paid is allowed: a line of 5 with 2 paid may shrink to 2 and no
        // further.
        EXPECT_EQ(scalar("SELECT count(*) FROM order_items i WHERE i.order_id = $1 AND i.status <> 'cancelled' AND "
                         "i.quantity < (SELECT COALESCE(sum(x.quantity), 0) FROM payment_order_items x "
                         "WHERE x.order_item_id = i.id)",
                         db::Params().add(order)),
                  "0")
            << name;
    }

    // The plain order is 5 x 10 plus tax, 55. With the cake the subtotal is 55 and the total
    // 60.50.
    std::string new_order(bool with_cake = false) {
        std::vector<std::pair<util::Uuid, int>> lines{{tea, 5}};
        if (with_cake) lines.push_back({cake, 1});
        return create_order(order_body(a.outlet_id, lines), a.admin.token)["id"];
    }

    void run_sequences(const std::vector<Sequence>& rows) {
        for (const auto& row : rows) {
            // A fresh order for each row keeps the rows independent, so one row's payments and
            // refunds cannot change the next.
            const std::string order = new_order(row.with_cake);
            // The condition is written with i + 1 so that the last step is left for the code
            // below. A step that fails here ends the whole function, because the rest of the row
            // would make no sense, and the rows after it are not run.
            for (std::size_t i = 0; i + 1 < row.steps.size(); ++i) {
                auto r = run(order, row.steps[i]);
                ASSERT_EQ(r.status, 200) << row.name << ", step " << i + 1 << ": " << r.body;
            }
            const auto& last = row.steps.back();
            // The snapshot comes after the preparing steps and just before the last one, so a
            // difference can only come from that last step.
            const std::string before = rows_of(order);
            auto r = run(order, last);
            if (row.refusal.empty()) {
                EXPECT_EQ(r.status, 200) << row.name << ": " << r.body;
                EXPECT_EQ(nlohmann::json::parse(r.body, nullptr, false).value("success", false), true) << row.name;
            } else {
                std::string cause = row.refusal;
                // The ids are not known when the rows are written, so the expected text holds
                // names in braces. A line is looked up only when its name occurs in the text. This
                // runs after the step, and line_id still finds the original line by its age.
                for (const std::string name : {"tea", "cake", "voided", "other", "foreign"}) {
                    const std::string key = "{" + name + "}";
                    if (auto at = cause.find(key); at != std::string::npos) cause.replace(at, key.size(), line_id(order, name));
                }
                // The 7 is the length of "{order}".
                if (auto at = cause.find("{order}"); at != std::string::npos) cause.replace(at, 7, order);
                const auto [entity, prefix] = route_of(last.op);
                EXPECT_EQ(r.status, 500) << row.name;
                EXPECT_EQ(r.body, failure("internal_error", entity, prefix + cause)) << row.name;
                // A refused step may have begun writing before it found its reason to stop.
                // Comparing all rows shows that nothing of it stayed.
                EXPECT_EQ(rows_of(order), before) << row.name;
            }
            // Both amounts have two decimals in the text, so a row has to write "55.00/0.00" and
            // not "55/0".
            if (!row.after.empty()) {
                EXPECT_EQ(scalar("SELECT total_amount || '/' || refund_amount FROM orders WHERE id = $1",
                                 db::Params().add(order)),
                          row.after)
                    << row.name;
            }
            // The money rules are checked after accepted and refused steps alike, so a row without
            // an expected "after" is still covered.
            expect_money_whole(order, row.name);
        }
    }

    util::Uuid tea{}, cake{};
    // Both stay empty until line_id first needs them. A test may also read them at its end to
    // check that the outside lines were left alone.
    std::string other_line, foreign_line;
};

TEST_F(OrderApiMoneyTest, RefundsTogetherNeverReturnMoreThanWasPaid) {
    // The text without the route's prefix, because the order's refund and the payment's refund
    // must give the same cause for the same limit.
    const std::string over = "refund amount exceeds what was paid for this order";
    // The limit is the sum over both routes. After 20 on the payment, 35 more reaches 55 and
    // passes, while 35.01 does not. The whole Tea line returns 50 without tax, so 5 is left and
    // 5.01 is too much. An order that took 10 of its 55 can return 10 at most. Of two splits, 30
    // and 25, refunding the first leaves 25.
    run_sequences({
        {"the order's refund, then the payment's", {{"pay", 55}, {"refund_order", 55}, {"refund_payment", 55}}, over},
        {"the payment's refund, then the order's", {{"pay", 55}, {"refund_payment", 55}, {"refund_order", 55}}, over},
        {"the order's and the payment's share what was paid",
         {{"pay", 55}, {"refund_order", 30}, {"refund_payment", 25}}, "", "55.00/55.00"},
        {"the order's refund adds to the payment's", {{"pay", 55}, {"refund_payment", 20}, {"refund_order", 35}}, "",
         "55.00/55.00"},
        {"one cent past what was paid", {{"pay", 55}, {"refund_payment", 20}, {"refund_order", 35.01}}, over},
        {"lines refunded, then the payment's rest",
         {{"pay", 55}, {"refund_lines", 0, {{"tea", 0}}}, {"refund_payment", 5}}, "", "55.00/55.00"},
        {"lines refunded, then a cent more", {{"pay", 55}, {"refund_lines", 0, {{"tea", 0}}}, {"refund_payment", 5.01}},
         over},
        {"the payment's refund, then lines past the rest",
         {{"pay", 55}, {"refund_payment", 30}, {"refund_lines", 0, {{"tea", 3}}}}, over},
        {"an order paid less than its total", {{"pay", 10}, {"refund_order", 10.01}}, over},
        {"an order paid less than its total, refunded what it took", {{"pay", 10}, {"refund_order", 10}}, "",
         "55.00/10.00"},
        {"split payments, one refunded, then the order's rest",
         {{"split_amount", 30}, {"split_amount", 25}, {"refund_payment", 30}, {"refund_order", 25}}, "", "55.00/55.00"},
        {"split payments, one refunded, then a cent more",
         {{"split_amount", 30}, {"split_amount", 25}, {"refund_payment", 30}, {"refund_order", 25.01}}, over},
    });
}

TEST_F(OrderApiMoneyTest, AVoidTakesOnlyUnpaidUnitsAndKeepsTheTotalAbovePayments) {
    // This rule looks at money and covers splits by amount, which do not say which units they paid
    // for.
    const std::string below = "void would leave the order total below its completed payments";
    // Voiding the whole order needs its completed payments to be refunded first, whether they were
    // split by amount or by items.
    const std::string partly = "cannot void partly paid order: refund its payments first";
    // With 2 of 5 units paid, 3 may be voided and 4 may not, also when the 4 come as 1 and 3.
    // Voiding those 3 leaves 2 units, 22 with tax. After a split of 40, voiding 3 units would
    // leave 22 and is refused, while voiding 1 leaves 44 and passes. A split of exactly 44 passes
    // too, so equality is allowed. Voiding a whole unpaid order leaves its total at 55.
    run_sequences({
        {"2 of 5 units split, 4 voided", {{"split_items", 0, {{"tea", 2}}}, {"void_items", 0, {{"tea", 4}}}},
         "void quantity cannot exceed unpaid quantity for item {tea}"},
        {"2 of 5 units split, the 3 unpaid voided", {{"split_items", 0, {{"tea", 2}}}, {"void_items", 0, {{"tea", 3}}}},
         "", "22.00/0.00"},
        {"2 of 5 units split, 1 and then 3 voided in one request",
         {{"split_items", 0, {{"tea", 2}}}, {"void_items", 0, {{"tea", 1}, {"tea", 3}}}},
         "void quantity cannot exceed unpaid quantity for item {tea}"},
        {"40 of 55 split, 3 units voided (22 left)", {{"split_amount", 40}, {"void_items", 0, {{"tea", 3}}}}, below},
        {"40 of 55 split, 1 unit voided (44 left)", {{"split_amount", 40}, {"void_items", 0, {{"tea", 1}}}}, "",
         "44.00/0.00"},
        {"44 of 55 split, 1 unit voided (44 left)", {{"split_amount", 44}, {"void_items", 0, {{"tea", 1}}}}, "",
         "44.00/0.00"},
        {"40 of 55 split, the whole order voided", {{"split_amount", 40}, {"void_all"}}, partly},
        {"2 of 5 units split, the whole order voided", {{"split_items", 0, {{"tea", 2}}}, {"void_all"}}, partly},
        {"40 of 55 split and refunded, the whole order voided",
         {{"split_amount", 40}, {"refund_payment", 40}, {"void_all"}}, ""},
        {"nothing paid, 4 units voided", {{"void_items", 0, {{"tea", 4}}}}, "", "11.00/0.00"},
        {"nothing paid, the whole order voided", {{"void_all"}}, "", "55.00/0.00"},
    });
}

TEST_F(OrderApiMoneyTest, CancelledUnitsAndUnitsAlreadyRefundedAreNotRefunded) {
    // Voided units have left the order's total, so refunding them would return money that was not
    // charged: without the 2 teas the total is 38.50. A line named twice is added up, so 3 and 3
    // pass the 5 units and fail, while 3 and 2 refund the full 50. Asking for 6 in one entry
    // already fails against the line's own quantity and has a different cause.
    run_sequences({
        {"a line voided whole", {{"void_items", 0, {{"cake", 1}}}, {"pay", 55}, {"refund_lines", 0, {{"cake", 0}}}},
         "cannot refund cancelled order item {cake}", "", true},
        {"the cancelled part of a line", {{"void_items", 0, {{"tea", 2}}}, {"pay", 38.5}, {"refund_lines", 0, {{"voided", 2}}}},
         "cannot refund cancelled order item {voided}", "", true},
        {"the open line beside a cancelled one",
         {{"void_items", 0, {{"cake", 1}}}, {"pay", 55}, {"refund_lines", 0, {{"tea", 0}}}}, "", "55.00/50.00", true},
        {"one line named twice past its units", {{"pay", 60.5}, {"refund_lines", 0, {{"tea", 3}, {"tea", 3}}}},
         "refund quantity cannot exceed the units left to refund for item {tea}", "", true},
        {"one line named twice within its units", {{"pay", 60.5}, {"refund_lines", 0, {{"tea", 3}, {"tea", 2}}}}, "",
         "60.50/50.00", true},
        {"more units than the line has", {{"pay", 60.5}, {"refund_lines", 0, {{"tea", 6}}}},
         "refund quantity cannot exceed original quantity", "", true},
    });
}

TEST_F(OrderApiMoneyTest, ALineOfAnotherOrderIsRefusedAndOneOfAnotherOrganizationNotFound) {
    // A line of another organization is answered as if it did not exist. A line of the same
    // organization's other order is known, and the answer says that it belongs elsewhere.
    const std::string not_found = "order item not found: record not found";
    const std::string not_ours = "order item does not belong to this order";
    // The split bill route names the ids in its refusals, while the void and refund routes do not,
    // so its causes are written out with names in braces.
    run_sequences({
        {"void, another order's line", {{"void_items", 0, {{"other", 1}}}}, not_ours},
        {"void, another organization's line", {{"void_items", 0, {{"foreign", 1}}}}, not_found},
        {"refund, another order's line", {{"pay", 55}, {"refund_lines", 0, {{"other", 1}}}}, not_ours},
        {"refund, another organization's line", {{"pay", 55}, {"refund_lines", 0, {{"foreign", 1}}}}, not_found},
        {"split bill, another order's line", {{"split_items", 0, {{"other", 1}}}},
         "order item {other} does not belong to order {order}"},
        {"split bill, another organization's line", {{"split_items", 0, {{"foreign", 1}}}},
         "order item {foreign} not found: record not found"},
    });
    // run_sequences compares just the order named in the request, so the two outside lines need a
    // check of their own: still one unit, pending, with nothing refunded. Both give the same text,
    // so their order in the result does not matter.
    EXPECT_EQ(scalar("SELECT string_agg(quantity || status || refund_quantity, ',') FROM order_items WHERE id IN ($1, $2)",
                     db::Params().add(other_line).add(foreign_line)),
              "1pending0,1pending0");
}

// ---- races ----

TEST_F(OrderApiTest, ConcurrentCreationsDrawDistinctConsecutiveNumbers) {
    auto tea = make_product(a.organization_id, "Tea", 10, 4);
    const auto body = order_body(a.outlet_id, {{tea, 1}});
    // The vector has its full size before the threads start, and each thread writes its own
    // element, so no lock is needed. A failed creation leaves its element empty, which then shows
    // as a wrong number.
    std::vector<std::string> numbers(20);
    std::vector<std::thread> threads;
    for (int i = 0; i < 20; ++i) {
        threads.emplace_back([&, i] {
            auto r = post("/api/v1/orders", body, a.admin.token);
            if (r.status == 200) numbers[i] = nlohmann::json::parse(r.body)["data"]["order_number"];
        });
    }
    for (auto& t : threads) t.join();
    // The set drops repeats, so a number given out twice leaves fewer than the twenty expected.
    // Comparing with 1 to 20 also finds gaps. Which thread got which number does not matter.
    std::set<std::string> distinct(numbers.begin(), numbers.end());
    std::set<std::string> expected;
    for (int i = 1; i <= 20; ++i) expected.insert(number(i));
    EXPECT_EQ(distinct, expected);
    EXPECT_EQ(count("orders"), 20);
}

TEST_F(OrderApiTest, TwoConcurrentPaymentsOfOneOrderPayOnce) {
    // Three teas with tax make 33, and each of the two requests pays all of it. The stock of 10
    // shows how often the sale was booked: 7 for once, 4 for twice.
    auto tea = make_product(a.organization_id, "Tea", 10, 4);
    make_stock(a.outlet_id, tea, 10);
    const std::string id = create_order(order_body(a.outlet_id, {{tea, 3}}), a.admin.token)["id"];
    std::atomic<int> ok{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back([&] {
            if (pay(id, cash, 33, a.admin.token).status == 200) ++ok;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(ok.load(), 1);
    EXPECT_EQ(count("payments"), 1);
    EXPECT_EQ(stock_of(a.outlet_id, tea), "7");
    // One movement means that the losing payment left no trace in the stock history either.
    EXPECT_EQ(count("inventory_movements"), 1);
}

TEST_F(OrderApiTest, ConcurrentPaymentsOfOneProductLoseNoStock) {
    auto tea = make_product(a.organization_id, "Tea", 10, 4);
    make_stock(a.outlet_id, tea, 100);
    std::vector<std::string> orders;
    // The orders are created one after another before the threads start, so the payments are the
    // one thing that races.
    for (int i = 0; i < 20; ++i) orders.push_back(create_order(order_body(a.outlet_id, {{tea, 1}}), a.admin.token)["id"]);
    std::atomic<int> ok{0};
    std::vector<std::thread> threads;
    for (const auto& id : orders) {
        // The id is copied into the closure, so the thread does not depend on the loop's own
        // variable.
        threads.emplace_back([&, id] {
            if (pay(id, cash, 11, a.admin.token).status == 200) ++ok;
        });
    }
    for (auto& t : threads) t.join();
    // The payments belong to different orders and do not exclude each other, so all twenty must
    // pass. They meet at the one inventory row.
    EXPECT_EQ(ok.load(), 20);
    // If two payments read the same quantity and both wrote it back less one, a unit would be lost
    // and more than 80 would remain.
    EXPECT_EQ(stock_of(a.outlet_id, tea), "80");
}

// Two steps of one order sent at the same moment, for several orders at once:
// exactly one step of each pair may pass, and the money stays whole.
TEST_F(OrderApiMoneyTest, ConcurrentRefundsAndVoidsRacingSplitBillsKeepTheMoneyWhole) {
    // In each pair the step that comes second must fail, whichever one that is. Two refunds of 55
    // would return 110. A void of 4 leaves 1 unit for a split of 2, and after the split just 3 are
    // unpaid. A void of 3 leaves a total of 22, below a split of 40, and after that split the void
    // would drop the total below what was paid.
    struct Race {
        std::string name;
        std::vector<Step> setup;
        Step first, second;
    } races[] = {
        {"the order's refund and the payment's", {{"pay", 55}}, {"refund_order", 55}, {"refund_payment", 55}},
        {"a void of 4 units and a split of 2", {}, {"void_items", 0, {{"tea", 4}}}, {"split_items", 0, {{"tea", 2}}}},
        {"a void of 3 units and a split of 40", {}, {"void_items", 0, {{"tea", 3}}}, {"split_amount", 40}},
    };
    // The winner of a race is a matter of timing, so each race runs on three orders. That makes 9
    // pairs and 18 threads.
    constexpr int kRounds = 3;
    // The atomic counter can be neither copied nor moved, so the pairs are held through pointers.
    // This also keeps the addresses of the requests fixed while the vector grows.
    struct Pair {
        std::string name, order;
        Request first, second;
        std::atomic<int> passed{0};
    };
    std::vector<std::unique_ptr<Pair>> pairs;
    for (const auto& race : races) {
        for (int i = 0; i < kRounds; ++i) {
            auto p = std::make_unique<Pair>();
            p->name = race.name;
            p->order = new_order();
            // The preparing steps run here, on the main thread, because the requests built next
            // may need what they create, such as the payment to refund.
            for (const auto& step : race.setup) ASSERT_EQ(run(p->order, step).status, 200) << race.name;
            // Building a request can query the database, so it is done before the race. The
            // threads are left with nothing but the sending.
            p->first = request_of(p->order, race.first);
            p->second = request_of(p->order, race.second);
            pairs.push_back(std::move(p));
        }
    }
    // The threads wait for this flag, so that starting eighteen of them one by one does not give
    // the early ones a head start.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (auto& p : pairs) {
        for (const Request* q : {&p->first, &p->second}) {
            // The request pointer and the pair are captured by value, because both loop variables
            // move on to the next element while the threads are already running.
            threads.emplace_back([&, q, pair = p.get()] {
                while (!go) std::this_thread::yield();
                if (send(*q).status == 200) ++pair->passed;
            });
        }
    }
    go = true;
    for (auto& t : threads) t.join();
    for (const auto& p : pairs) {
        // Zero would mean that both steps refused each other, and two that a limit was read before
        // the other step's change was visible. Both outcomes count as failures.
        EXPECT_EQ(p->passed.load(), 1) << p->name;
        // Having one winner is not enough by itself, so the stored rows are checked against the
        // money rules as well.
        expect_money_whole(p->order, p->name);
    }
}

}  // namespace
}  // namespace pos::apitest
