// The product routes over real HTTP and PostgreSQL: creation with variants and
// stock seeding, partial updates, guarded deletion, reads, the filtered list
// and tenancy.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/api/catalogue_fixture.hpp"

namespace pos::apitest {
namespace {

using ojson = nlohmann::ordered_json;

// Requests are sent as a caller of organization a, and the tests then compare the reply text and
// the stored products, variants and stock rows. Organization b supplies a category and products
// that the caller must not see, use or collide with. Rows come from two sources: create goes
// through the route with its checks and defaults, while insert_product writes straight to the
// table when a test needs a chosen age, another organization or a state the route would not give.
// stock_rows turns the inventory of a product into one comparable string.
class ProductsApi : public CatalogueApiTest {
protected:
    // The base SetUp must run first because it provides a and b. Each organization gets its own
    // category, since a product may not be created under another organization's one.
    void SetUp() override {
        CatalogueApiTest::SetUp();
        category = insert_category(a.organization_id, "Drinks");
        other_category = insert_category(b.organization_id, "Their drinks");
    }

    std::string insert_category(const util::Uuid& organization_id, const std::string& name) {
        return id_text(seed(seed::Category{.organization_id = organization_id, .name = name}));
    }

    // A product row written with SQL; age_s seconds old.
    std::string insert_product(const util::Uuid& organization_id, const std::string& category_id,
                               const std::string& name, double price = 10, const std::string& sku = "",
                               bool active = true, const std::string& business_type = "restaurant", int age_s = 0) {
        // An empty sku is stored as null, so many rows can go without one. age_s decides the place
        // in the product list, which runs from oldest to newest.
        return id_text(seed(seed::Product{.organization_id = organization_id,
                                          .category_id = util::parse_uuid_or_nil(category_id),
                                          .sku = sku.empty() ? std::nullopt : std::optional<std::string>(sku),
                                          .name = name,
                                          .price = price,
                                          .business_type = business_type,
                                          .is_active = active,
                                          .age_s = age_s}));
    }

    // Sends the body with the caller's token unless tok is given.
    Reply create(const ojson& body, const std::string& tok = "") {
        return post("/api/v1/products", body.dump(), tok.empty() ? token : tok);
    }

    // The data of a successful reply.
    static ojson data_of(const Reply& r) { return ojson::parse(masked(r.body))["data"]; }

    // Gives one entry per outlet as name=quantity/reorder level, sorted by outlet name, such as
    // "Closed=5/2,Main Outlet=5/2". string_agg yields null over no rows, and coalesce turns that
    // into an empty string, so "no stock rows" can be compared like any other result.
    std::string stock_rows(const std::string& product_id) {
        return scalar("SELECT coalesce(string_agg(o.name || '=' || i.quantity || '/' || i.reorder_level, ',' "
                      "ORDER BY o.name), '') FROM inventory i JOIN outlets o ON o.id = i.outlet_id "
                      "WHERE i.product_id = $1",
                      db::Params().add(product_id));
    }

