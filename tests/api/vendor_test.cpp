// The vendor routes over real HTTP and PostgreSQL: request checks, uniqueness
// of names and e-mail addresses per organization, changes, lists with search
// and paging, the active list, and tenancy.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/api/catalogue_fixture.hpp"

namespace pos::apitest {
namespace {

using nlohmann::json;

// Drives the vendor routes end to end, compares the replies with exact texts or parsed fields, and
// then reads the vendors table to see what was stored or left alone. Rows come either from the
// POST route, through create and create_id, or straight from seed where owner and age must be
// fixed. Two organizations take part: token acts for the one in org, and b supplies the other.
// Where requests must change nothing, row takes a snapshot before them and another after.
// Whole-table counts and exact page contents need a vendors table that holds no rows of other
// tests.
class VendorsApi : public CatalogueApiTest {
protected:
    // An empty "as" means the fixture's own token, so case tables can leave the caller blank and
    // name a token just for the other organization.
    Reply create(const json& body, const std::string& as = "") {
        return post("/api/v1/vendors", body.dump(), as.empty() ? token : as);
    }
    // Uses EXPECT because a fatal gtest assertion returns without a value, which a function
    // returning a string cannot do. After a refused create the code therefore still goes on to
    // read the id from the reply.
    std::string create_id(const json& body, const std::string& as = "") {
        auto r = create(body, as);
        EXPECT_EQ(r.status, 200) << r.body;
        return json::parse(r.body)["data"]["id"];
    }
    std::string path(const std::string& id) { return "/api/v1/vendors/" + id; }
    // Joins the columns into one text, so two calls can be compared to prove that nothing was
    // written. updated_at is part of it, so a write that sets equal values but moves the time
    // still shows. address, tax_number, payment_terms and notes are not covered. concat_ws skips
    // NULL but keeps empty strings, so a change from NULL to "" adds a separator and is noticed.
    std::string row(const std::string& id) {
        return scalar("SELECT concat_ws('|', organization_id, name, email, phone_number, contact_person, is_active, "
                      "updated_at) FROM vendors WHERE id = $1",
                      db::Params().add(id));
    }
    static std::string cause(const Reply& r) { return json::parse(r.body)["errors"][0]["cause"]; }
    // Without a key the data itself is the array, as in the active list; with one the array sits
    // under data[key], as in the paged list. The order of the reply is kept, so callers can check
    // sorting as well as membership.
    static std::vector<std::string> names(const Reply& r, const char* key = nullptr) {
        auto j = json::parse(r.body)["data"];
        const auto& list = key ? j[key] : j;
        std::vector<std::string> out;
        for (const auto& v : list) out.push_back(v["name"]);
        return out;
    }
};

TEST_F(VendorsApi, CreateAnswersTheStoredVendor) {
    // The body names b's organization on purpose: the expected reply carries org, so the owner
    // comes from the caller's token and not from the request.
    auto r = create({{"name", "Acme"}, {"email", "sales@acme.test"}, {"phone_number", "+6281234"},
                     {"address", "Jl. Satu"}, {"contact_person", "Budi"}, {"tax_number", "01.234"},
                     {"payment_terms", "Net 30"}, {"notes", ""}, {"organization_id", id_text(b.organization_id)}});
    ASSERT_EQ(r.status, 200) << r.body;
    const std::string id = json::parse(r.body)["data"]["id"];
    // Compares the whole text, so field order and extra fields count too. The id is taken from the
    // reply because the server makes it, and the times are masked because they differ on each run.
    EXPECT_EQ(mask_times(r.body),
              success_envelope(R"({"id":")" + id + R"(","organization_id":")" + org +
                               R"(","name":"Acme","email":"sales@acme.test","phone_number":"+6281234",)"
                               R"("address":"Jl. Satu","contact_person":"Budi","tax_number":"01.234",)"
                               R"("payment_terms":"Net 30","notes":"","is_active":true,)"
                               R"("created_at":"<time>","updated_at":"<time>"})"));
    // Absent texts stay NULL; a false flag gives an inactive vendor.
    auto r2 = create({{"name", "Quiet"}, {"is_active", false}});
    ASSERT_EQ(r2.status, 200);
    auto d = json::parse(r2.body)["data"];
    EXPECT_TRUE(d["email"].is_null());
    EXPECT_FALSE(d["is_active"].get<bool>());
    // Asks the column itself, since an e-mail stored as an empty string must not pass for an
    // absent one.
    EXPECT_EQ(scalar("SELECT count(*) FROM vendors WHERE email IS NULL AND name = 'Quiet'"), "1");
}

