// The product recipe routes over real HTTP and PostgreSQL: creation (one and
// in bulk), the reads by line, product (with and without a variant) and
// ingredient, update, deletion and tenancy.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/api/catalogue_fixture.hpp"

namespace pos::apitest {
namespace {

using ojson = nlohmann::ordered_json;

// Each test starts from two organizations: the caller's own, a, with a category, product, variant,
// unit and two ingredients, and b, whose product and ingredient the caller must not reach.
// Requests go through the HTTP routes with the caller's token, while scalar and count read the
// tables directly, so a reply and the stored row are checked separately. Rows that a route would
// refuse or stamp with the current time are written by insert_line instead. The ids are kept as
// text because they are pasted into URLs, JSON bodies and expected replies.
class ProductRecipesApi : public CatalogueApiTest {
protected:
    // The order matters: the base SetUp provides organizations a and b, the category must exist
    // before insert_product reads it, and the unit must exist before the ingredients that name it.
    void SetUp() override {
        CatalogueApiTest::SetUp();
        category = id_text(seed(seed::Category{.organization_id = a.organization_id, .name = "Drinks"}));
        product = insert_product(a.organization_id, "Latte");
        variant = id_text(
            seed(seed::ProductVariant{.product_id = util::parse_uuid_or_nil(product), .name = "Large", .price_modifier = 5}));
        unit = insert_unit(a.organization_id, "gram", "g");
        milk = insert_ingredient(a.organization_id, "Milk", unit, 10);
        sugar = insert_ingredient(a.organization_id, "Sugar", unit, 2);
        // insert_product files this under the same category as the caller's product, so
        // organization_id is what sets the two apart.
        theirs_product = insert_product(b.organization_id, "Their latte");
        theirs_ingredient = insert_ingredient(b.organization_id, "Their milk", insert_unit(b.organization_id, "g"));
    }

    // Reads the category member, so it can be called once SetUp has filled that. The price of 20
    // is the one the create test expects in the nested product.
    std::string insert_product(const util::Uuid& organization_id, const std::string& name) {
        return id_text(seed(seed::Product{.organization_id = organization_id,
                                          .category_id = util::parse_uuid_or_nil(category),
                                          .name = name,
                                          .price = 20}));
    }

    // A recipe line written with SQL; age_s seconds old (newer lines list first).
    std::string insert_line(const util::Uuid& organization_id, const std::string& product_id,
                            const std::optional<std::string>& variant_id, const std::string& ingredient_id,
                            double quantity, int age_s) {
        // Goes around the route and its ownership checks, so a test can give organization b a line
        // that names a product of a. An absent variant_id is stored as null, and waste starts at
        // 0; a test that needs another value updates the row afterwards.
        return id_text(seed(seed::ProductRecipe{
            .organization_id = organization_id,
            .product_id = util::parse_uuid_or_nil(product_id),
            .variant_id = variant_id ? std::optional<util::Uuid>(util::parse_uuid_or_nil(*variant_id)) : std::nullopt,
            .ingredient_id = util::parse_uuid_or_nil(ingredient_id),
            .quantity = quantity,
            .waste_percentage = 0,
            .age_s = age_s}));
    }

    // Timestamps are masked before parsing, so the result can be compared without knowing the
    // clock. Parsing throws on a body that is not JSON, which is why most callers assert the
    // status first.
    static ojson data_of(const Reply& r) { return ojson::parse(masked(r.body))["data"]; }

    // Keeps the order of the reply, so comparing the result with a list of ids checks both which
    // lines came back and how they were sorted. An empty data array gives an empty vector.
    static std::vector<std::string> ids_of(const Reply& r) {
        std::vector<std::string> out;
        for (const auto& l : data_of(r)) out.push_back(l["id"]);
        return out;
    }