    std::string category, other_category;
};

TEST_F(ProductsApi, CreateChecksTheBodyInOrder) {
    // One character over the limit of 255.
    const std::string long_name(256, 'n');
    struct Case {
        std::string body;
        std::string code;
        std::string cause;
    };
    // A valid category fragment, so that the rows using it get past the category check and fail on
    // a later one.
    const std::string c = "\"category_id\":\"" + category + "\"";
    // The rows follow the order of the checks: decoding first, then the required category_id and
    // name, all with code 303, then lengths and signs with code 310. Bodies with two faults pin
    // that order: a blank name with a price of -1 reports the name, and a price and cost of -1
    // report the price. The nil UUID counts as a missing category and a name of spaces as a
    // missing name. Each overlong text is one character past its limit, for example 101 for a sku
    // limit of 100.
    const std::vector<Case> cases = {
        {"", "303", "EOF"},
        {R"({"name": 5})", "303", "json: cannot unmarshal number into Go struct field CreateProductRequest.name of type string"},
        {R"({"category_id": "abc"})", "303", "invalid UUID length: 3"},
        {R"({"initial_stock": 1.5})", "303",
         "json: cannot unmarshal number 1.5 into Go struct field CreateProductRequest.initial_stock of type int"},
        {R"({"name": "Latte"})", "303", "category_id is required"},
        {R"({"category_id": "00000000-0000-0000-0000-000000000000", "name": "Latte"})", "303", "category_id is required"},
        {"{" + c + R"(, "name": "   ", "price": -1})", "303", "name is required"},
        {"{" + c + R"(, "name": ")" + long_name + R"(", "price": -1})", "310", "name must be between 1 and 255 characters"},
        {"{" + c + R"(, "name": "Latte", "price": -1, "cost": -1})", "310", "price must be non-negative"},
        {"{" + c + R"(, "name": "Latte", "cost": -0.5})", "310", "cost must be non-negative"},
        {"{" + c + R"(, "name": "Latte", "sku": ")" + std::string(101, 's') + R"("})", "310", "sku cannot exceed 100 characters"},
        {"{" + c + R"(, "name": "Latte", "description": ")" + std::string(1001, 'd') + R"("})", "310",
         "description cannot exceed 1000 characters"},
        {"{" + c + R"(, "name": "Latte", "image_url": ")" + std::string(501, 'i') + R"("})", "310",
         "image_url cannot exceed 500 characters"},
        {"{" + c + R"(, "name": "Latte", "printer_type": ")" + std::string(51, 'p') + R"("})", "310",
         "printer_type cannot exceed 50 characters"},
    };
    for (const auto& tc : cases) {
        auto r = post("/api/v1/products", tc.body, token);
        EXPECT_EQ(r.status, 400) << tc.body;
        EXPECT_EQ(r.body, failure_envelope(tc.code, "request", tc.cause)) << tc.body;
    }
    // A refused body must not store a product.
    EXPECT_EQ(count("products"), 0);
}

TEST_F(ProductsApi, CreateStoresTheProductWithVariantsAndDefaults) {
    // Several values are chosen to show a conversion: the cost is a negative zero that must come
    // back as plain 0, the metadata keys are sent as b then a, which ordered_json preserves, and
    // one variant lowers the price with a negative modifier. No business type or printer is sent,
    // so their defaults apply.
    ojson body = {{"category_id", category},
                  {"name", "Latte"},
                  {"sku", "LAT-1"},
                  {"price", 25000.5},
                  {"cost", -0.0},
                  {"is_active", false},
                  {"metadata", {{"b", 1}, {"a", "x"}}},
                  {"variants", ojson::array({{{"name", "Large"}, {"price_modifier", 5000}, {"cost", 1.25}},
                                             {{"name", "Small"}, {"price_modifier", -2500}, {"metadata", {{"k", true}}}}})}};
    auto r = create(body);
    ASSERT_EQ(r.status, 200) << r.body;
    // The ids are read from the tables, so the reply below is checked against the rows that were
    // stored.
    auto id = scalar("SELECT id FROM products WHERE name = 'Latte'");
    auto large = scalar("SELECT id FROM product_variants WHERE name = 'Large'");
    auto small = scalar("SELECT id FROM product_variants WHERE name = 'Small'");
    // Exact text again: the metadata comes back with a before b, the variants keep the order of
    // the request, and a variant without cost or metadata gets 0 and {}.
    const std::string expected =
        R"({"id":")" + id + R"(","organization_id":")" + org + R"(","category_id":")" + category +
        R"(","sku":"LAT-1","name":"Latte","description":null,"price":25000.5,"cost":0,"business_type":"restaurant",)"
        R"("image_url":null,"printer_type":"kitchen","metadata":{"a":"x","b":1},"is_active":true,)"
        R"("created_at":"<time>","updated_at":"<time>","variants":[)"
        R"({"id":")" + large + R"(","product_id":")" + id +
        R"(","name":"Large","price_modifier":5000,"cost":1.25,"metadata":{},"created_at":"<time>","updated_at":"<time>"},)"
        R"({"id":")" + small + R"(","product_id":")" + id +
        R"(","name":"Small","price_modifier":-2500,"cost":0,"metadata":{"k":true},"created_at":"<time>","updated_at":"<time>"}]})";
    EXPECT_EQ(masked(r.body), ok_envelope(expected));
    // The row holds the same values in the table's own form: two decimals for money, t or f for
    // booleans, and metadata with spaces after colons and commas, which the reply does not have.
    EXPECT_EQ(scalar("SELECT concat_ws('|', organization_id, price, cost, business_type, printer_type, is_active, "
                     "metadata::text) FROM products WHERE id = $1",
                     db::Params().add(id)),
              org + "|25000.50|0.00|restaurant|kitchen|t|{\"a\": \"x\", \"b\": 1}");
    // Without create_inventory in the request, no stock rows are made.
    EXPECT_EQ(count("inventory"), 0);

    // A product without variants has no "variants" key; the given printer and business type are kept.
    auto plain = create({{"category_id", category}, {"name", "Tea"}, {"printer_type", "bar"}, {"business_type", "cafe"}});
    ASSERT_EQ(plain.status, 200) << plain.body;
    auto d = data_of(plain);
    // contains tells a missing key from a null one; [] on this non-const object would add the key
    // as null.
    EXPECT_FALSE(d.contains("variants"));
    EXPECT_EQ(d["printer_type"], "bar");
    EXPECT_EQ(d["business_type"], "cafe");
    EXPECT_EQ(d["sku"], nullptr);
}