TEST_F(VendorsApi, CreateChecks) {
    struct Case {
        json body;
        std::string code, cause;
    };
    // Each length case is one over its limit: 256 for name and contact_person, 51 for tax_number,
    // 101 for payment_terms. The name limit is measured in bytes, which is why 128 two-byte
    // characters are refused although the message speaks of characters. A wrong JSON type is
    // answered with the decoder's own text.
    const std::vector<Case> cases = {
        {json::object(), "303", "name is required"},
        {{{"name", "   "}}, "303", "name is required"},
        {{{"name", std::string(256, 'n')}}, "310", "name must be between 1 and 255 characters"},
        // 128 two-byte characters are 256 bytes.
        {{{"name", [] { std::string s; for (int i = 0; i < 128; ++i) s += "\xc3\xa9"; return s; }()}},
         "310", "name must be between 1 and 255 characters"},
        {{{"name", "A"}, {"email", " a@b.co"}}, "310", "email format is invalid"},
        {{{"name", "A"}, {"email", "nope"}}, "310", "email format is invalid"},
        {{{"name", "A"}, {"phone_number", "0812"}}, "310", "phone_number format is invalid"},
        {{{"name", "A"}, {"contact_person", std::string(256, 'c')}}, "310",
         "contact_person must be at most 255 characters"},
        {{{"name", "A"}, {"tax_number", std::string(51, 't')}}, "310", "tax_number must be at most 50 characters"},
        {{{"name", "A"}, {"payment_terms", std::string(101, 'p')}}, "310",
         "payment_terms must be at most 100 characters"},
        {{{"name", 5}}, "303", "json: cannot unmarshal number into Go struct field CreateVendorRequest.name of type string"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.body.dump());
        auto r = create(tc.body);
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.body, error_envelope(tc.code, "request", tc.cause));
    }
    // An empty body is not the same as an empty object: it fails while being decoded, before the
    // check for a missing name.
    EXPECT_EQ(post("/api/v1/vendors", "", token).body, error_envelope("303", "request", "EOF"));
    // Must stand before the accepted creates below, since it proves that none of the refused
    // requests left a row.
    EXPECT_EQ(count("vendors"), 0);
    // The limits themselves pass; blank e-mail and phone are stored as sent.
    std::string hundred;
    // 100 two-byte characters make 200 bytes, which is within 255.
    for (int i = 0; i < 100; ++i) hundred += "\xc3\xa9";
    // The elements are spelled as json because a range-for cannot deduce an element type from
    // nested braces alone.
    for (const json& ok : {json{{"name", std::string(255, 'n')}}, json{{"name", hundred}},
                           json{{"name", "B"}, {"email", "   "}, {"phone_number", " "}}}) {
        EXPECT_EQ(create(ok).status, 200) << ok.dump();
    }
    // The three spaces come back unchanged, neither trimmed nor turned into NULL.
    EXPECT_EQ(scalar("SELECT email FROM vendors WHERE name = 'B'"), "   ");
}

TEST_F(VendorsApi, NamesAndEmailsAreUniquePerOrganization) {
    // Sets up one name and e-mail to collide with, then two vendors without an e-mail and two with
    // an empty one. These pairs must be accepted, so neither NULL nor "" counts as a duplicate
    // address.
    create_id({{"name", "Acme"}, {"email", "a@acme.test"}});
    create_id({{"name", "NoMail1"}});
    create_id({{"name", "NoMail2"}});
    create_id({{"name", "Empty1"}, {"email", ""}});
    create_id({{"name", "Empty2"}, {"email", ""}});
    struct Case {
        json body;
        std::string as;
        int status;
        std::string cause;
    };
    // The name check is exact: "acme" and "Acme " differ from "Acme" by case or a trailing space
    // and pass. The last case repeats both name and e-mail under b's token and passes, because
    // uniqueness stops at the organization.
    const std::vector<Case> cases = {
        {{{"name", "Acme"}}, "", 500, "vendor with name Acme already exists in this organization"},
        {{{"name", "Other"}, {"email", "a@acme.test"}}, "", 500,
         "vendor with email a@acme.test already exists in this organization"},
        {{{"name", "acme"}}, "", 200, ""},
        {{{"name", "Acme "}}, "", 200, ""},
        {{{"name", "Acme"}, {"email", "a@acme.test"}}, b.admin.token, 200, ""},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.body.dump());
        auto r = create(tc.body, tc.as);
        EXPECT_EQ(r.status, tc.status) << r.body;
        if (tc.status == 500) {
            EXPECT_EQ(r.body, error_envelope("900", "vendor_service", tc.cause));
        }
    }
    // Five vendors from the setup plus "acme" and "Acme " make 7. The two refused creates add
    // nothing, and b's vendor belongs to another organization.
    EXPECT_EQ(scalar("SELECT count(*) FROM vendors WHERE organization_id = $1", db::Params().add(org)), "7");
}

