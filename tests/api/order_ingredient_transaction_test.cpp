// The ingredient-use ledger over real HTTP and PostgreSQL: the quantity rules,
// bulk creation (all or nothing, also inside a caller's unit of work), updates
// that re-check the merged row, the reads by order, order line and ingredient,
// the list's paging and filters, the summary per ingredient, deletion and
// tenancy. Every failure of these routes answers 500 with an empty code and
// entity.

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/tx_manager.hpp"
#include "internal/processor/order_ingredient_transaction_processor.hpp"
#include "internal/repository/ingredient_repository.hpp"
#include "internal/repository/order_ingredient_transaction_repository.hpp"
#include "internal/repository/product_recipe_repository.hpp"
#include "internal/repository/unit_repository.hpp"
#include "internal/service/order_ingredient_transaction_service.hpp"
#include "tests/api/catalogue_fixture.hpp"

namespace pos::apitest {
namespace {

using nlohmann::json;
using ojson = nlohmann::ordered_json;

constexpr const char* kBase = "/api/v1/order-ingredient-transactions";
// Expected where a required id was left out or the caller has no outlet. It is also passed as the
// unit id of an ingredient without a unit.
constexpr const char* kNil = "00000000-0000-0000-0000-000000000000";
// Checked before the other rule: 4 / 5 / 0 breaks both, since 4 - 5 is not 0, and is answered with
// this text.
constexpr const char* kRule1 = "gross quantity must be greater than or equal to net quantity";
// The comparison works at three decimals. 0.3 - 0.1 against 0.2 passes, while 1 - 0.5 against
// 0.499 differs by 0.001 and fails.
constexpr const char* kRule2 = "waste quantity must equal gross quantity minus net quantity";

// The argument follows the base directly, so a caller brings its own separator, as in "/" + id or
// "?Page=2".
std::string path(const std::string& rest = "") { return std::string(kBase) + rest; }
std::string fresh_id() { return util::to_string(util::new_uuid()); }

// The code and entity are empty for every failure of these routes, so the cause is the only part
// that tells failures apart.
std::string failure(const std::string& cause) { return failure_envelope("", "", cause); }

// The ids of the rows in a reply's list.
std::vector<std::string> ids_of(const json& rows) {
    // Keeps the order of the rows, so comparing two results checks their order as well as their
    // content.
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r["id"]);
    return out;
}

// Rows are prepared with SQL, which allows a chosen age and tenant. Expected replies are then
// built from what the table holds, with row_value as the common form.
class OrderIngredientTransactionsApi : public CatalogueApiTest {
protected:
    // The tests fill this by position, as in {order, item, ingredient, 2, 1.5, 0.5, "g", 40}. A
    // field inserted in the middle would shift the values of every such call.
    struct Spec {
        std::string order;
        std::string item;         // empty: no order line
        std::string ingredient;
        // The defaults keep both quantity rules: 2 is at least 1.5, and 2 - 1.5 is 0.5.
        double gross = 2, net = 1.5, waste = 0.5;
        std::string unit = "g";
        int age_s = 0;            // created age_s seconds ago (newer rows list first)
        // Independent of age_s: the age decides the order of the rows, while this date is what the
        // StartDate and EndDate filters compare.
        std::string date = "2024-05-01T10:00:00Z";
    };

    void SetUp() override {
        // The base class prepares the tenants and the token that the tests use, so it goes first.
        CatalogueApiTest::SetUp();
        // No product row is written for this id. The ledger accepts ids of products, orders and
        // ingredients that are not stored.
        product = fresh_id();
    }

    // A row of tenant t written with SQL, recorded by its administrator.
    std::string insert_row(const TestTenant& t, const Spec& s) {
        // Designated initialisers must follow the order in which the seed struct declares its
        // fields. An empty item becomes an SQL NULL and not the all-zero id.
        return id_text(seed(seed::OrderIngredientTransaction{
            .organization_id = t.organization_id,
            .outlet_id = t.outlet_id,
            .order_id = util::parse_uuid_or_nil(s.order),
            .order_item_id = s.item.empty() ? std::nullopt : std::optional<util::Uuid>(util::parse_uuid_or_nil(s.item)),
            .product_id = util::parse_uuid_or_nil(product),
            .ingredient_id = util::parse_uuid_or_nil(s.ingredient),
            .gross_qty = s.gross,
            .net_qty = s.net,
            .waste_qty = s.waste,
            .unit = s.unit,
            .transaction_date = s.date,
            .created_by = t.admin.id,
            .age_s = s.age_s}));
    }

    // The reply form of a stored row, created_at and updated_at masked, the date
    // written in the database session's zone (Asia/Jakarta).
    ojson row_value(const std::string& id) {
        // to_char gives the local time in Jakarta without an offset, which is appended further
        // down. A date stored as 10:00 UTC thus becomes "17:00:00+07:00".
        auto r = sql("SELECT id, organization_id, outlet_id, order_id, order_item_id, product_id, product_variant_id, "
                     "ingredient_id, gross_qty, net_qty, waste_qty, unit, "
                     "to_char(transaction_date AT TIME ZONE 'Asia/Jakarta', 'YYYY-MM-DD\"T\"HH24:MI:SS'), created_by "
                     "FROM order_ingredients_transactions WHERE id = $1",
                     db::Params().add(id));
        // A fatal ASSERT returns without a value, so it cannot be used in a function that returns
        // JSON; hence EXPECT.
        EXPECT_EQ(r.size(), 1u) << id;
        const auto& row = r[0];
        // A NULL column would read as an empty string through c_str, so it has to be tested first
        // to become a JSON null.
        auto text_or_null = [](const pqxx::field& f) { return f.is_null() ? ojson(nullptr) : ojson(f.c_str()); };
        // The ordered type keeps the keys as they are assigned. The plain json type would sort
        // them, and the text comparison with the reply would fail.
        ojson j;
        j["id"] = row[0].c_str();
        j["organization_id"] = row[1].c_str();
        j["outlet_id"] = text_or_null(row[2]);
        j["order_id"] = row[3].c_str();
        j["order_item_id"] = text_or_null(row[4]);
        j["product_id"] = row[5].c_str();
        j["product_variant_id"] = text_or_null(row[6]);
        j["ingredient_id"] = row[7].c_str();
        // Replies write a whole quantity as 2 and not 2.0, so the value read as a double is passed
        // through the helper that gives the same form.
        j["gross_qty"] = number(row[8].as<double>());
        j["net_qty"] = number(row[9].as<double>());
        j["waste_qty"] = number(row[10].as<double>());
        j["unit"] = row[11].c_str();
        j["transaction_date"] = std::string(row[12].c_str()) + "+07:00";
        j["created_by"] = row[13].c_str();
        // Must be the same mark that MaskVolatile puts into a reply, or the two texts would never
        // match.
        j["created_at"] = "<time>";
        j["updated_at"] = "<time>";
        // The relation keys are present in replies but null, and they come last, in this order.
        for (const char* k : {"organization", "outlet", "order", "order_item", "product", "product_variant",
                              "ingredient", "created_by_user"}) {
            j[k] = nullptr;
        }
        return j;
    }
    std::string row_json(const std::string& id) { return row_value(id).dump(); }
    // Lists the rows in the order of the given ids, so the caller decides which order the reply is
    // expected to have.
    std::string rows_json(const std::vector<std::string>& ids) {
        ojson list = ojson::array();
        for (const auto& id : ids) list.push_back(row_value(id));
        return list.dump();
    }