TEST_F(ProductsApi, CreateRefusesWhatTheRulesForbid) {
    // The caller's Latte is there to collide with. Organization b's Mocha must not collide with
    // anything the caller creates.
    insert_product(a.organization_id, category, "Latte", 10, "LAT-1");
    insert_product(b.organization_id, other_category, "Mocha", 10, "MOC-1");
    struct Case {
        ojson body;
        std::string cause;
    };
    // The last row has to get past the earlier checks to reach the variants. Its name "latte "
    // differs from "Latte" in case and a trailing space, and its SKU belongs to organization b, so
    // the repeated variant name L is what stops it.
    const std::vector<Case> cases = {
        {{{"category_id", other_category}, {"name", "X"}}, "invalid category: record not found"},
        {{{"category_id", id_text(util::new_uuid())}, {"name", "X"}}, "invalid category: record not found"},
        {{{"category_id", category}, {"name", "X"}, {"sku", "LAT-1"}},
         "product with SKU 'LAT-1' already exists for this organization"},
        {{{"category_id", category}, {"name", "Latte"}}, "product with name 'Latte' already exists for this organization"},
        {{{"category_id", category}, {"name", "latte "}, {"sku", "MOC-1"}, {"variants", ojson::array({{{"name", "L"}}, {{"name", "L"}}})}},
         "variant with name 'L' already exists for this product"},
    };
    for (const auto& tc : cases) {
        auto r = create(tc.body);
        EXPECT_EQ(r.status, 500) << tc.body.dump();
        EXPECT_EQ(r.body, failure_envelope("900", "product_service", tc.cause)) << tc.body.dump();
    }
    // A refused creation leaves nothing behind, so the same name can be used again.
    EXPECT_EQ(count("products"), 2);
    // The count of 2 above is the pair inserted at the start; with no variants stored either, the
    // refused request with the two L variants left neither its product nor its first variant.
    EXPECT_EQ(count("product_variants"), 0);
    // Uses the name from the refused request again, which would clash if that product had been
    // kept.
    auto retry = create({{"category_id", category}, {"name", "latte "}, {"variants", ojson::array({{{"name", "L"}}})}});
    EXPECT_EQ(retry.status, 200) << retry.body;

    // An empty SKU skips the check: two products may both have one.
    EXPECT_EQ(create({{"category_id", category}, {"name", "E1"}, {"sku", ""}}).status, 200);
    EXPECT_EQ(create({{"category_id", category}, {"name", "E2"}, {"sku", ""}}).status, 200);
    // Another organization's SKU and name do not count.
    EXPECT_EQ(create({{"category_id", category}, {"name", "Mocha"}, {"sku", "MOC-1"}}).status, 200);
}

