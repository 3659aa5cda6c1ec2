// The payment method routes over real HTTP and PostgreSQL: the request checks,
// creation with its name rule, reads, changes, deletion, the filtered list with
// its paging, the active list, and tenancy (another organization's method
// answers as a missing one and is left unchanged).

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/api/catalogue_fixture.hpp"

namespace pos::apitest {
namespace {

using nlohmann::json;

// Sends requests to the payment method routes and compares the replies, mostly as whole bodies,
// with texts built here. Tests seed rows directly in the database or create them through the API,
// act with the caller's token, and then look at the stored row where the reply alone would not
// prove the effect. The helpers build the paths, a text of one stored row for before and after
// comparisons, and the wording of a failed field check. Codes separate the stages: 310 for a bad
// id in the path, 303 for a body that cannot be decoded, 304 for values that fail validation.
class PaymentMethodsApi : public CatalogueApiTest {
protected:
    std::string path(const std::string& id) { return "/api/v1/payment-methods/" + id; }
    std::string method_row(const util::Uuid& id) {
        // updated_at is part of the text, so a write that left the other columns alone but moved
        // the time would still be seen. concat_ws leaves out a null column.
        return scalar("SELECT concat_ws('|', organization_id, name, type, processor, configuration, is_active, "
                      "updated_at) FROM payment_methods WHERE id = $1",
                      db::Params().add(id));
    }
    // Builds the validator's message for one field. For shape CreatePaymentMethodRequest, field
    // Name and tag required it gives: Key: 'CreatePaymentMethodRequest.Name' Error:Field
    // validation for 'Name' failed on the 'required' tag.
    std::string key(const std::string& shape, const std::string& field, const std::string& tag) {
        return "Key: '" + shape + "." + field + "' Error:Field validation for '" + field + "' failed on the '" + tag +
               "' tag";
    }
};

TEST_F(PaymentMethodsApi, CreateChecks) {
    const std::string create = "/api/v1/payment-methods";
    // The first four rows fail while the body is decoded and give 303; the rest decode well and
    // fail validation with 304. An empty object breaks two rules, and both messages come back
    // joined by a line break, Name before Type. The long name and processor have 101 characters,
    // one over the limit. The UUID message carries the length of the text sent, 4 for nope.
    const std::vector<Refusal> rows = {
        {"POST", create, "", 400, error_envelope("303", "request", "EOF")},
        {"POST", create, "[1]", 400,
         error_envelope("303", "request",
                        "json: cannot unmarshal array into Go value of type contract.CreatePaymentMethodRequest")},
        {"POST", create, R"({"name":"Cash","type":"cash","organization_id":"nope"})", 400,
         error_envelope("303", "request", "invalid UUID length: 4")},
        {"POST", create, R"({"name":"Cash","type":7})", 400,
         error_envelope("303", "request",
                        "json: cannot unmarshal number into Go struct field CreatePaymentMethodRequest.type "
                        "of type string")},
        {"POST", create, "{}", 400,
         error_envelope("304", "request",
                        key("CreatePaymentMethodRequest", "Name", "required") + "\n" +
                            key("CreatePaymentMethodRequest", "Type", "required"))},
        {"POST", create, R"({"name":"Cash","type":"cheque"})", 400,
         error_envelope("304", "request", key("CreatePaymentMethodRequest", "Type", "oneof"))},
        {"POST", create, R"({"name":")" + std::string(101, 'n') + R"(","type":"qr"})", 400,
         error_envelope("304", "request", key("CreatePaymentMethodRequest", "Name", "max"))},
        {"POST", create, R"({"name":"A","type":"edc","processor":")" + std::string(101, 'p') + R"("})", 400,
         error_envelope("304", "request", key("CreatePaymentMethodRequest", "Processor", "max"))},
    };
    expect_refusals(rows, token);
    // No refused request may leave a row behind. scalar gives text, hence the quoted zero.
    EXPECT_EQ(scalar("SELECT count(*) FROM payment_methods"), "0");
}

TEST_F(PaymentMethodsApi, CreateInTheCallersOrganization) {
    // The body names another organization, which is accepted but not used: the method must end up
    // in the caller's own. The name has 100 characters, the longest allowed, one less than the
    // refused name in CreateChecks.
    auto r = post("/api/v1/payment-methods",
                  R"({"organization_id":")" + id_text(b.organization_id) + R"(","name":")" + std::string(100, 'n') +
                      R"(","type":"card","processor":"Visa","configuration":{"b":1,"a":"x"}})",
                  token);
    ASSERT_EQ(r.status, 200) << r.body;
    const std::string id = json::parse(r.body)["data"]["id"];
    // The configuration was sent with b before a and is expected back with its keys sorted. The id
    // can only be taken from the reply itself, so the stored row is looked up with it next.
    EXPECT_EQ(MaskVolatile(r.body),
              success_envelope(R"({"id":")" + id + R"(","organization_id":")" + org + R"(","name":")" +
                               std::string(100, 'n') +
                               R"(","type":"card","processor":"Visa","configuration":{"a":"x","b":1},"is_active":true,)"
                               R"("created_at":"<time>","updated_at":"<time>"})"));
    EXPECT_EQ(scalar("SELECT organization_id FROM payment_methods WHERE id = $1", db::Params().add(id)), org);

    // No configuration: the stored {} is left out of the reply; a false flag is written as false.
    r = post("/api/v1/payment-methods", R"({"name":"QR","type":"qr","is_active":false})", token);
    ASSERT_EQ(r.status, 200) << r.body;
    auto data = json::parse(r.body)["data"];
    EXPECT_FALSE(data.contains("configuration"));
    EXPECT_FALSE(data.contains("processor"));
    EXPECT_EQ(data["is_active"], false);
    // The two columns are joined without a separator, so an empty object and a false flag read as
    // {}false.
    EXPECT_EQ(scalar("SELECT configuration::text || is_active::text FROM payment_methods WHERE name = 'QR'"),
              "{}false");
}