    std::string category, product, variant, unit, milk, sugar, theirs_product, theirs_ingredient;
};

TEST_F(ProductRecipesApi, CreateStoresTheLineAndAnswersItWithItsRelations) {
    // The quantity has more decimals than are kept: 0.12345 must come back as 0.123 in the reply
    // and be stored as 0.123 too.
    ojson body = {{"product_id", product}, {"variant_id", variant}, {"ingredient_id", milk},
                  {"quantity", 0.12345}, {"waste_percentage", 5}};
    auto r = post("/api/v1/product-recipes", body.dump(), token);
    ASSERT_EQ(r.status, 200) << r.body;
    // Works without a WHERE because this is the first line created in the test. Taking the id from
    // the table ties the reply to the row that was really written.
    auto id = scalar("SELECT id FROM product_recipes");
    // The comparison is on the exact text, so key order, explicit nulls and the nested product,
    // variant and ingredient are all fixed here. A change in serialisation order fails the test
    // even if the values are right.
    const std::string expected =
        R"({"id":")" + id + R"(","organization_id":")" + org + R"(","outlet_id":null,"product_id":")" + product +
        R"(","variant_id":")" + variant + R"(","ingredient_id":")" + milk +
        R"(","quantity":0.123,"waste_percentage":5,"created_at":"<time>","updated_at":"<time>",)"
        R"("product":{"id":")" + product + R"(","organization_id":")" + org + R"(","category_id":")" + category +
        R"(","sku":null,"name":"Latte","description":null,"price":20,"cost":0,"business_type":"restaurant",)"
        R"("image_url":null,"printer_type":"kitchen","metadata":{},"is_active":true,"created_at":"<time>","updated_at":"<time>"},)"
        R"("product_variant":{"id":")" + variant + R"(","product_id":")" + product +
        R"(","name":"Large","price_modifier":5,"cost":0,"metadata":{},"created_at":"<time>","updated_at":"<time>"},)"
        R"("ingredient":{"id":")" + milk + R"(","organization_id":")" + org + R"(","outlet_id":null,"name":"Milk","unit_id":")" +
        unit + R"(","cost":1.5,"stock":10,"is_semi_finished":false,"is_active":true,"metadata":{},)"
        R"("created_at":"<time>","updated_at":"<time>"}})";
    EXPECT_EQ(masked(r.body), ok_envelope(expected));
    // Must run before the second create below, while the table still holds a single row. The
    // columns print with fixed decimals, so the waste of 5 reads 5.00 here and 5 in the JSON.
    EXPECT_EQ(scalar("SELECT concat_ws('|', organization_id, quantity, waste_percentage) FROM product_recipes"),
              org + "|0.123|5.00");

    // A variant id that names no variant is stored; the reply has no "product_variant".
    auto ghost = util::to_string(util::new_uuid());
    auto g = post("/api/v1/product-recipes",
                  ojson({{"product_id", product}, {"variant_id", ghost}, {"ingredient_id", milk}, {"quantity", 1}}).dump(),
                  token);
    ASSERT_EQ(g.status, 200) << g.body;
    auto d = data_of(g);
    EXPECT_EQ(d["variant_id"], ghost);
    // contains is used because reading a missing key with [] on this non-const object would insert
    // a null and hide the difference between absent and null.
    EXPECT_FALSE(d.contains("product_variant"));
}