    // The columns a row can change, with or without updated_at, for "nothing changed" checks.
    std::string row_state(const std::string& id, bool with_updated_at = true) {
        // concat_ws leaves NULL arguments out, so with the flag off the CASE yields NULL and
        // updated_at vanishes from the text. Refused updates are compared with it, accepted
        // updates that change no value without it.
        return scalar("SELECT concat_ws('|', gross_qty, net_qty, waste_qty, unit, transaction_date, "
                      "CASE WHEN $2 THEN updated_at END) FROM order_ingredients_transactions WHERE id = $1",
                      db::Params().add(id).add(with_updated_at));
    }

    // A create body for the caller's order line.
    ojson create_body(double gross, double net, double waste, const std::string& unit = "g") {
        // The body carries no organization, outlet or creator, because those come from the caller.
        // Tests erase or replace keys to try other forms.
        ojson b;
        b["order_id"] = order;
        b["order_item_id"] = item;
        b["product_id"] = product;
        b["ingredient_id"] = ingredient;
        b["gross_qty"] = gross;
        b["net_qty"] = net;
        b["waste_qty"] = waste;
        b["unit"] = unit;
        b["transaction_date"] = "2024-05-01T10:00:00Z";
        return b;
    }

    // The tests compare this with absolute numbers, which relies on each test starting with an
    // empty table.
    std::int64_t rows() { return count("order_ingredients_transactions"); }

    std::string product;
    // GoogleTest builds a new fixture object for each test, so these ids differ between tests.
    std::string order = fresh_id();
    std::string item = fresh_id();
    std::string ingredient = fresh_id();
};

// ---- create ----

TEST_F(OrderIngredientTransactionsApi, CreateAnswersTheStoredRowWithRelationKeysNull) {
    auto r = post(path(), create_body(2, 1.5, 0.5).dump(), token);
    ASSERT_EQ(r.status, 200) << r.body;
    const std::string id = json::parse(r.body)["data"]["id"];
    // Written out by hand instead of built by row_value. The last check compares row_value with
    // this text, which gives the other tests a reason to rely on it.
    const std::string want = R"({"id":")" + id + R"(","organization_id":")" + org + R"(","outlet_id":")" +
                             id_text(a.outlet_id) + R"(","order_id":")" + order + R"(","order_item_id":")" + item +
                             R"(","product_id":")" + product + R"(","product_variant_id":null,"ingredient_id":")" +
                             ingredient + R"(","gross_qty":2,"net_qty":1.5,"waste_qty":0.5,"unit":"g",)" +
                             R"("transaction_date":"2024-05-01T17:00:00+07:00","created_by":")" + id_text(a.admin.id) +
                             R"(","created_at":"<time>","updated_at":"<time>","organization":null,"outlet":null,)" +
                             R"("order":null,"order_item":null,"product":null,"product_variant":null,)" +
                             R"("ingredient":null,"created_by_user":null})";
    // The times change with each run, so they are masked before the comparison.
    EXPECT_EQ(MaskVolatile(r.body), ok_envelope(want));
    EXPECT_EQ(row_json(id), want);
}

// Both rules are tried on each side of their limits. A refusal must name the broken rule and write
// no row.
TEST_F(OrderIngredientTransactionsApi, CreateAppliesTheQuantityRules) {
    struct Case {
        double gross, net, waste;
        const char* broken;   // nullptr: accepted
    };
    // In 0.1 / 0.2 / -0.1 the waste does equal the difference, so only the first rule can refuse
    // it. In 5 / 3 / 1 the gross is large enough, so only the second can.
    const Case cases[] = {
        {5, 5, 0, nullptr},
        {2, 1.5, 0.5, nullptr},
        {0.3, 0.1, 0.2, nullptr},      // 0.3 - 0.1 is not exactly 0.2 in binary; equal at three decimals
        {0.11, 0.1, 0.01, nullptr},
        {1.234, 1.2, 0.034, nullptr},
        {4, 5, 0, kRule1},
        {0.1, 0.2, -0.1, kRule1},
        {5, 3, 1, kRule2},             // a real mismatch
        {1, 0.5, 0.499, kRule2},       // off by one in the last stored decimal
    };
    // Counts the accepted cases, so the row count can be checked after each case and not just at
    // the end.
    std::int64_t written = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.gross) + " / " + std::to_string(c.net) + " / " + std::to_string(c.waste));
        auto r = post(path(), create_body(c.gross, c.net, c.waste).dump(), token);
        if (c.broken) {
            EXPECT_EQ(r.status, 500);
            // The rule's text follows the prefix of the create operation; the bulk and update
            // routes put their own prefix before the same rule.
            EXPECT_EQ(r.body, failure(std::string("failed to create order ingredient transaction: ") + c.broken));
        } else {
            ASSERT_EQ(r.status, 200) << r.body;
            ++written;
            const std::string id = json::parse(r.body)["data"]["id"];
            EXPECT_EQ(MaskVolatile(r.body), ok_envelope(row_json(id)));
        }
        EXPECT_EQ(rows(), written);
    }
}