TEST_F(ProductsApi, CreateSeedsOneStockRowPerOutletOnRequest) {
    make_outlet(a.organization_id, "Second");
    auto closed = make_outlet(a.organization_id, "Closed");
    // An inactive outlet is included to show that stock seeding does not skip it.
    sql("UPDATE outlets SET is_active = false WHERE id = $1", db::Params().add(closed));

    auto seeded = create({{"category_id", category}, {"name", "Latte"}, {"create_inventory", true},
                          {"initial_stock", 5}, {"reorder_level", 2}});
    ASSERT_EQ(seeded.status, 200) << seeded.body;
    // Every outlet gets the full initial stock of 5; the amount is not shared out among them.
    EXPECT_EQ(stock_rows(data_of(seeded)["id"]), "Closed=5/2,Main Outlet=5/2,Second=5/2");

    auto zero = create({{"category_id", category}, {"name", "Tea"}, {"create_inventory", true}});
    ASSERT_EQ(zero.status, 200) << zero.body;
    // With create_inventory set but no numbers, the rows are still made, with quantity and reorder
    // level 0.
    EXPECT_EQ(stock_rows(data_of(zero)["id"]), "Closed=0/0,Main Outlet=0/0,Second=0/0");

    auto none = create({{"category_id", category}, {"name", "Mocha"}, {"initial_stock", 5}});
    ASSERT_EQ(none.status, 200);
    // create_inventory is the switch: an initial_stock without it is accepted and has no effect on
    // stock.
    EXPECT_EQ(stock_rows(data_of(none)["id"]), "");
}

TEST_F(ProductsApi, CreateWithoutOutletsFailsAndLeavesNothing) {
    // Removes the outlets that the fixture made, so stock seeding finds nowhere to put a row.
    sql("DELETE FROM outlets WHERE organization_id = $1", db::Params().add(a.organization_id));
    // A variant is included so that the counts below cover both tables the creation writes to
    // besides inventory.
    auto r = create({{"category_id", category}, {"name", "Latte"}, {"create_inventory", true},
                     {"variants", ojson::array({{{"name", "L"}}})}});
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, failure_envelope("900", "product_service",
                                       "failed to create inventory records: no outlets found for organization"));
    // Creation is all or nothing: failing at the stock step must leave no product and no variant.
    EXPECT_EQ(count("products"), 0);
    EXPECT_EQ(count("product_variants"), 0);
}

TEST_F(ProductsApi, ReadAnswersTheCallersProductOnly) {
    auto r = create({{"category_id", category}, {"name", "Latte"}, {"variants", ojson::array({{{"name", "L"}}})}});
    ASSERT_EQ(r.status, 200);
    const std::string id = data_of(r)["id"];
    auto got = get("/api/v1/products/" + id, token);
    EXPECT_EQ(got.status, 200);
    // Reading must give the same text as creating did, variants included, once the timestamps are
    // masked.
    EXPECT_EQ(masked(got.body), masked(r.body));

    auto theirs = insert_product(b.organization_id, other_category, "Theirs");
    // A product of organization b and an id that does not exist get the same reply, so the two
    // cannot be told apart. It is a 500 here, whereas an id that does not parse is a 400.
    for (const auto& pid : {theirs, id_text(util::new_uuid())}) {
        auto miss = get("/api/v1/products/" + pid, token);
        EXPECT_EQ(miss.status, 500);
        EXPECT_EQ(miss.body, failure_envelope("900", "product_service", "product not found: record not found"));
    }
    auto bad = get("/api/v1/products/not-a-uuid", token);
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(bad.body, failure_envelope("310", "request", "Invalid product ID"));

    // A cashier's 403 is a row of the role-guard table (MiddlewareApi.RoleGuards).
}