TEST_F(VendorsApi, UpdateReplacesGivenFieldsOnly) {
    auto id = create_id({{"name", "Acme"}, {"email", "a@acme.test"}, {"notes", "n"}});
    // Beta exists so that the cases below have a foreign name and address to collide with.
    create_id({{"name", "Beta"}, {"email", "b@beta.test"}});
    // Its own name and address pass; absent fields keep their values.
    auto r = put(path(id), json{{"name", "Acme"}, {"email", "a@acme.test"}, {"is_active", false}}.dump(), token);
    ASSERT_EQ(r.status, 200) << r.body;
    auto d = json::parse(r.body)["data"];
    EXPECT_EQ(d["notes"], "n");
    EXPECT_FALSE(d["is_active"].get<bool>());
    // An empty phone number is a given value, not an absent one, so it is stored while the name
    // stays.
    r = put(path(id), json{{"phone_number", ""}}.dump(), token);
    EXPECT_EQ(json::parse(r.body)["data"]["name"], "Acme");
    EXPECT_EQ(json::parse(r.body)["data"]["phone_number"], "");

    // Taken after the two successful updates, so that the comparison at the end covers the refused
    // ones alone.
    const auto before = row(id);
    struct Case {
        std::string body;
        int status;
        std::string code, entity, cause;
    };
    // Clashes come from the service as 500, while bad input is refused as 400. Unlike create, an
    // update answers both a wrong type and an empty body with the same fixed text.
    const std::vector<Case> cases = {
        {R"({"name":"Beta"})", 500, "900", "vendor_service", "vendor with name Beta already exists in this organization"},
        {R"({"email":"b@beta.test"})", 500, "900", "vendor_service",
         "vendor with email b@beta.test already exists in this organization"},
        {R"({"name":"  "})", 400, "310", "request", "name cannot be empty"},
        {R"({"email":"x"})", 400, "310", "request", "email format is invalid"},
        {R"({"name":1})", 400, "303", "request", "Invalid request body"},
        {"", 400, "303", "request", "Invalid request body"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.body);
        auto res = put(path(id), tc.body, token);
        EXPECT_EQ(res.status, tc.status);
        EXPECT_EQ(res.body, error_envelope(tc.code, tc.entity, tc.cause));
    }
    EXPECT_EQ(row(id), before);
}