// The optional keys are removed and not set to null, so this covers bodies that never mention
// them.
TEST_F(OrderIngredientTransactionsApi, CreateFillsWhatTheBodyLeavesOut) {
    // No date: the time of recording. A caller without an outlet: the all-zero outlet.
    auto manager = make_user(a.organization_id, "manager");
    auto body = create_body(1, 1, 0);
    body.erase("transaction_date");
    body.erase("order_item_id");
    auto r = post(path(), body.dump(), manager.token);
    ASSERT_EQ(r.status, 200) << r.body;
    auto data = json::parse(r.body)["data"];
    const std::string id = data["id"];
    // The caller's missing outlet is stored as the all-zero id, while the missing order line stays
    // null.
    EXPECT_EQ(data["outlet_id"], kNil);
    EXPECT_EQ(data["order_item_id"], nullptr);
    EXPECT_EQ(data["created_by"], id_text(manager.id));
    // The window of 60 seconds allows for the time between the request and this query. PostgreSQL
    // sends a boolean that was not cast to text as "t".
    EXPECT_EQ(scalar("SELECT abs(extract(epoch FROM transaction_date - now())) < 60 FROM "
                     "order_ingredients_transactions WHERE id = $1",
                     db::Params().add(id)),
              "t");
    // The exact time cannot be predicted, so only its form is checked.
    EXPECT_TRUE(util::parse_rfc3339(data["transaction_date"].get<std::string>()).has_value());

    // An empty object passes: only the quantity rules are checked, and 0 / 0 / 0 keeps them.
    r = post(path(), "{}", token);
    ASSERT_EQ(r.status, 200) << r.body;
    data = json::parse(r.body)["data"];
    // Ids missing from the body are stored as the all-zero id. No check refuses them, since the
    // ledger does not require the order or ingredient to exist.
    EXPECT_EQ(data["order_id"], kNil);
    EXPECT_EQ(data["ingredient_id"], kNil);
    EXPECT_EQ(data["unit"], "");
    // One row from each of the two accepted requests.
    EXPECT_EQ(rows(), 2);
}

// These bodies fail while they are decoded, before the quantity rules run. The cause therefore
// stands alone, without the "failed to create" prefix.
TEST_F(OrderIngredientTransactionsApi, CreateRefusesBodiesThatDoNotDecode) {
    struct Case {
        std::string body;
        std::string cause;
    };
    // The texts have the form of Go's JSON, time and UUID errors, and they name the request type
    // and the field. The number in a UUID error is the length of the given text: "abc" gives 3.
    const std::vector<Case> cases = {
        {"", "EOF"},
        {"[1]", "json: cannot unmarshal array into Go value of type contract.CreateOrderIngredientTransactionRequest"},
        {R"({"gross_qty":"2"})",
         "json: cannot unmarshal string into Go struct field CreateOrderIngredientTransactionRequest.gross_qty of type "
         "float64"},
        {R"({"unit":7})",
         "json: cannot unmarshal number into Go struct field CreateOrderIngredientTransactionRequest.unit of type "
         "string"},
        {R"({"order_id":"abc"})", "invalid UUID length: 3"},
        {R"({"transaction_date":5})", "Time.UnmarshalJSON: input is not a JSON string"},
        {R"({"transaction_date":"yesterday"})", "parsing time \"yesterday\" as RFC 3339: cannot parse year"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto r = post(path(), c.body, token);
        EXPECT_EQ(r.status, 500);
        EXPECT_EQ(r.body, failure(c.cause));
    }
    EXPECT_EQ(rows(), 0);
}

// ---- bulk ----

TEST_F(OrderIngredientTransactionsApi, BulkWritesEveryRowInRequestOrder) {
    // An empty, missing or null list is a success that writes nothing, and the reply holds an
    // empty array and not null.
    for (const auto* body : {R"({"transactions":[]})", "{}", R"({"transactions":null})"}) {
        auto r = post(path("/bulk"), body, token);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, ok_envelope("[]")) << body;
    }
    EXPECT_EQ(rows(), 0);

    // 150 rows: two inserts. Row i takes gross i + 0.3, net i + 0.1, waste 0.2.
    ojson list = ojson::array();
    for (int i = 0; i < 150; ++i) {
        // Many of these differences are not exactly 0.2 in binary, 149.3 - 149.1 for one, so the
        // rows pass only because the rule compares at three decimals.
        auto b = create_body(i + 0.3, i + 0.1, 0.2);
        b.erase("transaction_date");
        list.push_back(b);
    }
    ojson body;
    body["transactions"] = list;
    auto r = post(path("/bulk"), body.dump(), token);
    // The message is cut to 500 characters, because a reply with 150 rows would flood the test
    // output.
    ASSERT_EQ(r.status, 200) << r.body.substr(0, 500);
    auto data = json::parse(r.body)["data"];
    // Fatal on purpose: the loop below reads 150 elements by index.
    ASSERT_EQ(data.size(), 150u);
    for (int i = 0; i < 150; ++i) {
        // Each row has its own net quantity, so finding i + 0.1 at position i proves that the
        // reply keeps the request order.
        EXPECT_EQ(data[i]["net_qty"].get<double>(), i + 0.1) << i;
        EXPECT_EQ(data[i]["outlet_id"], id_text(a.outlet_id));
        EXPECT_EQ(data[i]["created_by"], id_text(a.admin.id));
    }
    // No date given: each row is dated at the time of recording.
    EXPECT_EQ(scalar("SELECT count(*) FROM order_ingredients_transactions WHERE "
                     "abs(extract(epoch FROM transaction_date - now())) < 60"),
              "150");
    // The request rows name no organization, outlet or creator, so these columns can only have
    // come from the caller's token.
    EXPECT_EQ(scalar("SELECT count(*) FROM order_ingredients_transactions WHERE organization_id = $1 AND "
                     "outlet_id = $2 AND created_by = $3 AND waste_qty = 0.2",
                     db::Params().add(a.organization_id).add(a.outlet_id).add(a.admin.id)),
              "150");
    // The reads by order give them back in the order they were sent.
    auto by_order = json::parse(get(path("/order/" + order), token).body)["data"];
    // Compared position by position, so the order must also hold across the border between the two
    // inserts.
    EXPECT_EQ(ids_of(by_order), ids_of(data));
}