TEST_F(ProductRecipesApi, CreateNeedsTheCallersProductAndIngredient) {
    auto missing = util::to_string(util::new_uuid());
    struct Case {
        ojson body;
        std::string cause;   // a prefix for the database's own failure
    };
    // A product or ingredient of organization b gets the same answer as an id that exists nowhere,
    // and a body without product_id is treated like an unknown product. Each row has one wrong id,
    // so the cause shows which lookup refused it.
    const std::vector<Case> cases = {
        {{{"product_id", theirs_product}, {"ingredient_id", milk}, {"quantity", 1}}, "invalid product: record not found"},
        {{{"product_id", missing}, {"ingredient_id", milk}, {"quantity", 1}}, "invalid product: record not found"},
        {{{"ingredient_id", milk}, {"quantity", 1}}, "invalid product: record not found"},
        {{{"product_id", product}, {"ingredient_id", theirs_ingredient}, {"quantity", 1}}, "invalid ingredient: record not found"},
        {{{"product_id", product}, {"ingredient_id", missing}, {"quantity", 1}}, "invalid ingredient: record not found"},
    };
    for (const auto& tc : cases) {
        auto r = post("/api/v1/product-recipes", tc.body.dump(), token);
        EXPECT_EQ(r.status, 500) << tc.body.dump();
        // The whole body is compared, so the cause has to match in full.
        EXPECT_EQ(r.body, failure_envelope("900", "request", tc.cause)) << tc.body.dump();
    }
    // Both ids are valid here, so the request gets past the lookups and fails when the line is
    // stored. The check covers the fixed start of the cause and leaves the text after it open.
    auto waste = post("/api/v1/product-recipes",
                      ojson({{"product_id", product}, {"ingredient_id", milk}, {"quantity", 1}, {"waste_percentage", 1000}}).dump(),
                      token);
    EXPECT_EQ(waste.status, 500);
    EXPECT_NE(waste.body.find(R"("cause":"failed to create product recipe: )"), std::string::npos) << waste.body;

    // The wrong type is caught while the body is decoded, so the reply is a 400 about quantity and
    // not the invalid product cause that the missing product_id would otherwise give.
    auto bad = post("/api/v1/product-recipes", R"({"quantity": "1"})", token);
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(bad.body, failure_envelope("303", "request",
                                         "json: cannot unmarshal string into Go struct field "
                                         "CreateProductRecipeRequest.quantity of type float64"));
    // None of the refused requests may leave a line behind.
    EXPECT_EQ(count("product_recipes"), 0);
}

TEST_F(ProductRecipesApi, BulkCreateAnswers201OrStopsAtTheFirstFailure) {
    // Both entries name the same product and ingredient, which is accepted: repeating a pair is
    // not treated as a duplicate.
    ojson ok_body = {{"recipes", ojson::array({{{"product_id", product}, {"ingredient_id", milk}, {"quantity", 2}},
                                               {{"product_id", product}, {"ingredient_id", milk}, {"quantity", 3}}})}};
    auto r = post("/api/v1/product-recipes/bulk", ok_body.dump(), token);
    // Bulk creation answers 201, whereas creating one line answers 200.
    ASSERT_EQ(r.status, 201) << r.body;
    auto d = data_of(r);
    // Asserted before the indexing below, which needs two elements. The results come back in
    // request order.
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0]["quantity"], 2);
    EXPECT_EQ(d[1]["quantity"], 3);
    EXPECT_EQ(ojson::parse(r.body)["success"], true);
    EXPECT_EQ(ojson::parse(r.body)["errors"], nullptr);

    auto missing = util::to_string(util::new_uuid());
    // The unknown ingredient sits in the middle, so the test can tell what happens to the entry
    // before it and the entry after it.
    ojson broken = {{"recipes", ojson::array({{{"product_id", product}, {"ingredient_id", sugar}, {"quantity", 1}},
                                              {{"product_id", product}, {"ingredient_id", missing}, {"quantity", 1}},
                                              {{"product_id", product}, {"ingredient_id", sugar}, {"quantity", 9}}})}};
    auto f = post("/api/v1/product-recipes/bulk", broken.dump(), token);
    EXPECT_EQ(f.status, 500);
    // The cause names the product and ingredient of the failing entry and then repeats the message
    // that a single create would give.
    EXPECT_EQ(f.body, failure_envelope("900", "request",
                                       "failed to create recipe for product " + product + " and ingredient " + missing +
                                           ": invalid ingredient: record not found"));
    // Bulk creation does not undo earlier entries. The 1.000 is the entry before the failure,
    // 2.000 and 3.000 come from the first request, and the 9 after the failure was not written.
    EXPECT_EQ(scalar("SELECT string_agg(quantity::text, ',' ORDER BY quantity) FROM product_recipes"),
              "1.000,2.000,3.000");

    // An empty array and a missing recipes key get the same refusal.
    for (const auto& empty : {R"({"recipes": []})", R"({})"}) {
        auto e = post("/api/v1/product-recipes/bulk", empty, token);
        EXPECT_EQ(e.status, 500);
        EXPECT_EQ(e.body, failure_envelope("900", "request", "at least one recipe is required"));
    }
}

