// The customer routes over real HTTP and PostgreSQL: the request checks with
// their own codes, creation with trimming and the per-organization e-mail rule,
// reads, changes, deletion (never of the default), the default customer moved
// in one transaction, the list with search, sorting and paging, and tenancy.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/api/catalogue_fixture.hpp"

namespace pos::apitest {
namespace {

using nlohmann::json;

// Checks the customer routes by comparing replies with complete expected envelopes and then
// reading the table to see what was really stored. The helpers here build paths, list the
// customers marked as default and spell out the validator's messages. Most starting rows are
// seeded straight into the database, which allows states such as a default customer or a given age
// without going through the routes. Two organizations take part, so the tests can also show that a
// request leaves the other one's rows alone.
class CustomersApi : public CatalogueApiTest {
protected:
    // Takes the id as plain text, so that a malformed one such as "nope" can be put in a path too.
    std::string path(const std::string& id) { return "/api/v1/customers/" + id; }
    std::string path(const util::Uuid& id) { return path(id_text(id)); }
    // Joins the names of all default customers, so two marks at once would show as "Ana,Budi".
    // string_agg over no rows gives NULL, which coalesce turns into an empty text.
    std::string defaults(const util::Uuid& organization_id) {
        return scalar("SELECT coalesce(string_agg(name, ',' ORDER BY name), '') FROM customers "
                      "WHERE organization_id = $1 AND is_default",
                      db::Params().add(organization_id));
    }
    // For CreateCustomerRequest, Name and required this gives: Key: 'CreateCustomerRequest.Name'
    // Error:Field validation for 'Name' failed on the 'required' tag.
    std::string key(const std::string& shape, const std::string& field, const std::string& tag) {
        return "Key: '" + shape + "." + field + "' Error:Field validation for '" + field + "' failed on the '" + tag +
               "' tag";
    }
};

// Unreadable bodies and ids answer 400 with a numeric code, broken field rules 500 with a named
// one. The order of checks shows as well: {} gives MISSING_FIELDS for a valid id but 310 for
// "nope", so the id is looked at first. The e-mail with a leading space is refused, so its format
// is checked before any trimming.
TEST_F(CustomersApi, RequestChecks) {
    const std::string id = id_text(seed(seed::Customer{.organization_id = a.organization_id}));
    const std::vector<Refusal> cases = {
        {"POST", "/api/v1/customers", "", 400, error_envelope("303", "request", "EOF")},
        {"POST", "/api/v1/customers", "{}", 500,
         error_envelope("VALIDATION_ERROR", "request", key("CreateCustomerRequest", "Name", "required"))},
        {"POST", "/api/v1/customers", R"({"name":"A","email":""})", 500,
         error_envelope("VALIDATION_ERROR", "request", key("CreateCustomerRequest", "Email", "email"))},
        {"POST", "/api/v1/customers", R"({"name":"A","email":" a@b.co"})", 500,
         error_envelope("VALIDATION_ERROR", "request", key("CreateCustomerRequest", "Email", "email"))},
        {"POST", "/api/v1/customers", R"({"name":"   "})", 500,
         error_envelope("INVALID_NAME", "request", "name cannot be empty or whitespace only")},
        {"POST", "/api/v1/customers", R"({"name":"A","phone":")" + std::string(21, '1') + R"("})", 500,
         error_envelope("INVALID_PHONE", "request", "phone cannot exceed 20 characters")},
        {"PUT", path(id), "{}", 500,
         error_envelope("MISSING_FIELDS", "request", "at least one field must be provided for update")},
        {"PUT", path(id), R"({"address":"  "})", 500,
         error_envelope("INVALID_ADDRESS", "request", "address cannot be empty or whitespace only")},
        {"PUT", path("nope"), "{}", 400, error_envelope("310", "request", "Invalid customer ID")},
        {"POST", "/api/v1/customers/set-default", "{}", 500,
         error_envelope("VALIDATION_ERROR", "request", key("SetDefaultCustomerRequest", "CustomerID", "required"))},
        {"POST", "/api/v1/customers/set-default", R"({"customer_id":"x"})", 400,
         error_envelope("303", "request", "invalid UUID length: 1")},
        {"GET", "/api/v1/customers?sort_by=NAME", "", 500,
         error_envelope("VALIDATION_ERROR", "request", key("ListCustomersRequest", "SortBy", "oneof"))},
        {"GET", "/api/v1/customers?limit=101", "", 500,
         error_envelope("VALIDATION_ERROR", "request", key("ListCustomersRequest", "Limit", "max"))},
        {"GET", "/api/v1/customers?search=" + std::string(101, 's'), "", 500,
         error_envelope("INVALID_SEARCH", "request", "search term cannot exceed 100 characters")},
    };
    expect_refusals(cases, token);
    // Only the seeded customer remains, so none of the refused POSTs stored anything.
    EXPECT_EQ(scalar("SELECT count(*) FROM customers"), "1");
}

// Name and address lose their outer spaces and the e-mail is put in lower case.
TEST_F(CustomersApi, CreateTrimsAndLowerCases) {
    auto r = post("/api/v1/customers", R"({"name":"  Ana  ","email":"Ana@Example.COM","phone":"","address":" Jl. 1 "})",
                  token);
    ASSERT_EQ(r.status, 200) << r.body;
    const std::string id = json::parse(r.body)["data"]["id"];
    // The phone was sent as an empty text and comes back as one; it is not dropped from the reply.
    EXPECT_EQ(MaskVolatile(r.body),
              success_envelope(R"({"id":")" + id + R"(","organization_id":")" + org +
                               R"(","name":"Ana","email":"ana@example.com","phone":"","address":"Jl. 1",)"
                               R"("is_default":false,"is_active":true,"metadata":{},)"
                               R"("created_at":"<time>","updated_at":"<time>"})"));
    r = post("/api/v1/customers", R"({"name":"Budi"})", token);
    ASSERT_EQ(r.status, 200);
    // An e-mail that was never given is left out of the reply altogether, rather than sent as null
    // or empty.
    EXPECT_FALSE(json::parse(r.body)["data"].contains("email"));
}