TEST_F(PaymentMethodsApi, NamesAreUniqueWithinAnOrganization) {
    // Seeded directly, so the first create request below already meets the name.
    seed(seed::PaymentMethod{.organization_id = a.organization_id, .name = "Cash"});
    auto r = post("/api/v1/payment-methods", R"({"name":"Cash","type":"cash"})", token);
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, error_envelope("PAYMENT_METHOD_CREATE_ERROR", "payment_method",
                                     "payment method with name 'Cash' already exists for this organization"));
    // The comparison is case-sensitive, so cash is free next to Cash. The next request shows that
    // the rule stops at the organization: another one may use Cash as well.
    EXPECT_EQ(post("/api/v1/payment-methods", R"({"name":"cash","type":"cash"})", token).status, 200);
    EXPECT_EQ(post("/api/v1/payment-methods", R"({"name":"Cash","type":"cash"})", b.admin.token).status, 200);

    // A second method is needed to try the rule on a change. Renaming it to Cash gives the same
    // cause as creating a duplicate, but under the update code.
    auto card = seed(seed::PaymentMethod{.organization_id = a.organization_id, .name = "Card", .type = "card"});
    r = put(path(id_text(card)), R"({"name":"Cash"})", token);
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, error_envelope("PAYMENT_METHOD_UPDATE_ERROR", "payment_method",
                                     "payment method with name 'Cash' already exists for this organization"));
    // Its own name again passes without a check.
    EXPECT_EQ(put(path(id_text(card)), R"({"name":"Card"})", token).status, 200);
}

TEST_F(PaymentMethodsApi, ReadChangeDelete) {
    // The later steps depend on these values: processor and name must survive a partial change,
    // and the fee key must disappear when the configuration is replaced.
    auto id = seed(seed::PaymentMethod{.organization_id = a.organization_id, .name = "Card", .type = "card",
                                       .processor = "Visa", .configuration = R"({"fee":2})", .age_s = 60});
    auto r = get(path(id_text(id)), token);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(MaskVolatile(r.body),
              success_envelope(R"({"id":")" + id_text(id) + R"(","organization_id":")" + org +
                               R"(","name":"Card","type":"card","processor":"Visa","configuration":{"fee":2},)"
                               R"("is_active":true,"created_at":"<time>","updated_at":"<time>"})"));

    // {} changes nothing but updated_at; only is_active false keeps the rest.
    const auto before = scalar("SELECT updated_at FROM payment_methods WHERE id = $1", db::Params().add(id));
    r = put(path(id_text(id)), "{}", token);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_NE(scalar("SELECT updated_at FROM payment_methods WHERE id = $1", db::Params().add(id)), before);
    // The given configuration replaces the stored one as a whole. Had the two been merged, fee
    // would still be there beside x and the comparison below would fail.
    r = put(path(id_text(id)), R"({"is_active":false,"configuration":{"x":true}})", token);
    ASSERT_EQ(r.status, 200) << r.body;
    auto data = json::parse(r.body)["data"];
    EXPECT_EQ(data["name"], "Card");
    EXPECT_EQ(data["processor"], "Visa");
    EXPECT_EQ(data["configuration"], json::parse(R"({"x":true})"));
    EXPECT_EQ(data["is_active"], false);

    // A field that is present but empty is checked, not taken as left out: an empty name fails min
    // and an empty type fails oneof. A body that cannot be decoded gets one fixed text here, where
    // creation reports the decoder's own message.
    const std::vector<Refusal> refused = {
        {"PUT", path(id_text(id)), "{bad", 400, error_envelope("303", "request", "Invalid request body")},
        {"PUT", path(id_text(id)), R"({"name":""})", 400,
         error_envelope("304", "request", key("UpdatePaymentMethodRequest", "Name", "min"))},
        {"PUT", path(id_text(id)), R"({"type":""})", 400,
         error_envelope("304", "request", key("UpdatePaymentMethodRequest", "Type", "oneof"))},
    };
    expect_refusals(refused, token);

    // The first delete succeeds and the second finds nothing. A repeated delete is therefore an
    // error with status 500, not a silent success.
    r = del(path(id_text(id)), token);
    EXPECT_EQ(r.body, success_envelope(R"({"message":"Payment method deleted successfully"})"));
    r = del(path(id_text(id)), token);
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, error_envelope("PAYMENT_METHOD_DELETE_ERROR", "payment_method",
                                     "payment method not found: record not found"));
}

