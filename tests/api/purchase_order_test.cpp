// The purchase-order routes over real HTTP, PostgreSQL and s3rver: creation
// checks, lines and attached files, changes, status moves, overdue and paged
// lists, the receipt into ingredient stock through the movement ledger (once,
// also under concurrent requests), and tenancy.

#include <future>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/api/catalogue_fixture.hpp"

namespace pos::apitest {
namespace {

using nlohmann::json;

// Each test starts with one vendor, two units and two ingredients, both counted in pieces, in
// organization a. The tests build a JSON body with line() and order(), send it through create(),
// put() or set_status(), and then check both the reply and the rows in the database, read as text
// by po_row(), lines() and stock(). Requests go out with the token for organization a unless a
// test passes the token of b, the second tenant. Replies are mostly compared as whole bodies, so a
// change in wording, error code or field order in the routes shows up here.
class PurchaseOrdersApi : public CatalogueApiTest {
protected:
    void SetUp() override {
        // The base set-up runs first because the rows seeded below belong to the organization held
        // in a.
        CatalogueApiTest::SetUp();
        vendor = id_text(seed(seed::Vendor{.organization_id = a.organization_id, .name = "Acme"}));
        pcs = insert_unit(a.organization_id, "pcs");
        box = insert_unit(a.organization_id, "box");
        sugar = insert_ingredient(a.organization_id, "Sugar", pcs);
        flour = insert_ingredient(a.organization_id, "Flour", pcs);
    }

    // The amount is the price of the whole line, not of one unit: the tests add amounts up for the
    // order total without multiplying by the quantity.
    static json line(const std::string& ingredient, const std::string& unit, double quantity, double amount) {
        return {{"ingredient_id", ingredient}, {"unit_id", unit}, {"quantity", quantity}, {"amount", amount}};
    }
    // Gives a valid body with the vendor of organization a filled in, so a test that sends it for
    // organization b must overwrite vendor_id. The number, lines and dates are enough for
    // creation; status, reference, message and attachments are left for tests to add.
    json order(const std::string& number, json items) const {
        return {{"vendor_id", vendor}, {"po_number", number}, {"transaction_date", "2024-01-05"},
                {"due_date", "2024-01-20"}, {"items", std::move(items)}};
    }
    // An empty "as" selects the default token, so this helper cannot send a request with an empty
    // token.
    Reply create(const json& body, const std::string& as = "") {
        return post("/api/v1/purchase-orders", body.dump(), as.empty() ? token : as);
    }
    // Uses EXPECT and not ASSERT because ASSERT macros return without a value and so do not
    // compile in a function that returns a string. After a refused creation the code goes on, and
    // reading an id that is not there throws from the JSON library, which ends the test.
    std::string create_id(const json& body) {
        auto r = create(body);
        EXPECT_EQ(r.status, 200) << r.body;
        return json::parse(r.body)["data"]["id"];
    }
    std::string path(const std::string& id) { return "/api/v1/purchase-orders/" + id; }
    // The status goes into the URL as it stands, without escaping, so callers must pass text that
    // is valid in a path.
    Reply set_status(const std::string& id, const std::string& status, const std::string& as = "") {
        return put(path(id) + "/status/" + status, "", as.empty() ? token : as);
    }
    // A file stored through the upload route (and so in s3rver) by the tenant's administrator.
    std::string upload(const std::string& as) {
        // The upload route answers 201, unlike order creation, which answers 200.
        auto r = post_multipart("/api/v1/files/upload",
                                {{"file", "%PDF-1.4 quote", "quote.pdf", "application/pdf"},
                                 {"file_type", "document", "", ""}},
                                as);
        EXPECT_EQ(r.status, 201) << r.body;
        // Parsing without exceptions lets a reply that is not JSON end in an empty id, after the
        // status check above has already recorded the failure with the body.
        auto j = json::parse(r.body, nullptr, false);
        return j.is_discarded() ? "" : j["data"]["id"].get<std::string>();
    }
    // Snapshot of an order for before-and-after comparison. It includes updated_at, so even a
    // write that stores the same values again is noticed. concat_ws skips NULL columns, so the
    // number of separators varies and the text should be compared as a whole, not split by
    // position.
    std::string po_row(const std::string& id) {
        return scalar("SELECT concat_ws('|', vendor_id, po_number, transaction_date, due_date, reference, status, "
                      "message, total_amount, updated_at) FROM purchase_orders WHERE id = $1",
                      db::Params().add(id));
    }
    // Gives the lines as "ingredient:unit:quantity:amount:description" joined by commas in order
    // of created_at, with a NULL description simply left out. string_agg over no rows is NULL,
    // which coalesce turns into an empty string.
    std::string lines(const std::string& id) {
        return scalar("SELECT coalesce(string_agg(concat_ws(':', ingredient_id, unit_id, quantity, amount, description), "
                      "',' ORDER BY created_at), '') FROM purchase_order_items WHERE purchase_order_id = $1",
                      db::Params().add(id));
    }
    // The number comes back as text with the column's two decimals, so tests compare with "24.00"
    // and not 24.
    std::string stock(const std::string& ingredient) {
        return scalar("SELECT stock FROM ingredients WHERE id = $1", db::Params().add(ingredient));
    }
    // Reads only the first error of the envelope; tests use it where the full body is not
    // compared.
    static std::string cause(const Reply& r) { return json::parse(r.body)["errors"][0]["cause"]; }