TEST_F(ProductsApi, UpdateChangesOnlyTheGivenFields) {
    // Fills the fields that a partial update might wrongly reset, and makes one stock row at the
    // outlet that exists so far.
    auto r = create({{"category_id", category}, {"name", "Latte"}, {"sku", "LAT-1"}, {"price", 10}, {"cost", 4},
                     {"description", "hot"}, {"metadata", {{"a", 1}, {"b", 2}}}, {"create_inventory", true},
                     {"initial_stock", 7}, {"reorder_level", 1}});
    ASSERT_EQ(r.status, 200);
    const std::string id = data_of(r)["id"];
    make_outlet(a.organization_id, "Second");   // no stock row there
    auto food = insert_category(a.organization_id, "Food");

    auto price = put("/api/v1/products/" + id, R"({"price": 12.5, "metadata": {"b": null, "c": [1]}})", token);
    ASSERT_EQ(price.status, 200) << price.body;
    auto d = data_of(price);
    EXPECT_EQ(d["price"], 12.5);
    EXPECT_EQ(d["cost"], 4);
    EXPECT_EQ(d["name"], "Latte");
    EXPECT_EQ(d["description"], "hot");
    // Metadata is merged key by key, not replaced. From the stored {"a":1,"b":2} and the sent
    // {"b":null,"c":[1]}, a stays, b becomes null instead of being removed, and c is added.
    EXPECT_EQ(d["metadata"].dump(), R"({"a":1,"b":null,"c":[1]})");

    // An empty sku or printer_type is a given value and is stored as empty text. Sending the
    // product's own name is not a duplicate.
    auto more = put("/api/v1/products/" + id,
                    R"({"category_id": ")" + food + R"(", "sku": "", "name": "Latte", "printer_type": "", "is_active": false,
                        "business_type": "retail"})",
                    token);
    ASSERT_EQ(more.status, 200) << more.body;
    d = data_of(more);
    EXPECT_EQ(d["category_id"], food);
    EXPECT_EQ(d["sku"], "");
    EXPECT_EQ(d["printer_type"], "");
    EXPECT_EQ(d["is_active"], false);
    // business_type was sent as retail but is not changed by an update; the request still
    // succeeds.
    EXPECT_EQ(d["business_type"], "restaurant");

    // The reorder level alone is a change; it reaches every stock row and keeps the quantities.
    auto reorder = put("/api/v1/products/" + id, R"({"reorder_level": 4})", token);
    ASSERT_EQ(reorder.status, 200) << reorder.body;
    // The row goes from 7/1 to 7/4. The outlet Second, added after the product was created, has no
    // entry, so the update changes existing rows and does not create new ones.
    EXPECT_EQ(stock_rows(id), "Main Outlet=7/4");
    // An empty metadata object still counts as a given field, so the request is not refused as
    // empty. Merging it changes nothing, as the next check shows.
    EXPECT_EQ(put("/api/v1/products/" + id, R"({"metadata": {}})", token).status, 200);
    EXPECT_EQ(scalar("SELECT metadata::text FROM products WHERE id = $1", db::Params().add(id)),
              R"({"a": 1, "b": null, "c": [1]})");
}

TEST_F(ProductsApi, UpdateRefusals) {
    auto r = create({{"category_id", category}, {"name", "Latte"}, {"sku", "LAT-1"}});
    const std::string id = data_of(r)["id"];
    // Gives the caller's organization a second product, so that taking its name or SKU is a real
    // conflict.
    insert_product(a.organization_id, category, "Mocha", 10, "MOC-1");
    auto theirs = insert_product(b.organization_id, other_category, "Theirs");
    // entity tells where the refusal arose: request for the path and body checks, product_service
    // for those that depend on stored data.
    struct Case {
        std::string id;
        std::string body;
        int status;
        std::string code, entity, cause;
    };
    // The id is parsed before the body is read. A body that does not decode gets one general cause
    // here, while creation passes on the decoder's text. A null name counts as not given, so it is
    // refused like {}, but a name of one space is given and refused as empty.
    const std::vector<Case> cases = {
        {"nope", R"({"name": "X"})", 400, "310", "request", "Invalid product ID"},
        {id, R"({"name": 1})", 400, "303", "request", "Invalid request body"},
        {id, "[]", 400, "303", "request", "Invalid request body"},
        {id, "{}", 400, "303", "request", "at least one field must be provided for update"},
        {id, R"({"name": null})", 400, "303", "request", "at least one field must be provided for update"},
        {id, R"({"name": " "})", 400, "310", "request", "name cannot be empty"},
        {id, R"({"price": -1})", 400, "310", "request", "price must be non-negative"},
        {id, R"({"name": "Mocha"})", 500, "900", "product_service", "product with name 'Mocha' already exists for this organization"},
        {id, R"({"sku": "MOC-1"})", 500, "900", "product_service", "product with SKU 'MOC-1' already exists for this organization"},
        {id, R"({"category_id": ")" + other_category + R"("})", 500, "900", "product_service", "invalid category: record not found"},
        {theirs, R"({"name": "Mine"})", 500, "900", "product_service", "product not found: record not found"},
    };
    for (const auto& tc : cases) {
        auto res = put("/api/v1/products/" + tc.id, tc.body, token);
        EXPECT_EQ(res.status, tc.status) << tc.body;
        EXPECT_EQ(res.body, failure_envelope(tc.code, tc.entity, tc.cause)) << tc.body;
    }
    // The refused rename must not have reached organization b's row.
    EXPECT_EQ(scalar("SELECT name FROM products WHERE id = $1", db::Params().add(theirs)), "Theirs");
    // Renaming to the current name and keeping the SKU need no check.
    EXPECT_EQ(put("/api/v1/products/" + id, R"({"name": "Latte", "sku": "LAT-1"})", token).status, 200);
}