TEST_F(ProductRecipesApi, LinesOfAProductWithAndWithoutAVariant) {
    auto oldest = insert_line(a.organization_id, product, std::nullopt, milk, 1, 30);
    auto middle = insert_line(a.organization_id, product, variant, sugar, 2, 20);
    auto newest = insert_line(a.organization_id, product, std::nullopt, sugar, 3, 10);
    // It names the caller's own product, so a filter on product id alone would let it through. At
    // 5 seconds old it would then head the list.
    insert_line(b.organization_id, product, std::nullopt, milk, 4, 5);   // another organization's line

    const std::string base = "/api/v1/product-recipes/product/" + product;
    EXPECT_EQ(ids_of(get(base, token)), (std::vector<std::string>{newest, middle, oldest}));
    // An empty variant_id means no filter; it does not select the lines without a variant.
    EXPECT_EQ(ids_of(get(base + "?variant_id=", token)), (std::vector<std::string>{newest, middle, oldest}));
    auto by_variant = get(base + "?variant_id=" + variant, token);
    // With a variant given, lines whose variant is null are left out, not added as lines common to
    // every variant.
    EXPECT_EQ(ids_of(by_variant), (std::vector<std::string>{middle}));
    EXPECT_EQ(data_of(by_variant)[0]["product_variant"]["name"], "Large");
    EXPECT_EQ(ids_of(get("/api/v1/product-recipes/product/" + theirs_product, token)), std::vector<std::string>{});

    // The ingredient list takes lines with and without a variant: newest has none, middle has one.
    EXPECT_EQ(ids_of(get("/api/v1/product-recipes/ingredient/" + sugar, token)),
              (std::vector<std::string>{newest, middle}));
    EXPECT_EQ(ids_of(get("/api/v1/product-recipes/ingredient/" + theirs_ingredient, token)), std::vector<std::string>{});

    struct Case {
        std::string path, code, cause;
        int status;
    };
    const std::string nil = "00000000-0000-0000-0000-000000000000";
    // There are two stages of refusal. Text that is not a UUID is a 400 with a capitalised cause,
    // while the nil UUID parses and is then turned down with a 500 and a lower-case cause, so the
    // spelling of the expected text matters.
    const std::vector<Case> cases = {
        {base + "?variant_id=v1", "310", "Invalid variant ID", 400},
        {"/api/v1/product-recipes/product/p1", "310", "Invalid product ID", 400},
        {"/api/v1/product-recipes/ingredient/i1", "310", "Invalid ingredient ID", 400},
        {"/api/v1/product-recipes/product/" + nil, "900", "invalid product ID", 500},
        {"/api/v1/product-recipes/ingredient/" + nil, "900", "invalid ingredient ID", 500},
    };
    for (const auto& tc : cases) {
        auto r = get(tc.path, token);
        EXPECT_EQ(r.status, tc.status) << tc.path;
        EXPECT_EQ(r.body, failure_envelope(tc.code, "request", tc.cause)) << tc.path;
    }
}