    std::string vendor, pcs, box, sugar, flour;
};

// Each case breaks one field of an otherwise valid body, so the expected cause can only come from
// that field.
TEST_F(PurchaseOrdersApi, CreationChecks) {
    // Builds a fresh body on each call, so a change made for one case does not leak into the next.
    auto with = [&](std::function<void(json&)> change) {
        json body = order("PO-1", json::array({line(sugar, pcs, 1, 10)}));
        change(body);
        return body;
    };
    // In these cases code 303 stands with a value that is missing, blank or cannot be decoded, and
    // 310 with a value that is present but breaks a format, range or choice.
    struct Case {
        json body;
        std::string code, cause;
    };
    const std::vector<Case> cases = {
        {with([](json& b) { b.erase("vendor_id"); }), "303", "vendor_id is required"},
        {with([](json& b) { b["po_number"] = "  "; }), "303", "po_number is required"},
        {with([](json& b) { b["po_number"] = std::string(51, 'p'); }), "310",
         "po_number must be between 1 and 50 characters"},
        {with([](json& b) { b.erase("transaction_date"); }), "303", "transaction_date is required"},
        {with([](json& b) { b["transaction_date"] = "05-01-2024"; }), "310",
         "transaction_date must be in YYYY-MM-DD format"},
        {with([](json& b) { b["transaction_date"] = " 2024-01-05"; }), "310",
         "transaction_date must be in YYYY-MM-DD format"},
        {with([](json& b) { b["due_date"] = ""; }), "303", "due_date is required"},
        {with([](json& b) { b["due_date"] = "2024-02-30"; }), "310", "due_date must be in YYYY-MM-DD format"},
        {with([](json& b) { b["due_date"] = "2024-01-04"; }), "310", "due_date must be after transaction_date"},
        {with([](json& b) { b["reference"] = std::string(101, 'r'); }), "310",
         "reference must be at most 100 characters"},
        {with([](json& b) { b["status"] = "Draft"; }), "310",
         "status must be one of: draft, sent, approved, received, cancelled"},
        {with([](json& b) { b["items"] = json::array(); }), "303", "at least one item is required"},
        {with([](json& b) { b.erase("items"); }), "303", "at least one item is required"},
        {with([&](json& b) {
             // Two valid lines come before the bad one, which shows that the index in the message
             // counts from zero and names the failing line: the third line is items[2].
             b["items"] = json::array({line(sugar, pcs, 1, 1), line(sugar, pcs, 1, 1), line(sugar, pcs, 0, 1)});
         }),
         "310", "items[2].quantity must be greater than 0"},
        {with([&](json& b) { b["items"][0].erase("ingredient_id"); }), "303", "items[0].ingredient_id is required"},
        {with([&](json& b) { b["items"][0].erase("unit_id"); }), "303", "items[0].unit_id is required"},
        {with([&](json& b) { b["items"][0]["amount"] = -1; }), "310",
         "items[0].amount must be greater than or equal to 0"},
        {with([](json& b) { b["items"][0]["quantity"] = "1"; }), "303",
         "json: cannot unmarshal string into Go struct field CreatePurchaseOrderRequest.items.quantity of type float64"},
        {with([](json& b) { b["attachment_file_ids"] = json::array({"abc"}); }), "303", "invalid UUID length: 3"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.body.dump());
        auto r = create(tc.body);
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.body, error_envelope(tc.code, "request", tc.cause));
    }
    // An empty body fails while it is being decoded, before the field checks, so the cause is
    // "EOF" and not a missing vendor_id.
    EXPECT_EQ(post("/api/v1/purchase-orders", "", token).body, error_envelope("303", "request", "EOF"));
    // None of the refused bodies may leave an order behind. This must stand before the accepted
    // creation below.
    EXPECT_EQ(count("purchase_orders"), 0);
    // The same date twice passes; a missing status stores "draft".
    auto r = create(with([](json& b) { b["due_date"] = "2024-01-05"; }));
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(json::parse(r.body)["data"]["status"], "draft");
}

TEST_F(PurchaseOrdersApi, CreateStoresLinesTotalAndAttachments) {
    // The file has to be stored before the order is created, because creation refuses an
    // attachment id it cannot find.
    const auto file = upload(a.admin.token);
    // The expected total is 10.5 + 4.5 = 15. Multiplying by quantity would give 2 * 10.5 + 4.5 =
    // 25.5, so this pair of lines tells the two readings apart.
    json body = order("PO-7", json::array({line(sugar, pcs, 2, 10.5), line(flour, box, 1, 4.5)}));
    body["items"][0]["description"] = "fine";
    body["reference"] = "REF<1>";
    body["attachment_file_ids"] = json::array({file});
    auto r = create(body);
    ASSERT_EQ(r.status, 200) << r.body;
    auto d = json::parse(r.body)["data"];
    EXPECT_EQ(d["total_amount"], 15);
    // Dates go in as YYYY-MM-DD and come back as a timestamp at midnight UTC.
    EXPECT_EQ(d["transaction_date"], "2024-01-05T00:00:00Z");
    EXPECT_EQ(d["due_date"], "2024-01-20T00:00:00Z");
    EXPECT_EQ(d["status"], "draft");
    // A message that was not sent is answered as null, while the update test shows that an empty
    // string is kept as an empty string.
    EXPECT_TRUE(d["message"].is_null());
    EXPECT_EQ(d["vendor"]["name"], "Acme");
    EXPECT_EQ(d["vendor"]["id"], vendor);
    ASSERT_EQ(d["items"].size(), 2u);
    EXPECT_EQ(d["items"][0]["ingredient"], (json{{"id", sugar}, {"name", "Sugar"}}));
    EXPECT_EQ(d["items"][0]["unit"], (json{{"id", pcs}, {"name", "pcs"}}));
    EXPECT_EQ(d["items"][0]["description"], "fine");
    EXPECT_TRUE(d["items"][1]["description"].is_null());
    EXPECT_EQ(d["items"][1]["unit"]["name"], "box");
    ASSERT_EQ(d["attachments"].size(), 1u);
    const auto& f = d["attachments"][0]["file"];
    EXPECT_EQ(d["attachments"][0]["file_id"], file);
    EXPECT_EQ(f["id"], file);
    // The file inside an attachment is a reduced view: organization, user and upload path are
    // present but blank, and metadata is left out instead of being null. Filling them in would
    // change what clients receive.
    EXPECT_EQ(f["organization_id"], "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(f["user_id"], "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(f["upload_path"], "");
    EXPECT_EQ(f["original_name"], "quote.pdf");
    EXPECT_FALSE(f.contains("metadata"));
    // Searches the raw body because parsing would turn the escapes back into "<" and ">" and hide
    // whether the reply escapes them.
    EXPECT_NE(r.body.find(R"("reference":"REF\u003c1\u003e")"), std::string::npos);
    // The read route answers the same order.
    EXPECT_EQ(get(path(d["id"]), token).body, r.body);
    // No WHERE is needed, since this test creates a single order.
    EXPECT_EQ(scalar("SELECT total_amount FROM purchase_orders"), "15.00");
    EXPECT_EQ(count("purchase_order_items"), 2);
    EXPECT_EQ(count("purchase_order_attachments"), 1);
}

// These rules need a look into the database, and their refusals answer 500 with code 900 from
// purchase_order_service, not the 400 used for a malformed body.
TEST_F(PurchaseOrdersApi, CreateRefusalsOfTheRulesWriteNothing) {
    // This order takes the number PO-1 for the duplicate case and accounts for the one order and
    // one line counted at the end.
    create_id(order("PO-1", json::array({line(sugar, pcs, 1, 1)})));
    const auto their_vendor = id_text(seed(seed::Vendor{.organization_id = b.organization_id}));
    const auto their_unit = insert_unit(b.organization_id, "kg");
    const auto their_ingredient = insert_ingredient(b.organization_id, "Salt", their_unit);
    // The file really exists but belongs to organization b, so its refusal must read the same as
    // that for an id that was never stored.
    const auto their_file = upload(b.admin.token);
    const auto missing = id_text(util::new_uuid());
    struct Case {
        json body;
        std::string cause;
    };
    json foreign_vendor = order("PO-2", json::array({line(sugar, pcs, 1, 1)}));
    foreign_vendor["vendor_id"] = their_vendor;
    json foreign_file = order("PO-2", json::array({line(sugar, pcs, 1, 1)}));
    foreign_file["attachment_file_ids"] = json::array({their_file});
    json missing_file = order("PO-2", json::array({line(sugar, pcs, 1, 1)}));
    missing_file["attachment_file_ids"] = json::array({missing});
    const std::vector<Case> cases = {
        {foreign_vendor, "vendor not found: record not found"},
        {order("PO-1", json::array({line(sugar, pcs, 1, 1)})),
         "purchase order with PO number PO-1 already exists in this organization"},
        {order("PO-2", json::array({line(sugar, pcs, 1, 1), line(their_ingredient, pcs, 1, 1)})),
         "ingredient not found for item 1: record not found"},
        {order("PO-2", json::array({line(sugar, their_unit, 1, 1)})), "unit not found for item 0: record not found"},
        {foreign_file, "attachment file " + their_file + " not found: record not found"},
        {missing_file, "attachment file " + missing + " not found: record not found"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.cause);
        auto r = create(tc.body);
        EXPECT_EQ(r.status, 500);
        EXPECT_EQ(r.body, error_envelope("900", "purchase_order_service", tc.cause));
    }
    // Only the first order and its line remain. The case with a foreign ingredient has a valid
    // line before the bad one, so a line written before the check failed would raise the count to
    // 2.
    EXPECT_EQ(count("purchase_orders"), 1);
    EXPECT_EQ(count("purchase_order_items"), 1);
    EXPECT_EQ(count("purchase_order_attachments"), 0);
    // Another organization may use the same number.
    json theirs = order("PO-1", json::array({line(their_ingredient, their_unit, 1, 1)}));
    // order() fills in the vendor of organization a, which would be refused for b.
    theirs["vendor_id"] = their_vendor;
    EXPECT_EQ(create(theirs, b.admin.token).status, 200);
}

TEST_F(PurchaseOrdersApi, UpdateKeepsOrReplacesLinesAndLinks) {
    const auto file = upload(a.admin.token);
    json body = order("PO-1", json::array({line(sugar, box, 2, 10)}));
    body["items"][0]["description"] = "first";
    body["attachment_file_ids"] = json::array({file});
    const auto id = create_id(body);
    // Taken before the first update, to prove that an update without "items" leaves the lines as
    // they were.
    const auto first_lines = lines(id);

    // Without "items" the lines and the total stay.
    auto r = put(path(id), json{{"message", ""}, {"reference", "R"}, {"status", "sent"}}.dump(), token);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(lines(id), first_lines);
    EXPECT_EQ(json::parse(r.body)["data"]["total_amount"], 10);
    EXPECT_EQ(json::parse(r.body)["data"]["message"], "");
    // Leaving out attachment_file_ids keeps the links, just as leaving out "items" keeps the
    // lines.
    EXPECT_EQ(json::parse(r.body)["data"]["attachments"].size(), 1u);

    // A new line that gives only a quantity takes the rest from the first line.
    r = put(path(id), json{{"items", json::array({json{{"quantity", 5}}, line(flour, pcs, 1, 2.5)})}}.dump(), token);
    ASSERT_EQ(r.status, 200) << r.body;
    // The first new line gives only quantity 5, so sugar, box, amount 10 and the description
    // "first" come from the old first line. The second gives everything but a description and
    // takes that from the same old line, although it is for another ingredient.
    EXPECT_EQ(lines(id), sugar + ":" + box + ":5.000:10.00:first," + flour + ":" + pcs + ":1.000:2.50:first");
    // The total is worked out again from the new lines, including the inherited amount: 10 + 2.5 =
    // 12.5.
    EXPECT_EQ(json::parse(r.body)["data"]["total_amount"], 12.5);

    // A changed vendor is stored and answered.
    const auto other_vendor = id_text(seed(seed::Vendor{.organization_id = a.organization_id, .name = "Other"}));
    r = put(path(id), json{{"vendor_id", other_vendor}}.dump(), token);
    EXPECT_EQ(json::parse(r.body)["data"]["vendor"]["name"], "Other");

    // Present and empty lists remove every line and link.
    r = put(path(id), json{{"items", json::array()}, {"attachment_file_ids", json::array()}}.dump(), token);
    ASSERT_EQ(r.status, 200) << r.body;
    auto d = json::parse(r.body)["data"];
    EXPECT_EQ(d["total_amount"], 0);
    // Empty lists are left out of the reply, so clients see no key at all instead of an empty
    // array.
    EXPECT_FALSE(d.contains("items"));
    EXPECT_FALSE(d.contains("attachments"));
    EXPECT_EQ(count("purchase_order_items"), 0);
    EXPECT_EQ(count("purchase_order_attachments"), 0);
    // The status set by the first update survives the later updates that did not mention it.
    EXPECT_EQ(scalar("SELECT status FROM purchase_orders WHERE id = $1", db::Params().add(id)), "sent");
}

TEST_F(PurchaseOrdersApi, UpdateRefusalsChangeNothing) {
    const auto id = create_id(order("PO-1", json::array({line(sugar, pcs, 1, 1)})));
    // Holds the number PO-2, so that renaming the first order to it collides.
    create_id(order("PO-2", json::array({line(sugar, pcs, 1, 1)})));
    const auto their_unit = insert_unit(b.organization_id, "kg");
    const auto before = po_row(id);
    const auto before_lines = lines(id);
    struct Case {
        std::string body;
        int status;
        std::string code, entity, cause;
    };
    // An impossible date in an update is reported by purchase_order_service with its own wording,
    // unlike in creation, where the cause names the field under "request". In the last case the
    // first line is acceptable and the second has a foreign unit, so a replacement that was not
    // undone as a whole would show in the lines.
    const std::vector<Case> cases = {
        {R"({"due_date":"2024-02-30"})", 400, "310", "purchase_order_service", "Invalid date format. Use YYYY-MM-DD format"},
        {R"({"transaction_date":"2024-02-01","due_date":"2024-01-01"})", 400, "310", "request",
         "due_date must be after transaction_date"},
        {R"({"po_number":"   "})", 400, "310", "request", "po_number cannot be empty"},
        {R"({"status":"done"})", 400, "310", "request", "status must be one of: draft, sent, approved, received, cancelled"},
        {R"({"items":[{"quantity":0}]})", 400, "310", "request", "items[0].quantity must be greater than 0"},
        {R"({"items":[{"quantity":1,"amount":-1}]})", 400, "310", "request",
         "items[0].amount must be greater than or equal to 0"},
        {"", 400, "303", "request", "Invalid request body"},
        {R"({"po_number":"PO-2"})", 500, "900", "purchase_order_service",
         "purchase order with PO number PO-2 already exists in this organization"},
        {R"({"items":[{"quantity":1},{"unit_id":")" + their_unit + R"("}]})", 500, "900", "purchase_order_service",
         "unit not found: record not found"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.body);
        auto r = put(path(id), tc.body, token);
        EXPECT_EQ(r.status, tc.status);
        EXPECT_EQ(r.body, error_envelope(tc.code, tc.entity, tc.cause));
    }
    // Compared once after the whole loop, so a difference here means that one of the cases wrote
    // something, including a new updated_at.
    EXPECT_EQ(po_row(id), before);
    EXPECT_EQ(lines(id), before_lines);
}

// The status route takes free text, unlike creation, update and the list filter, which accept only
// the five known values. Stock is booked when the status route moves an order into "received" from
// another status.
TEST_F(PurchaseOrdersApi, StatusMovesAndByStatusList) {
    const auto id = create_id(order("PO-1", json::array({line(sugar, pcs, 3, 30)})));
    // Any text is stored as it comes; too long for the column fails and changes nothing.
    EXPECT_EQ(json::parse(set_status(id, "shipped").body)["data"]["status"], "shipped");
    auto r = set_status(id, std::string(21, 'x'));
    EXPECT_EQ(r.status, 500);
    // Only the start of the cause is compared, because the rest carries the detail of the failure.
    // rfind with position 0 returns 0 exactly when the text begins with the prefix.
    EXPECT_EQ(cause(r).rfind("failed to update purchase order status: ", 0), 0u) << r.body;
    EXPECT_EQ(scalar("SELECT status FROM purchase_orders WHERE id = $1", db::Params().add(id)), "shipped");

    // "received" through an update books nothing, and then neither does the status route.
    EXPECT_EQ(put(path(id), R"({"status":"received"})", token).status, 200);
    // The order already stands at "received", so this call succeeds without a change of status and
    // therefore books nothing.
    EXPECT_EQ(set_status(id, "received").status, 200);
    EXPECT_EQ(stock(sugar), "0.00");
    EXPECT_EQ(count("inventory_movements"), 0);

    // Leaving "received" reverses nothing; coming back books again.
    EXPECT_EQ(set_status(id, "approved").status, 200);
    EXPECT_EQ(set_status(id, "received").status, 200);
    // The line of 3 pieces is booked once. Since the earlier steps booked nothing, the stock is 3
    // and not 6.
    EXPECT_EQ(stock(sugar), "3.00");

    // Creation refuses an order without items, so this one is seeded straight into the database.
    // Its receipt must still succeed.
    const auto empty = id_text(seed(seed::PurchaseOrder{.organization_id = a.organization_id,
                                                        .vendor_id = util::parse_uuid_or_nil(vendor),
                                                        .po_number = "PO-E"}));
    EXPECT_EQ(json::parse(set_status(empty, "received").body)["data"]["status"], "received");
    auto list = json::parse(get("/api/v1/purchase-orders/status/received", token).body)["data"];
    // The two are PO-1, received above, and the seeded PO-E.
    ASSERT_EQ(list.size(), 2u);
    for (const auto& po : list) EXPECT_FALSE(po.contains("attachments"));
    // No order is a draft by now, and a status without matches answers an empty array, not null.
    EXPECT_EQ(get("/api/v1/purchase-orders/status/draft", token).body, success_envelope("[]"));
    EXPECT_EQ(get("/api/v1/purchase-orders/status/received", b.admin.token).body, success_envelope("[]"));
}

TEST_F(PurchaseOrdersApi, OverdueListsOpenOrdersPastTheirDueDate) {
    const auto v = util::parse_uuid_or_nil(vendor);
    int n = 0;
    // The counter gives each order its own number. The dates lie far in the past or in 2999, so
    // the result does not depend on the day the test runs.
    auto make = [&](const util::Uuid& org, std::optional<std::string> status, const std::string& due) {
        return id_text(seed(seed::PurchaseOrder{.organization_id = org,
                                                .vendor_id = v,
                                                .po_number = "PO-" + std::to_string(++n),
                                                .transaction_date = "2000-01-01",
                                                .due_date = due,
                                                .status = status}));
    };
    // No status is passed for this one, and it must still be listed as open.
    const auto draft = make(a.organization_id, std::nullopt, "2001-01-01");
    const auto sent = make(a.organization_id, "sent", "2001-01-02");
    const auto approved = make(a.organization_id, "approved", "2001-01-03");
    // The next four must stay out of the list: two are closed, one is not yet due and one belongs
    // to organization b.
    make(a.organization_id, "received", "2001-01-01");
    make(a.organization_id, "cancelled", "2001-01-01");
    make(a.organization_id, "draft", "2999-01-01");
    make(b.organization_id, "draft", "2001-01-01");
    auto r = get("/api/v1/purchase-orders/overdue", token);
    ASSERT_EQ(r.status, 200) << r.body;
    const auto data = json::parse(r.body)["data"];
    std::vector<std::string> ids;
    for (const auto& po : data) ids.push_back(po["id"]);
    // The due dates are one day apart, and the expected sequence runs from the earliest to the
    // latest.
    EXPECT_EQ(ids, (std::vector<std::string>{draft, sent, approved}));
    EXPECT_EQ(json::parse(r.body)["data"][0]["vendor"]["name"], "Acme");
}

TEST_F(PurchaseOrdersApi, ListFiltersAndPages) {
    const auto v = util::parse_uuid_or_nil(vendor);
    const auto other = seed(seed::Vendor{.organization_id = a.organization_id, .name = "Other"});
    // Order i is dated January i + 1 and is 100 - i seconds old, so PO-24 is the newest and comes
    // first. The zero is added up to i = 8, which gives "09"; i = 9 gives "10". Orders 0 to 19
    // belong to Acme and 20 to 24 to the other vendor, and the odd numbers, 12 of 25, are sent.
    for (int i = 0; i < 25; ++i) {
        seed(seed::PurchaseOrder{.organization_id = a.organization_id,
                                 .vendor_id = i < 20 ? v : other,
                                 .po_number = "PO-" + std::to_string(i),
                                 .transaction_date = "2024-01-" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1),
                                 .due_date = "2024-03-01",
                                 .reference = i == 3 ? std::optional<std::string>("Special") : std::nullopt,
                                 .status = i % 2 ? "sent" : "draft",
                                 .age_s = 100 - i});
    }
    // Would match the search for "SPECIAL" if the list did not stay within the caller's
    // organization.
    seed(seed::PurchaseOrder{.organization_id = b.organization_id, .po_number = "PO-special"});
    // total_count is the number of orders on the answered page, while total_pages covers the whole
    // filtered result. With 25 orders and the default limit of 10, page 3 holds PO-4 down to PO-0,
    // so the values are 5 and 3.
    struct Case {
        std::string query;
        std::int64_t total_count, total_pages;
        std::string first;   // po_number of the first, "" for none
    };
    // A page or vendor_id that cannot be parsed is ignored, not refused. The underscore in "po-1_"
    // acts as a wildcard for one character, so it finds PO-10 to PO-19 but not PO-1. Both date
    // bounds are inclusive: January 5 to 6 finds PO-4 and PO-5.
    const std::vector<Case> cases = {
        {"?page=3", 5, 3, "PO-4"},
        {"?page=abc&limit=25", 25, 1, "PO-24"},
        {"?search=SPECIAL", 1, 1, "PO-3"},
        {"?search=po-1_", 10, 1, "PO-19"},
        {"?status=sent&limit=100", 12, 1, "PO-23"},
        {"?vendor_id=" + id_text(other), 5, 1, "PO-24"},
        {"?vendor_id=xyz", 10, 3, "PO-24"},
        {"?start_date=2024-01-05&end_date=2024-01-06", 2, 1, "PO-5"},
        {"?start_date=2024-01-25", 1, 1, "PO-24"},
        {"?status=cancelled", 0, 0, ""},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.query);
        auto r = get("/api/v1/purchase-orders" + tc.query, token);
        ASSERT_EQ(r.status, 200) << r.body;
        auto d = json::parse(r.body)["data"];
        EXPECT_EQ(d["total_count"], tc.total_count);
        EXPECT_EQ(d["total_pages"], tc.total_pages);
        if (tc.first.empty()) {
            EXPECT_EQ(d["purchase_orders"], json::array());
        } else {
            EXPECT_EQ(d["purchase_orders"][0]["po_number"], tc.first);
        }
    }
    // Values that parse but lie out of range are refused, so page=0 is an error while page=abc
    // above falls back to the first page.
    for (const auto& [query, message] : std::vector<std::pair<std::string, std::string>>{
             {"?limit=0", "limit must be between 1 and 100"},
             {"?limit=101", "limit must be between 1 and 100"},
             {"?page=0", "page must be at least 1"},
             {"?status=open", "status must be one of: draft, sent, approved, received, cancelled"},
             {"?start_date=2024-02-01&end_date=2024-01-01", "end_date must be after start_date"}}) {
        EXPECT_EQ(get("/api/v1/purchase-orders" + query, token).body, error_envelope("310", "request", message)) << query;
    }
}