TEST_F(ProductsApi, DeleteIsRefusedWhileStockRowsOrOrderLinesNameTheProduct) {
    // No initial_stock is sent, so the stock row has quantity 0. It blocks deletion all the same,
    // because what counts is that the row exists.
    auto with_stock = data_of(create({{"category_id", category}, {"name", "Stocked"}, {"create_inventory", true}}))["id"]
                          .get<std::string>();
    auto sold = insert_product(a.organization_id, category, "Sold");
    auto both = insert_product(a.organization_id, category, "Both");
    // This product gets a stock row as well as the order line below, to show which of the two
    // reasons is reported.
    seed(seed::Inventory{.outlet_id = a.outlet_id, .product_id = util::parse_uuid_or_nil(both), .quantity = 1});
    for (const auto& pid : {sold, both}) {
        // The order_id is a fresh id for which the test creates no order; the order line alone is
        // enough to block the deletion.
        seed(seed::OrderItem{.order_id = util::new_uuid(), .product_id = util::parse_uuid_or_nil(pid), .quantity = 1, .unit_price = 10,
                             .total_price = 10});
    }
    auto free = insert_product(a.organization_id, category, "Free");
    auto theirs = insert_product(b.organization_id, other_category, "Theirs");

    const std::string stock_msg = "cannot delete product: it has inventory records associated with it";
    struct Case {
        std::string id;
        int status;
        std::string body;
    };
    // The rows run in order and depend on it: free is deleted first and then asked for again,
    // which must answer not found. For both, the stock rows are reported ahead of the order lines.
    const std::vector<Case> cases = {
        {with_stock, 500, failure_envelope("900", "product_service", stock_msg)},
        {both, 500, failure_envelope("900", "product_service", stock_msg)},
        {sold, 500, failure_envelope("900", "product_service", "cannot delete product: it has order items associated with it")},
        {theirs, 500, failure_envelope("900", "product_service", "product not found: record not found")},
        {"bad", 400, failure_envelope("310", "request", "Invalid product ID")},
        {free, 200, ok_envelope(R"({"message":"Product deleted successfully"})")},
        {free, 500, failure_envelope("900", "product_service", "product not found: record not found")},
    };
    for (const auto& tc : cases) {
        auto r = del("/api/v1/products/" + tc.id, token);
        EXPECT_EQ(r.status, tc.status) << tc.id;
        EXPECT_EQ(r.body, tc.body) << tc.id;
    }
    // The refused products are still there, organization b's included, and Free is the one that
    // has gone.
    EXPECT_EQ(scalar("SELECT string_agg(name, ',' ORDER BY name) FROM products"), "Both,Sold,Stocked,Theirs");
}