TEST_F(CustomersApi, EmailIsUniquePerOrganization) {
    seed(seed::Customer{.organization_id = a.organization_id, .name = "Ana", .email = "ana@example.com"});
    // Differs from the stored address only in letter case, so the check has to ignore case to
    // refuse it.
    auto r = post("/api/v1/customers", R"({"name":"Other","email":"ANA@example.com"})", token);
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, error_envelope("900", "customer_service", "email already exists for this organization"));
    // The same address in another organization is its own customer.
    r = post("/api/v1/customers", R"({"name":"Ana B","email":"ana@example.com"})", b.admin.token);
    EXPECT_EQ(r.status, 200) << r.body;

    auto budi = seed(seed::Customer{.organization_id = a.organization_id, .name = "Budi"});
    // The rule holds for changes as well as for creation.
    r = put(path(budi), R"({"email":"ana@example.com"})", token);
    EXPECT_EQ(r.body, error_envelope("900", "customer_service", "email already exists for this organization"));
    r = put(path(budi), R"({"email":"budi@example.com"})", token);
    EXPECT_EQ(r.status, 200) << r.body;
    // Sends Budi's own address again, which must not count as a clash with himself. The name is
    // absent from the body and has to survive.
    r = put(path(budi), R"({"email":"budi@example.com","is_active":false})", token);
    ASSERT_EQ(r.status, 200) << r.body;
    auto data = json::parse(r.body)["data"];
    EXPECT_EQ(data["name"], "Budi");
    EXPECT_EQ(data["is_active"], false);
}

TEST_F(CustomersApi, DefaultCustomerMovesAndCannotBeDeleted) {
    // Asked before any customer of this organization is seeded, so there is no default to find.
    auto r = get("/api/v1/customers/default", token);
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, error_envelope("900", "customer_service", "default customer not found: record not found"));

    auto ana = seed(seed::Customer{.organization_id = a.organization_id, .name = "Ana"});
    auto budi = seed(seed::Customer{.organization_id = a.organization_id, .name = "Budi", .is_active = false});
    // The other organization has its own default from the start, so a move that cleared marks too
    // widely would show.
    auto theirs = seed(seed::Customer{.organization_id = b.organization_id, .name = "Theirs", .is_default = true});

    r = post("/api/v1/customers/set-default", R"({"customer_id":")" + id_text(ana) + R"("})", token);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(json::parse(r.body)["data"]["is_default"], true);
    EXPECT_EQ(defaults(a.organization_id), "Ana");
    // An inactive customer can become the default; the mark moves, the other organization's stays.
    r = post("/api/v1/customers/set-default", R"({"customer_id":")" + id_text(budi) + R"("})", token);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(defaults(a.organization_id), "Budi");
    EXPECT_EQ(defaults(b.organization_id), "Theirs");
    // Choosing the current default again succeeds and leaves it marked.
    r = post("/api/v1/customers/set-default", R"({"customer_id":")" + id_text(budi) + R"("})", token);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(defaults(a.organization_id), "Budi");
    EXPECT_EQ(json::parse(get("/api/v1/customers/default", token).body)["data"]["id"], id_text(budi));

    // Another organization's customer: not found, and the mark stays where it was.
    r = post("/api/v1/customers/set-default", R"({"customer_id":")" + id_text(theirs) + R"("})", token);
    EXPECT_EQ(r.body, error_envelope("900", "customer_service", "customer not found: record not found"));
    EXPECT_EQ(defaults(a.organization_id), "Budi");
    EXPECT_EQ(defaults(b.organization_id), "Theirs");

    // Budi holds the mark at this point, so the deletion is refused and his row must still be
    // there.
    r = del(path(budi), token);
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, error_envelope("900", "customer_service", "cannot delete default customer"));
    EXPECT_EQ(scalar("SELECT count(*) FROM customers WHERE id = $1", db::Params().add(budi)), "1");
    // Ana was the default earlier but lost the mark to Budi, so nothing stops her deletion, and
    // the row itself goes.
    r = del(path(ana), token);
    EXPECT_EQ(r.body, success_envelope(R"({"message":"Customer deleted successfully"})"));
    EXPECT_EQ(scalar("SELECT count(*) FROM customers WHERE id = $1", db::Params().add(ana)), "0");
}