// Good rows stand before the broken one in two of the cases, so a version that wrote row by row
// would leave some behind.
TEST_F(OrderIngredientTransactionsApi, BulkWritesNothingWhenOneRowBreaksARule) {
    struct Case {
        std::vector<ojson> rows;
        std::string cause;
    };
    // The number in the text is the zero-based position of the first broken row. In the second
    // case rows 1 and 2 are both broken and only row 1 is named.
    const std::vector<Case> cases = {
        {{create_body(2, 1.5, 0.5), create_body(0.3, 0.1, 0.2), create_body(5, 3, 1)},
         std::string(kRule2) + " for transaction 2"},
        {{create_body(2, 1.5, 0.5), create_body(1, 2, -1), create_body(5, 3, 1)},
         std::string(kRule1) + " for transaction 1"},
        {{create_body(4, 5, 0)}, std::string(kRule1) + " for transaction 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cause);
        ojson body;
        body["transactions"] = c.rows;
        auto r = post(path("/bulk"), body.dump(), token);
        EXPECT_EQ(r.status, 500);
        EXPECT_EQ(r.body, failure("failed to bulk create order ingredient transactions: " + c.cause));
    }
    // Checked once after all cases: none of them may have left a row.
    EXPECT_EQ(rows(), 0);
}

// A single element that does not decode refuses the whole list, again without the prefix of the
// bulk operation.
TEST_F(OrderIngredientTransactionsApi, BulkRefusesBodiesThatDoNotDecode) {
    const std::string shape = "BulkCreateOrderIngredientTransactionsRequest";
    struct Case {
        std::string body;
        std::string cause;
    };
    // A wrong element is reported against the list's own field, as for the 5, while a wrong value
    // inside an element gives the longer path "transactions.net_qty". The text "not-a-uuid" has 10
    // characters.
    const std::vector<Case> cases = {
        {"", "EOF"},
        {"[]", "json: cannot unmarshal array into Go value of type contract." + shape},
        {R"({"transactions":"x"})", "json: cannot unmarshal string into Go struct field " + shape +
                                        ".transactions of type []contract.CreateOrderIngredientTransactionRequest"},
        {R"({"transactions":[{}, 5]})", "json: cannot unmarshal number into Go struct field " + shape +
                                            ".transactions of type contract.CreateOrderIngredientTransactionRequest"},
        {R"({"transactions":[{"net_qty":"1"}]})",
         "json: cannot unmarshal string into Go struct field " + shape + ".transactions.net_qty of type float64"},
        {R"({"transactions":[{"ingredient_id":"not-a-uuid"}]})", "invalid UUID length: 10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto r = post(path("/bulk"), c.body, token);
        EXPECT_EQ(r.status, 500);
        EXPECT_EQ(r.body, failure(c.cause));
    }
    EXPECT_EQ(rows(), 0);
}

// ---- update ----

TEST_F(OrderIngredientTransactionsApi, UpdateRechecksTheMergedRow) {
    // Created an hour ago, so a created_at that was renewed by an update would clearly differ from
    // the original.
    const auto id = insert_row(a, {order, item, ingredient, 2, 1.5, 0.5, "g", 3600});
    // Includes updated_at, so a refused update may not even touch the row's time stamp.
    const auto before = row_state(id);
    struct Refused {
        std::string body;
        const char* rule;
    };
    // Each body is merged with the stored 2 / 1.5 / 0.5 before the rules run. In the last one, 1 -
    // 1.5 does equal -0.5, so only the first rule is broken.
    const std::vector<Refused> refused = {
        {R"({"net_qty":3})", kRule1},             // gross 2 < net 3
        {R"({"gross_qty":3})", kRule2},           // 3 - 1.5 is not the stored waste 0.5
        {R"({"waste_qty":0})", kRule2},
        {R"({"gross_qty":1,"net_qty":1.5,"waste_qty":-0.5})", kRule1},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.body);
        auto r = put(path("/" + id), c.body, token);
        EXPECT_EQ(r.status, 500);
        EXPECT_EQ(r.body, failure(std::string("failed to update order ingredient transaction: ") + c.rule));
        EXPECT_EQ(row_state(id), before);
    }

    // An update compares at three decimals just like a create, so these values are accepted
    // although the binary difference is not exactly 0.2.
    auto r = put(path("/" + id), R"({"gross_qty":0.3,"net_qty":0.1,"waste_qty":0.2})", token);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(MaskVolatile(r.body), ok_envelope(row_json(id)));

    // Read before the second update, for the comparison after it.
    const auto created_at = scalar("SELECT created_at FROM order_ingredients_transactions WHERE id = $1",
                                   db::Params().add(id));
    // Changes every field that the route accepts in these tests. The date already has the offset
    // that replies use, so it comes back as the same text.
    r = put(path("/" + id),
            R"({"gross_qty":4,"net_qty":3,"waste_qty":1,"unit":"kg","transaction_date":"2024-06-01T08:30:00+07:00"})",
            token);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(MaskVolatile(r.body), ok_envelope(row_json(id)));
    auto data = json::parse(r.body)["data"];
    EXPECT_EQ(data["gross_qty"], 4);
    EXPECT_EQ(data["unit"], "kg");
    EXPECT_EQ(data["transaction_date"], "2024-06-01T08:30:00+07:00");
    // The moment of creation survives the update, while the next check expects a recent
    // updated_at.
    EXPECT_EQ(scalar("SELECT created_at FROM order_ingredients_transactions WHERE id = $1", db::Params().add(id)),
              created_at);
    EXPECT_EQ(scalar("SELECT updated_at > now() - interval '1 minute' FROM order_ingredients_transactions "
                     "WHERE id = $1",
                     db::Params().add(id)),
              "t");

    // Absent and null keys leave their fields.
    const auto after = row_state(id, false);
    // A null means "not given" here and does not clear the field. Such a request is answered like
    // any accepted update and returns the stored row.
    for (const auto* body : {"{}", R"({"unit":null,"gross_qty":null})"}) {
        r = put(path("/" + id), body, token);
        EXPECT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(json::parse(r.body)["data"]["unit"], "kg");
    }
    // updated_at is left out, because an accepted update may renew it even when no value changes.
    EXPECT_EQ(row_state(id, false), after);
}

TEST_F(OrderIngredientTransactionsApi, UpdateFailures) {
    // The last two cases use this valid row, so only their bodies can cause the failure.
    const auto own = insert_row(a, {order, item, ingredient});
    // Has the same order, line and ingredient ids as the caller's row and differs in its tenant.
    const auto foreign = insert_row(b, {order, item, ingredient});
    const auto foreign_before = row_state(foreign);
    // Used for an unknown id and for another tenant's row alike, so the reply does not reveal that
    // the foreign row exists.
    const std::string missing =
        "failed to update order ingredient transaction: failed to get order ingredient transaction: record not found";
    struct Case {
        std::string id, body, cause;
    };
    const std::vector<Case> cases = {
        {"abc", R"({"unit":"kg"})", "Invalid ID format"},
        {fresh_id(), R"({"unit":"kg"})", missing},
        {foreign, R"({"unit":"kg"})", missing},
        {own, R"({"gross_qty":"4"})",
         "json: cannot unmarshal string into Go struct field UpdateOrderIngredientTransactionRequest.gross_qty of "
         "type float64"},
        {own, "", "EOF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id + " " + c.body);
        auto r = put(path("/" + c.id), c.body, token);
        EXPECT_EQ(r.status, 500);
        EXPECT_EQ(r.body, failure(c.cause));
    }
    // The failure reply alone would not prove that the other tenant's row was left untouched.
    EXPECT_EQ(row_state(foreign), foreign_before);
}

// ---- reads ----

TEST_F(OrderIngredientTransactionsApi, ReadsByOrderOrderLineAndIngredient) {
    const auto other_item = fresh_id();
    const auto other_order = fresh_id();
    const auto other_ingredient = fresh_id();
    // The ages of 40, 30, 20 and 10 seconds fix the order of creation: r1 is the oldest and r4 the
    // newest.
    const auto r1 = insert_row(a, {order, item, ingredient, 2, 1.5, 0.5, "g", 40});
    const auto r2 = insert_row(a, {order, item, other_ingredient, 1, 1, 0, "ml", 30});
    const auto r3 = insert_row(a, {order, other_item, ingredient, 3, 2.5, 0.5, "g", 20});
    // Belongs to another order and has no order line, so it can be found by its ingredient but not
    // by the shared order or line.
    const auto r4 = insert_row(a, {other_order, "", ingredient, 1, 0.5, 0.5, "g", 10});
    insert_row(b, {order, item, ingredient, 9, 9, 0, "g", 0});   // another tenant's, same ids

    struct Case {
        std::string path;
        std::vector<std::string> want;
    };
    // The orderings differ: an order or order line reads from the oldest row on, an ingredient
    // from the newest. An unknown id gives an empty list with 200, not a failure.
    const std::vector<Case> cases = {
        {"/order/" + order, {r1, r2, r3}},                 // oldest first
        {"/order-item/" + item, {r1, r2}},                 // oldest first
        {"/ingredient/" + ingredient, {r4, r3, r1}},       // newest first
        {"/order/" + other_order, {r4}},
        {"/order/" + fresh_id(), {}},
        {"/order-item/" + fresh_id(), {}},
        {"/ingredient/" + fresh_id(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto r = get(path(c.path), token);
        EXPECT_EQ(r.status, 200);
        // The whole text is compared, so the rows' order, their keys and the absence of the other
        // tenant's row are checked together.
        EXPECT_EQ(MaskVolatile(r.body), ok_envelope(rows_json(c.want)));
    }
}

TEST_F(OrderIngredientTransactionsApi, ReadOneRowAndTheFailuresOfThePathReads) {
    const auto own = insert_row(a, {order, item, ingredient});
    const auto foreign = insert_row(b, {order, item, ingredient});
    auto r = get(path("/" + own), token);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(MaskVolatile(r.body), ok_envelope(row_json(own)));

    // The same words appear twice because two layers each add them before "record not found". The
    // update route has its own text in the outer place.
    const std::string missing =
        "failed to get order ingredient transaction: failed to get order ingredient transaction: record not found";
    struct Case {
        std::string path, cause;
    };
    // A malformed id is refused with a text that names which id the route expected. A well-formed
    // id that matches no row of the tenant gives the longer text.
    const std::vector<Case> cases = {
        {"/" + foreign, missing},
        {"/" + fresh_id(), missing},
        {"/abc", "Invalid ID format"},
        {"/order/abc", "Invalid order ID format"},
        {"/order-item/abc", "Invalid order item ID format"},
        {"/ingredient/abc", "Invalid ingredient ID format"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        r = get(path(c.path), token);
        EXPECT_EQ(r.status, 500);
        EXPECT_EQ(r.body, failure(c.cause));
    }
}

// ---- list ----

TEST_F(OrderIngredientTransactionsApi, ListPagesByTheCapitalisedQueryNames) {
    std::vector<std::string> newest_first;
    for (int i = 0; i < 12; ++i) {
        // Ages run from 100 seconds down to 89, so each new row is younger than the last and goes
        // to the front of the vector.
        newest_first.insert(newest_first.begin(), insert_row(a, {order, item, ingredient, 2, 1.5, 0.5, "g", 100 - i}));
    }
    // Must not be counted: the expected total stays 12.
    insert_row(b, {order, item, ingredient});

    // Cuts the end to the number of rows, so page(10, 5) gives the last two of the 12. The start
    // must not lie past the end, which is why the table writes an empty list for page 9.
    auto page = [&](std::size_t from, std::size_t n) {
        const auto end = std::min(from + n, newest_first.size());
        return std::vector<std::string>(newest_first.begin() + from, newest_first.begin() + end);
    };
    struct Case {
        std::string query;
        std::vector<std::string> want;
        int page, limit;
    };
    // A missing, zero or negative limit selects 10 rows, and a page below 1 selects the first. The
    // reply still repeats the values as they were read, such as -3 and -1, and not the ones that
    // were applied.
    const std::vector<Case> cases = {
        {"", page(0, 10), 0, 0},
        {"?Page=2&Limit=5", page(5, 5), 2, 5},
        {"?page=2&limit=5", page(0, 10), 0, 0},     // lower-case names are not read
        {"?Page=0&Limit=0", page(0, 10), 0, 0},
        {"?Page=-3&Limit=-1", page(0, 10), -3, -1},
        {"?Page=3&Limit=5", page(10, 5), 3, 5},
        {"?Limit=1000", page(0, 12), 0, 1000},       // no upper bound
        {"?Page=&Limit=", page(0, 10), 0, 0},
        {"?Page=9&Limit=5", {}, 9, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        auto r = get(path(c.query), token);
        ASSERT_EQ(r.status, 200) << r.body;
        // The total counts all matching rows of the tenant, not just those on the page, so it is
        // 12 even on an empty page.
        const std::string want = R"({"data":)" + rows_json(c.want) + R"(,"total":12,"page":)" +
                                 std::to_string(c.page) + R"(,"limit":)" + std::to_string(c.limit) + "}";
        EXPECT_EQ(MaskVolatile(r.body), ok_envelope(want));
    }

    // A tenant without rows.
    auto other = make_tenant("Empty");
    auto r = get(path(), other.admin.token);
    // An empty result is written as an empty array and not as null.
    EXPECT_EQ(r.body, ok_envelope(R"({"data":[],"total":0,"page":0,"limit":0})"));
}

TEST_F(OrderIngredientTransactionsApi, ListFiltersByIdsAndDates) {
    const auto other_ingredient = fresh_id();
    // The three rows grow newer both in age and in date. Each date is at 01:00 UTC, one day after
    // the other.
    const auto early = insert_row(a, {order, item, ingredient, 2, 1.5, 0.5, "g", 30, "2024-05-01T01:00:00Z"});
    // Shares the order of the early row but has no order line and another ingredient, so each id
    // filter can be seen to leave it in or out.
    const auto middle = insert_row(a, {order, "", other_ingredient, 2, 1.5, 0.5, "g", 20, "2024-05-02T01:00:00Z"});
    const auto late = insert_row(a, {fresh_id(), item, ingredient, 2, 1.5, 0.5, "g", 10, "2024-05-03T01:00:00Z"});
    // Its ids match and its date lies inside the tested ranges, so only the tenant condition keeps
    // it out.
    insert_row(b, {order, item, ingredient, 2, 1.5, 0.5, "g", 0, "2024-05-02T01:00:00Z"});

    struct Case {
        std::string query;
        std::vector<std::string> want;
    };
    // The plus sign must be sent as %2B, since a bare plus in a query means a blank. 08:00 at
    // +07:00 is 01:00 UTC, exactly the middle row's date, so the bound has to include it. The
    // misspelt name "orderid" is ignored and filters nothing.
    const std::vector<Case> cases = {
        {"?IngredientID=" + ingredient, {late, early}},
        {"?OrderID=" + order, {middle, early}},
        {"?OrderItemID=" + item + "&IngredientID=" + ingredient, {late, early}},
        {"?ProductID=" + product, {late, middle, early}},
        {"?ProductVariantID=" + fresh_id(), {}},
        // Bounds are inclusive; +07:00 dates are compared as instants.
        {"?StartDate=2024-05-02T08:00:00%2B07:00", {late, middle}},
        {"?EndDate=2024-05-02T01:00:00Z", {middle, early}},
        {"?StartDate=2024-05-01T12:00:00Z&EndDate=2024-05-02T12:00:00Z", {middle}},
        {"?StartDate=", {late, middle, early}},      // empty: the zero time, from the beginning
        {"?EndDate=", {}},                            // empty: the zero time, nothing before it
        {"?orderid=" + fresh_id(), {late, middle, early}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        auto r = get(path(c.query), token);
        ASSERT_EQ(r.status, 200) << r.body;
        auto data = json::parse(r.body)["data"];
        EXPECT_EQ(ids_of(data["data"]), c.want);
        // The total follows the filter and is not the number of all rows of the tenant.
        EXPECT_EQ(data["total"], c.want.size());
    }
}

TEST_F(OrderIngredientTransactionsApi, ListAndSummaryRefuseQueryValuesThatDoNotParse) {
    struct Case {
        std::string query, cause;
    };
    // The values arrive percent-encoded and are decoded before they are quoted: %0A shows as \n
    // and %7F as \x7f. The lone byte FF is not valid UTF-8 and is escaped, while C3 A9 is one
    // valid character and stays as it is. Twenty nines exceed a 64-bit integer. The 36 letters
    // have the right length for a UUID but not its form.
    const std::vector<Case> cases = {
        {"?Page=abc", "strconv.ParseInt: parsing \"abc\": invalid syntax"},
        {"?Limit=1.5", "strconv.ParseInt: parsing \"1.5\": invalid syntax"},
        {"?Page=99999999999999999999", "strconv.ParseInt: parsing \"99999999999999999999\": value out of range"},
        // The value in the text is quoted as Go quotes it.
        {"?Page=%0A", "strconv.ParseInt: parsing \"\\n\": invalid syntax"},
        {"?Limit=%09%7F", "strconv.ParseInt: parsing \"\\t\\x7f\": invalid syntax"},
        {"?Page=%FF%C3%A9", "strconv.ParseInt: parsing \"\\xff\xc3\xa9\": invalid syntax"},
        {"?Limit=a%22b%5C", "strconv.ParseInt: parsing \"a\\\"b\\\\\": invalid syntax"},
        {"?StartDate=yesterday", "parsing time \"yesterday\" as RFC 3339: cannot parse year"},
        {"?EndDate=2024-05-01", "parsing time \"2024-05-01\" as RFC 3339: cannot parse date and time separator"},
        {"?OrderID=abc", "invalid UUID length: 3"},
        {"?IngredientID=" + std::string(36, 'x'), "invalid UUID format"},
    };
    for (const auto& c : cases) {
        // Both routes read the same set of parameters, so the summary refuses a malformed Page or
        // Limit too.
        for (const auto* route : {"", "/summary"}) {
            SCOPED_TRACE(route + c.query);
            auto r = get(path(route + c.query), token);
            EXPECT_EQ(r.status, 500);
            EXPECT_EQ(r.body, failure(c.cause));
        }
    }
}

// ---- summary ----

TEST_F(OrderIngredientTransactionsApi, SummarySumsUseAndWastePerIngredient) {
    // The ingredients need a unit, but the summary shows the unit text of the ledger rows: milk is
    // reported in "ml", although its ingredient uses gram.
    const auto unit = insert_unit(a.organization_id, "Gram", "g");
    const auto sugar = insert_ingredient(a.organization_id, "Sugar", unit);
    const auto milk = insert_ingredient(a.organization_id, "Milk", unit);
    const auto gone = fresh_id();   // no ingredient row
    // Sugar: gross 2 + 3 = 5, net 1.5 + 2.5 = 4, waste 0.5 + 0.5 = 1, waste 20 %; the oldest row's unit.
    insert_row(a, {order, item, sugar, 2, 1.5, 0.5, "g", 20});
    // Quantities are added as plain numbers without converting units, so 2 "g" and 3 "kg" give 5
    // under the unit "g" of the older row.
    insert_row(a, {order, item, sugar, 3, 2.5, 0.5, "kg", 10});
    // Milk: nothing taken, so no percentage.
    insert_row(a, {order, item, milk, 0, 0, 0, "ml", 5});
    // An ingredient without a row: no name. 0.3 / 0.1 / 0.2 sums as stored.
    insert_row(a, {order, "", gone, 0.3, 0.1, 0.2, "pcs", 15});
    // Created after the other row of this ingredient, which matters because the order of adding
    // can change the last digit of a double.
    insert_row(a, {order, "", gone, 0.9, 0.6, 0.3, "pcs", 1});
    insert_row(b, {order, item, sugar, 100, 50, 50, "g", 0});   // another tenant's use of the same id
    // An id of another tenant's ingredient names no ingredient here.
    const auto secret = insert_ingredient(b.organization_id, "Secret", insert_unit(b.organization_id, "Gram"));
    // The use itself belongs to the caller, so it is summed and listed, but the name stays empty
    // and the other tenant's "Secret" does not appear.
    insert_row(a, {order, item, secret, 1, 1, 0, "g", 3});

    // Assigns the keys in the order in which the reply writes them, so the dumped text can also be
    // searched for in the body.
    auto summary = [](const std::string& id, const std::string& name, double gross, double net, double waste,
                      double pct, const std::string& unit_text) {
        ojson j;
        j["ingredient_id"] = id;
        j["ingredient_name"] = name;
        j["total_gross_qty"] = number(gross);
        j["total_net_qty"] = number(net);
        j["total_waste_qty"] = number(waste);
        j["waste_percentage"] = number(pct);
        j["unit"] = unit_text;
        return j;
    };
    // The summaries come in no fixed order: compare them by ingredient id.
    auto by_id = [](json list) {
        // Each ingredient has one summary, so the id alone gives a definite order. The list is a
        // copy, and the caller's stays as it was.
        std::sort(list.begin(), list.end(),
                  [](const json& x, const json& y) { return x["ingredient_id"] < y["ingredient_id"]; });
        return list;
    };

    auto r = get(path("/summary"), token);
    ASSERT_EQ(r.status, 200) << r.body;
    // The expected entries are written as text and parsed again, so they have the same type, and
    // numbers of the same kind, as the parsed reply.
    json want = json::array();
    want.push_back(json::parse(summary(sugar, "Sugar", 5, 4, 1, 20, "g").dump()));
    want.push_back(json::parse(summary(milk, "Milk", 0, 0, 0, 0, "ml").dump()));
    want.push_back(json::parse(summary(secret, "", 1, 1, 0, 0, "g").dump()));
    // Summed as stored, in the store's order (oldest first), unrounded.
    want.push_back(json::parse(
        summary(gone, "", 0.3 + 0.9, 0.1 + 0.6, 0.2 + 0.3, (0.2 + 0.3) / (0.3 + 0.9) * 100, "pcs").dump()));
    auto data = json::parse(r.body)["data"];
    // The numbers are compared without tolerance. The expected values must therefore be calculated
    // with the same additions in the same order. Key order plays no part in this comparison.
    EXPECT_EQ(by_id(data), by_id(want));
    // Each summary writes its keys in the declared order.
    EXPECT_NE(r.body.find(summary(sugar, "Sugar", 5, 4, 1, 20, "g").dump()), std::string::npos) << r.body;

    r = get(path("/summary?IngredientID=" + milk), token);
    EXPECT_EQ(r.body, ok_envelope("[" + summary(milk, "Milk", 0, 0, 0, 0, "ml").dump() + "]"));

    // Nothing matches: no list at all.
    for (const auto& q : {"?IngredientID=" + fresh_id(), std::string("?EndDate=")}) {
        r = get(path("/summary" + q), token);
        EXPECT_EQ(r.status, 200);
        // The summary answers null where the list route answers an empty array, so a client has to
        // handle both forms.
        EXPECT_EQ(r.body, ok_envelope("null")) << q;
    }
}

// ---- delete ----

TEST_F(OrderIngredientTransactionsApi, DeleteRemovesOnlyTheCallersRow) {
    const auto own = insert_row(a, {order, item, ingredient});
    const auto foreign = insert_row(b, {order, item, ingredient});
    const std::string done = ok_envelope(R"({"message":"Order ingredient transaction deleted successfully"})");
    // A deleted row, another tenant's row and an unknown id all give the same success reply. The
    // replies cannot show what was removed, so the two queries below do.
    for (const auto& id : {own, foreign, fresh_id()}) {
        auto r = del(path("/" + id), token);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, done);
    }
    EXPECT_EQ(scalar("SELECT count(*) FROM order_ingredients_transactions WHERE id = $1", db::Params().add(own)), "0");
    EXPECT_EQ(scalar("SELECT count(*) FROM order_ingredients_transactions WHERE id = $1", db::Params().add(foreign)),
              "1");
    // Unlike an unknown id, a malformed one is a failure.
    auto r = del(path("/abc"), token);
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, failure("Invalid ID format"));
}

TEST_F(OrderIngredientTransactionsApi, RoutesAdmitAdministratorsAndManagersOnly) {
    // The cashier's 403 on these routes is a row of the role-guard table (MiddlewareApi.RoleGuards).
    EXPECT_EQ(get(path()).status, 401);
    // This manager has no outlet, and the summary is still answered.
    EXPECT_EQ(get(path("/summary"), make_user(a.organization_id, "manager").token).status, 200);
}

// ---- inside a caller's unit of work ----

// The service and rules over the test database, as the sales subsystem holds them.
class OrderIngredientTransactionsUnitOfWork : public CatalogueApiTest {
protected:
    // Builds the parts by hand instead of calling routes, so a test can open its own transaction
    // around the service.
    void SetUp() override {
        CatalogueApiTest::SetUp();
        auto store = std::make_shared<repository::OrderIngredientTransactionRepositoryImpl>(database());
        // The ledger store serves creating and reading; the recipe, ingredient and unit stores are
        // needed for the waste calculation.
        rules = std::make_shared<processor::OrderIngredientTransactionProcessorImpl>(
            store, std::make_shared<repository::ProductRecipeRepositoryImpl>(database()),
            std::make_shared<repository::IngredientRepositoryImpl>(database()),
            std::make_shared<repository::UnitRepositoryImpl>(database()));
        tx = std::make_shared<db::TxManager>(database());
        // The service gets the same transaction manager that the tests use to open the outer unit
        // of work.
        ingredient_use = std::make_shared<service::OrderIngredientTransactionService>(rules, tx);
        // No request passes a token guard here, so the context is filled with the organization,
        // outlet and user that a guard would otherwise provide.
        caller = appcontext::Context()
                     .with_value(appcontext::Key::OrganizationID, org)
                     .with_value(appcontext::Key::OutletID, id_text(a.outlet_id))
                     .with_value(appcontext::Key::UserID, id_text(a.admin.id));
    }

    // Builds n rows for the same order. Only the last one takes the given waste, so a wrong value
    // breaks the rule at position n - 1.
    std::vector<contract::CreateOrderIngredientTransactionRequest> requests(int n, double waste_of_last = 0.2) {
        std::vector<contract::CreateOrderIngredientTransactionRequest> out(n);
        for (int i = 0; i < n; ++i) {
            out[i].order_id = order;
            out[i].product_id = util::new_uuid();
            out[i].ingredient_id = util::new_uuid();
            out[i].gross_qty = 0.3;
            out[i].net_qty = 0.1;
            // The default keeps 0.3 - 0.1 = 0.2. With 0.25 the last row no longer fits the second
            // rule.
            out[i].waste_qty = i == n - 1 ? waste_of_last : 0.2;
            out[i].unit = "g";
        }
        return out;
    }
    // Takes no context and so reads outside the caller's transaction. It sees only rows that have
    // been committed.
    std::string committed_rows() { return scalar("SELECT count(*) FROM order_ingredients_transactions"); }

    std::shared_ptr<processor::OrderIngredientTransactionProcessorImpl> rules;
    std::shared_ptr<db::TxManager> tx;
    std::shared_ptr<service::OrderIngredientTransactionService> ingredient_use;
    appcontext::Context caller;
    // Used by the requests and by the read inside the transaction, so both speak of the same
    // order.
    util::Uuid order = util::new_uuid();
};

TEST_F(OrderIngredientTransactionsUnitOfWork, RowsAreKeptOrDroppedWithTheCallersTransaction) {
    for (int n : {3, 150}) {   // one insert, and two inside a savepoint
        SCOPED_TRACE(n);
        // The caller's work fails after recording: every row goes with it.
        auto st = tx->WithTransaction(caller, [&](const appcontext::Context& ctx) -> Status {
            // The context given to the callback belongs to the open transaction and must be passed
            // on, so that the service joins it instead of working on its own.
            auto rows = ingredient_use->BulkCreateOrderIngredientTransactions(ctx, requests(n));
            // The callback returns the service's error as its own result, which makes the whole
            // unit of work fail.
            if (!rows) return fail(rows.error());
            EXPECT_EQ(rows->size(), static_cast<std::size_t>(n));
            // Visible inside the transaction, not outside it.
            auto seen = ingredient_use->GetOrderIngredientTransactionsByOrder(ctx, order);
            // A failed read counts as 0 rows, so it shows as a plain mismatch and the missing
            // result is never dereferenced.
            EXPECT_EQ(seen ? seen->size() : 0u, static_cast<std::size_t>(n));
            EXPECT_EQ(committed_rows(), "0");
            // The failure is returned after the rows were written, so their disappearance must
            // come from the rollback.
            return fail(Error::internal("order failed"));
        });
        ASSERT_FALSE(st);
        // The caller's own error comes back unchanged, without a prefix from the transaction
        // manager.
        EXPECT_EQ(st.error().text(), "order failed");
        // The second round uses the same order id and expects exactly 150 rows, so nothing of the
        // first round may remain.
        EXPECT_EQ(committed_rows(), "0");
    }

    // A broken row fails the caller's work before anything is written.
    auto st = tx->WithTransaction(caller, [&](const appcontext::Context& ctx) -> Status {
        // Rows 0 and 1 are correct and row 2 has a waste of 0.25 where 0.2 is due, so the error
        // names transaction 2.
        auto rows = ingredient_use->BulkCreateOrderIngredientTransactions(ctx, requests(3, 0.25));
        if (!rows) return fail(rows.error());
        return ok();
    });
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().text(), std::string("failed to bulk create order ingredient transactions: ") + kRule2 +
                                     " for transaction 2");

    // The caller's work succeeds: the rows stay, with the caller's organization, outlet and user.
    st = tx->WithTransaction(caller, [&](const appcontext::Context& ctx) -> Status {
        auto rows = ingredient_use->BulkCreateOrderIngredientTransactions(ctx, requests(2));
        if (!rows) return fail(rows.error());
        return ok();
    });
    ASSERT_TRUE(st) << st.error().text();
    // The earlier units of work left nothing, so the two rows can only come from the one that
    // succeeded.
    EXPECT_EQ(scalar("SELECT count(*) FROM order_ingredients_transactions WHERE organization_id = $1 AND "
                     "outlet_id = $2 AND created_by = $3",
                     db::Params().add(a.organization_id).add(a.outlet_id).add(a.admin.id)),
              "2");
}

// Calculates what a number of products uses from the recipes, without writing to the ledger. It
// covers rounding, the fallback for a missing unit, a product without recipes and a missing
// ingredient.
TEST_F(OrderIngredientTransactionsUnitOfWork, WasteQuantitiesOfAProductsRecipes) {
    const auto product = util::new_uuid();
    // The result is expected to show "gram", the first of these two texts, and not "g".
    const auto gram = insert_unit(a.organization_id, "gram", "g");
    const auto foreign_unit = insert_unit(b.organization_id, "ounce");
    const auto coffee = insert_ingredient(a.organization_id, "Coffee", gram);
    const auto water = insert_ingredient(a.organization_id, "Water", kNil);
    const auto syrup = insert_ingredient(a.organization_id, "Syrup", foreign_unit);
    // Writes one recipe line of this product for the caller's organization. The ages differ so
    // that the order of the results is fixed.
    auto recipe = [&](const std::string& ingredient_id, const char* quantity, const char* waste, int age_s) {
        seed(seed::ProductRecipe{.organization_id = a.organization_id,
                                 .product_id = product,
                                 .ingredient_id = util::parse_uuid_or_nil(ingredient_id),
                                 .quantity = std::stod(quantity),
                                 .waste_percentage = std::stod(waste),
                                 .age_s = age_s});
    };
    recipe(coffee, "2", "10", 30);     // net 6, gross 6.6, waste 0.6
    recipe(water, "0.5", "0", 20);     // no unit: "unit"
    recipe(syrup, "0.125", "50", 10);  // a unit of another organization: "unit"

    // For three products, net is the recipe quantity times 3, waste is that net times the
    // percentage, and gross is their sum. Syrup: 0.125 x 3 = 0.375, half of it is 0.1875, together
    // 0.5625.
    auto got = rules->CalculateWasteQuantities(caller, product, 3, a.organization_id);
    ASSERT_TRUE(got) << got.error().text();
    // Fatal, because the loop below reads three elements by index.
    ASSERT_EQ(got->size(), 3u);
    // In the recipe store's order (newest first).
    struct Want {
        std::string ingredient;
        double gross, net, waste;
        std::string unit;
    };
    // The rounded values still satisfy the ledger's rule, as 0.563 - 0.375 = 0.188, so they can be
    // recorded as they are.
    const Want want[] = {
        {syrup, 0.563, 0.375, 0.188, "unit"},   // 0.5625 and 0.1875 rounded
        {water, 1.5, 1.5, 0, "unit"},
        {coffee, 6.6, 6, 0.6, "gram"},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& g = (*got)[i];
        EXPECT_EQ(util::to_string(g.ingredient_id), want[i].ingredient);
        // Compared exactly, so the calculation must return the double nearest to the rounded
        // decimal and not a sum with a small binary remainder.
        EXPECT_EQ(g.gross_qty, want[i].gross) << i;
        EXPECT_EQ(g.net_qty, want[i].net) << i;
        EXPECT_EQ(g.waste_qty, want[i].waste) << i;
        EXPECT_EQ(g.unit, want[i].unit) << i;
        // The calculation knows no order, so this id stays all-zero in its result.
        EXPECT_TRUE(util::is_nil(g.order_id));
    }

    auto none = rules->CalculateWasteQuantities(caller, util::new_uuid(), 3, a.organization_id);
    // A product without recipes is a success with an empty list, not a failure.
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());

    // The recipe line still names this ingredient after the row is gone.
    sql("DELETE FROM ingredients WHERE id = $1", db::Params().add(water));
    auto failed = rules->CalculateWasteQuantities(caller, product, 3, a.organization_id);
    // One missing ingredient fails the whole calculation, although the other two could be
    // calculated. A missing unit, in contrast, only falls back to "unit".
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().text(), "failed to get ingredient " + water + ": record not found");
}

}  // namespace
}  // namespace pos::apitest