TEST_F(ProductsApi, ListFiltersAndPagesWithinTheCallersOrganization) {
    auto food = insert_category(a.organization_id, "Food");
    // Ages fall from 50 downwards as rows are added, and the list runs oldest first, so insertion
    // order is list order.
    insert_product(a.organization_id, category, "Latte", 10, "LAT-1", true, "cafe", 50);
    insert_product(a.organization_id, category, "Lat_e", 12.5, "", true, "restaurant", 49);
    insert_product(a.organization_id, food, "Bagel", 30, "BAG-1", false, "restaurant", 48);
    // Puts "latte" in a description, so Bagel can be found by a search that matches neither its
    // name nor its SKU.
    sql("UPDATE products SET description = 'tea-less latte' WHERE name = 'Bagel'");
    for (int i = 0; i < 18; ++i) {
        // These bring the caller's total to 21, enough for a third page of 10 with one row on it.
        // Their prices start at 40, above the ranges used in the price filters.
        insert_product(a.organization_id, food, "Cake " + std::to_string(i), 40 + i, "", true, "restaurant", 47 - i);
    }
    // Has the same name and price as the caller's Latte, so it would raise the totals below if
    // organizations were not kept apart.
    insert_product(b.organization_id, other_category, "Latte", 10);
    // Two products are called Latte by now, so the organization is needed to pick one.
    auto latte = scalar("SELECT id FROM products WHERE name = 'Latte' AND organization_id = $1",
                        db::Params().add(a.organization_id));
    seed(seed::ProductVariant{.product_id = util::parse_uuid_or_nil(latte), .name = "Large"});

    struct Case {
        std::string query;
        std::vector<std::string> names;   // in list order
        std::int64_t total, page, limit, pages;
    };
    // Search ignores case and looks in name, SKU and description; the underscore in lat_e stands
    // for any one character, so it finds Latte as well. Price bounds are inclusive. An unreadable
    // is_active, category_id or page is dropped, not refused, and an organization_id in the query
    // has no effect. Cake%2017 is "Cake 17" with its space encoded. Total pages round up: 21 rows
    // at 2 per page give 11, and no rows give 0. A page past the end is empty but keeps the total
    // of 21.
    const std::vector<Case> cases = {
        {"?search=lat", {"Latte", "Lat_e", "Bagel"}, 3, 1, 10, 1},
        {"?search=lat_e", {"Latte", "Lat_e", "Bagel"}, 3, 1, 10, 1},
        {"?search=LAT-", {"Latte"}, 1, 1, 10, 1},
        {"?min_price=10&max_price=10", {"Latte"}, 1, 1, 10, 1},
        {"?min_price=12&max_price=31&organization_id=" + id_text(b.organization_id), {"Lat_e", "Bagel"}, 2, 1, 10, 1},
        {"?is_active=false", {"Bagel"}, 1, 1, 10, 1},
        {"?is_active=maybe&business_type=cafe", {"Latte"}, 1, 1, 10, 1},
        {"?category_id=" + category, {"Latte", "Lat_e"}, 2, 1, 10, 1},
        {"?category_id=not-a-uuid&search=Cake%2017", {"Cake 17"}, 1, 1, 10, 1},
        {"?search=nothing", {}, 0, 1, 10, 0},
        {"?page=3&limit=10", {"Cake 17"}, 21, 3, 10, 3},
        {"?page=x&limit=2", {"Latte", "Lat_e"}, 21, 1, 2, 11},
        {"?page=9&limit=10", {}, 21, 9, 10, 3},
    };
    for (const auto& tc : cases) {
        auto r = get("/api/v1/products" + tc.query, token);
        ASSERT_EQ(r.status, 200) << tc.query << r.body;
        auto d = data_of(r);
        std::vector<std::string> names;
        for (const auto& p : d["products"]) names.push_back(p["name"]);
        EXPECT_EQ(names, tc.names) << tc.query;
        // The total counts the rows that match the filter, not those on the page: page 3 lists one
        // name and still reports 21.
        EXPECT_EQ(d["total_count"], tc.total) << tc.query;
        EXPECT_EQ(d["page"], tc.page) << tc.query;
        EXPECT_EQ(d["limit"], tc.limit) << tc.query;
        EXPECT_EQ(d["total_pages"], tc.pages) << tc.query;
    }
    auto first = data_of(get("/api/v1/products?limit=1", token))["products"][0];
    // Listed products carry their variants too. With limit=1 the first row is the oldest, the
    // caller's Latte, which was given the variant Large.
    ASSERT_TRUE(first.contains("variants"));
    EXPECT_EQ(first["variants"][0]["name"], "Large");
    EXPECT_EQ(first["organization_id"], org);

    // Numbers that parse but are out of range are refused with 400, unlike page=x above, which
    // falls back to page 1. 0 and 101 lie just outside the limit's range of 1 to 100.
    const std::vector<std::pair<std::string, std::string>> refusals = {
        {"?page=0", "page must be at least 1"},
        {"?limit=0", "limit must be between 1 and 100"},
        {"?limit=101", "limit must be between 1 and 100"},
        {"?min_price=-1", "min_price must be non-negative"},
        {"?max_price=-1", "max_price must be non-negative"},
        {"?min_price=5&max_price=4", "min_price cannot be greater than max_price"},
    };
    for (const auto& [query, cause] : refusals) {
        auto r = get("/api/v1/products" + query, token);
        EXPECT_EQ(r.status, 400) << query;
        EXPECT_EQ(r.body, failure_envelope("310", "request", cause)) << query;
    }
}

}  // namespace
}  // namespace pos::apitest