TEST_F(PurchaseOrdersApi, ReceiptConvertsEachLineAndBooksItIntoStock) {
    // Sugar is counted in pieces: 12 pieces in a box (a direct converter).
    insert_converter(a.organization_id, sugar, box, pcs, "12");
    // Flour is counted in kilograms: a converter only from kilograms to grams.
    const auto kg = insert_unit(a.organization_id, "kg");
    const auto g = insert_unit(a.organization_id, "g");
    // Starts with a stock of 1.5 so that the receipt must add to the stock and record a previous
    // quantity other than zero.
    const auto flour_kg = insert_ingredient(a.organization_id, "Flour kg", kg, 1.5);
    // One kilogram is 1000 grams, but the order line is in grams, so the receipt has to use the
    // converter backwards and divide: 500 / 1000 = 0.5.
    insert_converter(a.organization_id, flour_kg, kg, g, "1000");
    const auto id = create_id(order("PO-9", json::array({line(sugar, box, 2, 50000), line(flour_kg, g, 500, 6000),
                                                         line(flour, pcs, 4, 8)})));
    auto r = set_status(id, "received");
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(json::parse(r.body)["data"]["status"], "received");
    // 2 boxes of 12 pieces give 24. The flour in kilograms goes from 1.5 to 2, and the plain flour
    // needs no converter because its line is already in pieces.
    EXPECT_EQ(stock(sugar), "24.00");
    EXPECT_EQ(stock(flour_kg), "2.00");
    EXPECT_EQ(stock(flour), "4.00");
    // Sorting by the booked quantity gives 24, 4 and 0.5, a fixed order that does not depend on
    // when each line was booked.
    auto rows = sql("SELECT item_id, item_type, movement_type, quantity, previous_quantity, new_quantity, unit_cost, "
                    "total_cost, reference_type, reference_id, reason, outlet_id, user_id FROM inventory_movements "
                    "ORDER BY quantity DESC");
    ASSERT_EQ(rows.size(), 3u);
    struct Expected {
        std::string item, quantity, previous, next, unit_cost, total_cost;
    };
    // The unit cost is the line amount divided by the converted quantity, not the ordered one:
    // 50000 / 24 = 2083.33, 8 / 4 = 2 and 6000 / 0.5 = 12000. The total cost stays the line
    // amount.
    const std::vector<Expected> expected = {
        {sugar, "24.000", "0.000", "24.000", "2083.33", "50000.00"},
        {flour, "4.000", "0.000", "4.000", "2.00", "8.00"},
        {flour_kg, "0.500", "1.500", "2.000", "12000.00", "6000.00"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& row = rows[i];
        EXPECT_EQ(std::string(row[0].c_str()), expected[i].item);
        EXPECT_EQ(std::string(row[1].c_str()), "INGREDIENT");
        EXPECT_EQ(std::string(row[2].c_str()), "purchase");
        EXPECT_EQ(std::string(row[3].c_str()), expected[i].quantity);
        EXPECT_EQ(std::string(row[4].c_str()), expected[i].previous);
        EXPECT_EQ(std::string(row[5].c_str()), expected[i].next);
        EXPECT_EQ(std::string(row[6].c_str()), expected[i].unit_cost);
        EXPECT_EQ(std::string(row[7].c_str()), expected[i].total_cost);
        EXPECT_EQ(std::string(row[8].c_str()), "purchase_order");
        EXPECT_EQ(std::string(row[9].c_str()), id);
        EXPECT_EQ(std::string(row[10].c_str()), "Purchase order PO-9 received");
        // The order body names neither an outlet nor a user, yet the ledger row must carry both.
        EXPECT_EQ(std::string(row[11].c_str()), id_text(a.outlet_id));
        EXPECT_EQ(std::string(row[12].c_str()), id_text(a.admin.id));
    }
}

TEST_F(PurchaseOrdersApi, AFailedReceiptBooksNothing) {
    // Makes the first line convertible, so sugar would gain 12 pieces if lines were booked one by
    // one without undoing them on failure.
    insert_converter(a.organization_id, sugar, box, pcs, "12");
    // The second line has no converter in either direction (and none through a third unit).
    const auto crate = insert_unit(a.organization_id, "crate");
    // For flour this leads from crate to box only. The converter from box to pieces belongs to
    // sugar and must not be borrowed to complete the path.
    insert_converter(a.organization_id, flour, crate, box, "2");
    const auto id = create_id(order("PO-3", json::array({line(sugar, box, 1, 10), line(flour, crate, 1, 10)})));
    auto r = set_status(id, "received");
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(cause(r), "failed to convert quantity for ingredient " + flour + " from unit " + crate + " to " + pcs +
                            ": no conversion found between units " + crate + " and " + pcs + " for ingredient " +
                            flour);
    EXPECT_EQ(stock(sugar), "0.00");
    EXPECT_EQ(count("inventory_movements"), 0);
    // The status is undone together with the stock, so the order can be received again once a
    // converter exists.
    EXPECT_EQ(scalar("SELECT status FROM purchase_orders WHERE id = $1", db::Params().add(id)), "draft");
}

TEST_F(PurchaseOrdersApi, ConcurrentReceiptsBookOnce) {
    const auto id = create_id(order("PO-5", json::array({line(sugar, pcs, 5, 10), line(flour, pcs, 7, 14)})));
    std::vector<std::future<long>> replies;
    for (int i = 0; i < 6; ++i) {
        // launch::async makes each request run on its own thread instead of waiting for get(). The
        // lambda refers to the local id, which stays alive because the futures are collected
        // before the test ends.
        replies.push_back(std::async(std::launch::async, [&] { return set_status(id, "received").status; }));
    }
    // The requests that come too late to book must answer 200 as well, just like a repeated
    // "received".
    for (auto& f : replies) EXPECT_EQ(f.get(), 200);
    // One receipt adds 5 and 7; six of them would give 30 and 42. The ledger likewise holds one
    // movement for each of the two lines.
    EXPECT_EQ(stock(sugar), "5.00");
    EXPECT_EQ(stock(flour), "7.00");
    EXPECT_EQ(count("inventory_movements"), 2);
}

TEST_F(PurchaseOrdersApi, DeleteRemovesLinesAndLinks) {
    const auto file = upload(a.admin.token);
    json body = order("PO-1", json::array({line(sugar, pcs, 1, 1), line(flour, pcs, 1, 1)}));
    body["attachment_file_ids"] = json::array({file});
    const auto id = create_id(body);
    // A second order shows that deletion is limited to the one id: the order and the line counted
    // below are its own.
    const auto keep = create_id(order("PO-2", json::array({line(sugar, pcs, 1, 1)})));
    EXPECT_EQ(del(path(id), token).body, success_envelope(R"({"message":"Purchase order deleted successfully"})"));
    EXPECT_EQ(count("purchase_orders"), 1);
    EXPECT_EQ(count("purchase_order_items"), 1);
    EXPECT_EQ(count("purchase_order_attachments"), 0);
    EXPECT_EQ(count("files"), 1);   // the stored file itself stays
    // Deleting again is an error and not a silent success, and it answers 500 with the not-found
    // cause, not 404.
    auto again = del(path(id), token);
    EXPECT_EQ(again.status, 500);
    EXPECT_EQ(cause(again), "purchase order not found: record not found");
    EXPECT_EQ(get(path(keep), token).status, 200);
}

TEST_F(PurchaseOrdersApi, AnotherOrganizationsOrderAnswersAsMissing) {
    const auto their_unit = insert_unit(b.organization_id, "kg");
    const auto their_ingredient = insert_ingredient(b.organization_id, "Salt", their_unit);
    const auto their_vendor = id_text(seed(seed::Vendor{.organization_id = b.organization_id}));
    json theirs = order("PO-B", json::array({line(their_ingredient, their_unit, 2, 20)}));
    theirs["vendor_id"] = their_vendor;
    auto created = create(theirs, b.admin.token);
    ASSERT_EQ(created.status, 200) << created.body;
    const std::string id = json::parse(created.body)["data"]["id"];
    // Taken before the foreign requests, so that the comparison below also covers updated_at.
    const auto before = po_row(id);
    // The same text as for an order that does not exist, so a caller cannot learn from the reply
    // that the id belongs to another organization.
    const std::string missing =
        error_envelope("900", "purchase_order_service", "purchase order not found: record not found");
    EXPECT_EQ(get(path(id), token).body, missing);
    // The empty "items" would remove the lines if the update went through, which the line count
    // further down would reveal.
    EXPECT_EQ(put(path(id), R"({"message":"mine","items":[]})", token).body, missing);
    EXPECT_EQ(set_status(id, "received").body, missing);
    EXPECT_EQ(del(path(id), token).body, missing);
    EXPECT_EQ(po_row(id), before);
    EXPECT_EQ(count("purchase_order_items"), 1);
    EXPECT_EQ(stock(their_ingredient), "0.00");
    EXPECT_EQ(count("inventory_movements"), 0);
    // An id that is not a UUID is refused as a bad request with code 310, apart from the not-found
    // answer.
    EXPECT_EQ(get(path("abc"), token).body, error_envelope("310", "request", "Invalid purchase order ID"));
    // Organization a has no orders in this test, so the list must be empty although b has one. It
    // also fixes the defaults, page 1 and limit 10, and shows that an empty result has 0 pages,
    // not 1.
    EXPECT_EQ(get("/api/v1/purchase-orders", token).body,
              success_envelope(R"({"purchase_orders":[],"total_count":0,"page":1,"limit":10,"total_pages":0})"));
}

}  // namespace
}  // namespace pos::apitest