TEST_F(VendorsApi, ListsPagesSearchesAndFilters) {
    for (int i = 0; i < 23; ++i) {
        // The ages fix the order, newest first: V22 is 78 seconds old and V0 is 100. The three
        // vendors below are older still, so they close the list.
        seed(seed::Vendor{.organization_id = a.organization_id, .name = "V" + std::to_string(i), .age_s = 100 - i});
    }
    // These three carry "acme" in different columns and letter cases, so one search has to look at
    // name, e-mail and contact person. Acme B belongs to b and must stay out of each result.
    seed(seed::Vendor{.organization_id = a.organization_id, .name = "Acme Foods", .is_active = false, .age_s = 200});
    seed(seed::Vendor{.organization_id = a.organization_id, .name = "Mail", .email = "orders@ACME.test", .age_s = 201});
    seed(seed::Vendor{.organization_id = a.organization_id, .name = "Person", .contact_person = "Mr acme", .age_s = 202});
    seed(seed::Vendor{.organization_id = b.organization_id, .name = "Acme B"});

    struct Case {
        std::string query;
        std::vector<std::string> names;   // empty: only the counts are checked
        std::int64_t total_count, page, limit, total_pages;
    };
    // The organization has 26 vendors, so a limit of 10 gives 3 pages. total_count is the number
    // of rows on the page: page 3 has 6 and page 4 has 0. Text that is no number falls back to
    // page 1 and limit 10, and is_active=yes filters nothing. Search treats % and _ as wildcards:
    // %25 decodes to % and finds all 26, and V2_ needs one more character, so V2 itself is not
    // found.
    const std::vector<Case> cases = {
        {"?limit=10", {"V22", "V21", "V20", "V19", "V18", "V17", "V16", "V15", "V14", "V13"}, 10, 1, 10, 3},
        {"?limit=10&page=3", {"V2", "V1", "V0", "Acme Foods", "Mail", "Person"}, 6, 3, 10, 3},
        {"?limit=10&page=4", {}, 0, 4, 10, 3},
        {"?page=abc&limit=xyz", {}, 10, 1, 10, 3},
        {"?search=ACME", {"Acme Foods", "Mail", "Person"}, 3, 1, 10, 1},
        {"?search=ACME&is_active=false", {"Acme Foods"}, 1, 1, 10, 1},
        {"?search=%25&limit=100", {}, 26, 1, 100, 1},
        {"?search=V2_", {"V22", "V21", "V20"}, 3, 1, 10, 1},
        {"?is_active=yes&limit=100", {}, 26, 1, 100, 1},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.query);
        auto r = get("/api/v1/vendors" + tc.query, token);
        ASSERT_EQ(r.status, 200) << r.body;
        auto d = json::parse(r.body)["data"];
        EXPECT_EQ(d["total_count"], tc.total_count);
        EXPECT_EQ(d["page"], tc.page);
        EXPECT_EQ(d["limit"], tc.limit);
        EXPECT_EQ(d["total_pages"], tc.total_pages);
        if (!tc.names.empty()) {
            EXPECT_EQ(names(r, "vendors"), tc.names);
        }
    }
    // Numbers out of range are refused, whereas text that is no number was replaced by the default
    // above.
    EXPECT_EQ(get("/api/v1/vendors?page=0", token).body, error_envelope("310", "request", "page must be at least 1"));
    EXPECT_EQ(get("/api/v1/vendors?limit=101", token).body,
              error_envelope("310", "request", "limit must be between 1 and 100"));
    // The active list leaves the inactive vendor and the other organization out.
    auto active = names(get("/api/v1/vendors/active", token));
    // 26 less the inactive one. The count is above the default limit of 10, so this list is not
    // paged.
    EXPECT_EQ(active.size(), 25u);
    EXPECT_EQ(std::count(active.begin(), active.end(), "Acme Foods"), 0);
    // An organization without vendors.
    auto other = make_tenant("Empty");
    EXPECT_EQ(get("/api/v1/vendors", other.admin.token).body,
              success_envelope(R"({"vendors":[],"total_count":0,"page":1,"limit":10,"total_pages":0})"));
    EXPECT_EQ(get("/api/v1/vendors/active", other.admin.token).body, success_envelope("[]"));
}

TEST_F(VendorsApi, AnotherOrganizationsVendorAnswersAsMissing) {
    // Seeded directly into b's organization, while the requests below use the other organization's
    // token.
    auto foreign = id_text(seed(seed::Vendor{.organization_id = b.organization_id, .name = "Theirs"}));
    const auto before = row(foreign);
    // One text for get, put and del, so the reply does not reveal that the id exists elsewhere.
    const std::string missing = error_envelope("900", "vendor_service", "vendor not found: record not found");
    EXPECT_EQ(get(path(foreign), token).body, missing);
    EXPECT_EQ(put(path(foreign), R"({"name":"Mine"})", token).body, missing);
    EXPECT_EQ(del(path(foreign), token).body, missing);
    EXPECT_EQ(row(foreign), before);
    // An id that cannot be parsed is a request error, distinct from a well-formed id that finds
    // nothing.
    EXPECT_EQ(get(path("abc"), token).body, error_envelope("310", "request", "Invalid vendor ID"));
    // "active" is its own route, never an id.
    EXPECT_EQ(get("/api/v1/vendors/active", b.admin.token).status, 200);
}

TEST_F(VendorsApi, DeleteRemovesTheVendor) {
    auto id = create_id({{"name", "Gone"}});
    EXPECT_EQ(get(path(id), token).status, 200);
    EXPECT_EQ(del(path(id), token).body, success_envelope(R"({"message":"Vendor deleted successfully"})"));
    // The row itself is gone from the table, not just hidden from reads.
    EXPECT_EQ(count("vendors"), 0);
    // Deleting twice is an error, not a silent success: the second call finds no row.
    auto again = del(path(id), token);
    EXPECT_EQ(again.status, 500);
    EXPECT_EQ(cause(again), "vendor not found: record not found");
}

}  // namespace
}  // namespace pos::apitest