TEST_F(PaymentMethodsApi, InvalidAndMissingIds) {
    // A fresh UUID is well formed but belongs to no stored method, so it passes the id check and
    // fails at the lookup.
    const auto missing = id_text(util::new_uuid());
    // A malformed id gives 400 with the same text for GET, PUT and DELETE. A missing method gives
    // 500, the same cause, and a code that depends on the operation. The changes send an empty
    // object, which is a valid body, so only the id can be at fault.
    const std::vector<Refusal> rows = {
        {"GET", path("nope"), "", 400, error_envelope("310", "request", "Invalid payment method ID")},
        {"PUT", path("nope"), "{}", 400, error_envelope("310", "request", "Invalid payment method ID")},
        {"DELETE", path("nope"), "", 400, error_envelope("310", "request", "Invalid payment method ID")},
        {"GET", "/api/v1/payment-methods/organization/nope/active", "", 400,
         error_envelope("310", "request", "Invalid organization ID")},
        {"GET", path(missing), "", 500,
         error_envelope("PAYMENT_METHOD_NOT_FOUND", "payment_method", "payment method not found: record not found")},
        {"PUT", path(missing), "{}", 500,
         error_envelope("PAYMENT_METHOD_UPDATE_ERROR", "payment_method", "payment method not found: record not found")},
    };
    expect_refusals(rows, token);
}

TEST_F(PaymentMethodsApi, AnotherOrganizationsMethodAnswersAsMissing) {
    // Seeded in the other organization, so each request below names a row that does exist.
    auto theirs = seed(seed::PaymentMethod{.organization_id = b.organization_id, .name = "Theirs", .age_s = 60});
    const auto row = method_row(theirs);
    const std::string missing = "payment method not found: record not found";
    auto r = get(path(id_text(theirs)), token);
    EXPECT_EQ(r.body, error_envelope("PAYMENT_METHOD_NOT_FOUND", "payment_method", missing));
    r = put(path(id_text(theirs)), R"({"name":"Mine","is_active":false})", token);
    EXPECT_EQ(r.body, error_envelope("PAYMENT_METHOD_UPDATE_ERROR", "payment_method", missing));
    r = del(path(id_text(theirs)), token);
    EXPECT_EQ(r.body, error_envelope("PAYMENT_METHOD_DELETE_ERROR", "payment_method", missing));
    // The change and the delete were both refused, so the row must still be there with every
    // compared column the same, updated_at included.
    EXPECT_EQ(method_row(theirs), row);

    // The active list of another organization answers as one without methods.
    r = get("/api/v1/payment-methods/organization/" + id_text(b.organization_id) + "/active", token);
    EXPECT_EQ(r.body, success_envelope("[]"));
    // The owner's own token gets one method from the same path, which proves that the empty list
    // above was due to the caller and not to missing data.
    r = get("/api/v1/payment-methods/organization/" + id_text(b.organization_id) + "/active", b.admin.token);
    EXPECT_EQ(json::parse(r.body)["data"].size(), 1u);
}