// Reading, changing and deleting a foreign customer all give the same text as an id that does not
// exist, so the reply does not reveal that the customer is there.
TEST_F(CustomersApi, AnotherOrganizationsCustomerAnswersAsMissing) {
    auto theirs = seed(seed::Customer{.organization_id = b.organization_id, .name = "Theirs", .age_s = 60});
    // Kept for comparison after the three attempts. updated_at is included so that a write which
    // changed nothing else would still be noticed.
    const auto row = scalar("SELECT concat_ws('|', name, email, is_active, updated_at) FROM customers WHERE id = $1",
                            db::Params().add(theirs));
    const auto missing = error_envelope("900", "customer_service", "customer not found: record not found");
    EXPECT_EQ(get(path(theirs), token).body, missing);
    EXPECT_EQ(put(path(theirs), R"({"name":"Mine"})", token).body, missing);
    EXPECT_EQ(del(path(theirs), token).body, missing);
    EXPECT_EQ(get(path(util::new_uuid()), token).body, missing);
    EXPECT_EQ(scalar("SELECT concat_ws('|', name, email, is_active, updated_at) FROM customers WHERE id = $1",
                     db::Params().add(theirs)),
              row);
}

// The organization has 13 customers: three named ones with ages 10 to 30 and ten from Z0 to Z9
// with ages from 100 up. Without sort_by the youngest row comes first, which gives Budi, Ana,
// Citra.
TEST_F(CustomersApi, ListSearchSortAndPaging) {
    seed(seed::Customer{.organization_id = a.organization_id, .name = "Citra", .phone = "0812555", .age_s = 30});
    seed(seed::Customer{.organization_id = a.organization_id, .name = "Ana", .email = "ana@x.co", .age_s = 20});
    seed(seed::Customer{.organization_id = a.organization_id, .name = "Budi", .is_active = false, .age_s = 10});
    // This phone also matches the search for 0812, yet only Citra may be found, because the row
    // belongs to the other organization.
    seed(seed::Customer{.organization_id = b.organization_id, .name = "Theirs", .phone = "0812999"});
    for (int i = 0; i < 10; ++i) {
        seed(seed::Customer{.organization_id = a.organization_id, .name = "Z" + std::to_string(i), .age_s = 100 + i});
    }
    struct Case {
        std::string query;
        std::vector<std::string> first;   // leading names of the page
        int count, total, page, limit, pages;
    };
    // Pages are rounded up: 13 customers make 7 pages of 2 and 2 pages of 10. A search of two
    // spaces counts as no search, and limit=x falls back to 10, so page 2 holds the remaining 3. A
    // page past the end is empty but still reports the full totals.
    const std::vector<Case> cases = {
        {"", {"Budi", "Ana", "Citra"}, 10, 13, 1, 10, 2},
        {"?sort_by=name&sort_order=desc&limit=2", {"Z9", "Z8"}, 2, 13, 1, 2, 7},
        {"?sort_by=name&limit=2", {"Ana", "Budi"}, 2, 13, 1, 2, 7},
        {"?search=0812", {"Citra"}, 1, 1, 1, 10, 1},
        {"?search=%20%20", {"Budi"}, 10, 13, 1, 10, 2},
        {"?is_active=false", {"Budi"}, 1, 1, 1, 10, 1},
        {"?limit=x&page=2", {}, 3, 13, 2, 10, 2},
        {"?page=5", {}, 0, 13, 5, 10, 2},
    };
    for (const auto& tc : cases) {
        // Adds the query to every failure message in this round, since the checks below don't name
        // it themselves.
        SCOPED_TRACE(tc.query);
        auto r = get("/api/v1/customers" + tc.query, token);
        ASSERT_EQ(r.status, 200) << r.body;
        auto d = json::parse(r.body)["data"];
        // Stops the test on a wrong size, so the loop below does not index past the end of the
        // page. That loop checks only the leading names, which may be fewer than the rows
        // returned.
        ASSERT_EQ(d["data"].size(), static_cast<size_t>(tc.count));
        for (size_t i = 0; i < tc.first.size(); ++i) EXPECT_EQ(d["data"][i]["name"], tc.first[i]);
        EXPECT_EQ(d["total_count"], tc.total);
        EXPECT_EQ(d["page"], tc.page);
        EXPECT_EQ(d["limit"], tc.limit);
        EXPECT_EQ(d["total_pages"], tc.pages);
    }
}

}  // namespace
}  // namespace pos::apitest