TEST_F(ProductRecipesApi, ReadUpdateAndDeleteOneLine) {
    auto line = insert_line(a.organization_id, product, std::nullopt, milk, 1.5, 0);
    // insert_line stores a waste of 0, so a nonzero value is set here to let the updates below
    // show whether it is kept.
    sql("UPDATE product_recipes SET waste_percentage = 2.5 WHERE id = $1", db::Params().add(line));
    auto theirs = insert_line(b.organization_id, theirs_product, std::nullopt, theirs_ingredient, 1, 0);
    const std::string nil = "00000000-0000-0000-0000-000000000000";

    auto got = get("/api/v1/product-recipes/" + line, token);
    ASSERT_EQ(got.status, 200);
    EXPECT_EQ(data_of(got)["quantity"], 1.5);
    // Another organization's line, the nil id and an unknown id share one 404 body. The nil id is
    // not singled out here, unlike in the lists by product and ingredient or in update and delete.
    for (const auto& id : {theirs, nil, util::to_string(util::new_uuid())}) {
        auto r = get("/api/v1/product-recipes/" + id, token);
        EXPECT_EQ(r.status, 404) << id;
        EXPECT_EQ(r.body, failure_envelope("404", "request", "Product recipe not found"));
    }
    EXPECT_EQ(get("/api/v1/product-recipes/x", token).body, failure_envelope("310", "request", "Invalid recipe ID"));

    // Zero numbers and absent ids keep what is stored.
    auto q = put("/api/v1/product-recipes/" + line, R"({"quantity": 2})", token);
    ASSERT_EQ(q.status, 200) << q.body;
    EXPECT_EQ(data_of(q)["quantity"], 2);
    // The body had no waste_percentage, so the stored 2.5 stays.
    EXPECT_EQ(data_of(q)["waste_percentage"], 2.5);
    auto v = put("/api/v1/product-recipes/" + line, R"({"variant_id": ")" + variant + R"(", "waste_percentage": 0})", token);
    ASSERT_EQ(v.status, 200) << v.body;
    // The explicit waste of 0 was ignored and 2.50 remains, while the variant went from null to
    // the given id. concat_ws skips nulls, so a variant that was not stored would drop the first
    // field and fail the comparison.
    EXPECT_EQ(scalar("SELECT concat_ws('|', variant_id, quantity, waste_percentage, product_id, ingredient_id) "
                     "FROM product_recipes WHERE id = $1",
                     db::Params().add(line)),
              variant + "|2.000|2.50|" + product + "|" + milk);

    // For update, another organization's line counts as not found; the stored quantity is read
    // again below to show that it did not change.
    EXPECT_EQ(put("/api/v1/product-recipes/" + theirs, R"({"quantity": 9})", token).body,
              failure_envelope("900", "request", "product recipe not found: record not found"));
    EXPECT_EQ(put("/api/v1/product-recipes/" + nil, R"({"quantity": 9})", token).body,
              failure_envelope("900", "request", "invalid recipe ID"));
    EXPECT_EQ(put("/api/v1/product-recipes/" + line, R"({"quantity": "9"})", token).status, 400);
    EXPECT_EQ(scalar("SELECT quantity FROM product_recipes WHERE id = $1", db::Params().add(theirs)), "1.000");

    EXPECT_EQ(del("/api/v1/product-recipes/" + theirs, token).body,
              failure_envelope("900", "request", "failed to delete product recipe: record not found"));
    auto d = del("/api/v1/product-recipes/" + line, token);
    EXPECT_EQ(d.status, 200);
    EXPECT_EQ(d.body, ok_envelope(R"({"message":"Product recipe deleted successfully"})"));
    // A second delete of the same id is answered like one for a line the caller does not own.
    EXPECT_EQ(del("/api/v1/product-recipes/" + line, token).body,
              failure_envelope("900", "request", "failed to delete product recipe: record not found"));
    EXPECT_EQ(del("/api/v1/product-recipes/" + nil, token).body, failure_envelope("900", "request", "invalid recipe ID"));
    // What remains is organization b's line, which the refused update and delete left in place.
    EXPECT_EQ(count("product_recipes"), 1);
}

}  // namespace
}  // namespace pos::apitest