TEST_F(PaymentMethodsApi, ActiveList) {
    // With no methods the data is an empty array, not null.
    EXPECT_EQ(get("/api/v1/payment-methods/organization/" + org + "/active", token).body, success_envelope("[]"));
    auto cash = seed(seed::PaymentMethod{.organization_id = a.organization_id, .name = "Cash", .age_s = 30});
    // Inactive, so it must be absent from the list: three methods are stored and two are expected.
    seed(seed::PaymentMethod{.organization_id = a.organization_id, .name = "Old", .is_active = false});
    auto qr = seed(seed::PaymentMethod{.organization_id = a.organization_id, .name = "QR", .type = "qr"});
    auto r = get("/api/v1/payment-methods/organization/" + org + "/active", token);
    ASSERT_EQ(r.status, 200);
    auto data = json::parse(r.body)["data"];
    ASSERT_EQ(data.size(), 2u);
    // The order is part of the check: Cash comes before QR.
    EXPECT_EQ(data[0]["id"], id_text(cash));
    EXPECT_EQ(data[1]["id"], id_text(qr));
}

TEST_F(PaymentMethodsApi, ListFiltersAndPages) {
    // Gives M0 to M11. The even ones are active and the odd ones are not, which makes six inactive
    // methods.
    for (int i = 0; i < 12; ++i) {
        seed(seed::PaymentMethod{.organization_id = a.organization_id, .name = "M" + std::to_string(i),
                                 .is_active = i % 2 == 0, .age_s = 100 - i});
    }
    seed(seed::PaymentMethod{.organization_id = a.organization_id, .name = "Credit Card", .type = "card"});
    // The name does not contain card but the processor does, so this row shows that the search
    // looks at both.
    seed(seed::PaymentMethod{.organization_id = a.organization_id, .name = "EDC", .type = "edc",
                             .processor = "BigCard Inc"});
    // Would match both search=card and type=card, so a list that crossed tenants would give higher
    // counts than expected below.
    seed(seed::PaymentMethod{.organization_id = b.organization_id, .name = "Other card", .type = "card"});

    struct Case {
        std::string query;
        long status;
        int count, total, page, limit, pages;
    };
    // The caller has 12 + 2 = 14 methods, so a limit of 10 gives pages of 10 and 4, and page 3 is
    // empty. Searching for card finds Credit Card and BigCard Inc, whatever the case. %25 decodes
    // to a percent sign and matches all 14, though no name contains one. An is_active value that
    // is neither true nor false, such as yes, does not filter.
    const std::vector<Case> cases = {
        {"", 200, 10, 14, 1, 10, 2},
        {"?page=2", 200, 4, 14, 2, 10, 2},
        {"?page=3", 200, 0, 14, 3, 10, 2},
        {"?limit=x", 200, 10, 14, 1, 10, 2},
        {"?search=card", 200, 2, 2, 1, 10, 1},
        {"?search=%25", 200, 10, 14, 1, 10, 2},
        {"?type=card", 200, 1, 1, 1, 10, 1},
        {"?is_active=false", 200, 6, 6, 1, 10, 1},
        {"?is_active=yes&limit=100", 200, 14, 14, 1, 100, 1},
        {"?limit=0", 400, 0, 0, 0, 0, 0},
        {"?limit=101", 400, 0, 0, 0, 0, 0},
        {"?page=0", 400, 0, 0, 0, 0, 0},
        {"?type=cheque", 400, 0, 0, 0, 0, 0},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.query);
        auto r = get("/api/v1/payment-methods" + tc.query, token);
        ASSERT_EQ(r.status, tc.status) << r.body;
        auto j = json::parse(r.body);
        // The zeros in the refused rows are placeholders that are not compared; only the status
        // and the code are.
        if (tc.status != 200) {
            EXPECT_EQ(j["errors"][0]["code"], "304");
            continue;
        }
        EXPECT_EQ(j["data"]["payment_methods"].size(), static_cast<size_t>(tc.count)) << r.body;
        EXPECT_EQ(j["data"]["total_count"], tc.total);
        EXPECT_EQ(j["data"]["page"], tc.page);
        EXPECT_EQ(j["data"]["limit"], tc.limit);
        EXPECT_EQ(j["data"]["total_pages"], tc.pages);
    }
    // The loop checks only the code of a refusal. This request pins the wording for one of them: a
    // limit of 0 breaks the min rule.
    EXPECT_EQ(json::parse(get("/api/v1/payment-methods?limit=0", token).body)["errors"][0]["cause"],
              key("ListPaymentMethodsRequest", "Limit", "min"));
}

}  // namespace
}  // namespace pos::apitest
