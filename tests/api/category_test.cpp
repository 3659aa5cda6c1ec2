// The category routes over real HTTP and PostgreSQL: create with its checks in
// order, read, list with search and paging, update, delete (refused while
// products name the category), and tenancy.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/api/catalogue_fixture.hpp"

namespace pos::apitest {
namespace {

using nlohmann::json;
using ojson = nlohmann::ordered_json;

// Exercises the category routes end to end: a test seeds rows straight into the database, sends a
// request with the caller's token, and compares the reply text and often the stored row as well.
// The expected reply of a success is rebuilt from the row by category_json, so it has to be read
// after the request has run. Failures come in two kinds: request_error for input refused on its
// own merits, and service_error for what only shows once stored categories or products are
// consulted. Rows of a second organization are seeded beside the caller's to show that names,
// lists and lookups stay apart.
class CategoriesApi : public CatalogueApiTest {
protected:
    // Goes past the create route, so tests of reading, listing, updating and deleting do not
    // depend on it. The metadata is the same text that the create route is expected to store,
    // which lets later checks compare both kinds of row alike.
    std::string insert_category(const util::Uuid& organization_id, const std::string& name,
                                const std::optional<std::string>& description = std::nullopt, int age_s = 0) {
        return id_text(seed(seed::Category{.organization_id = organization_id,
                                           .name = name,
                                           .description = description,
                                           .metadata = R"({"sort_order": 0})",
                                           .age_s = age_s}));
    }
    // generate_series yields one product per number, so n = 3 gives Product 1 to Product 3, and n
    // = 0 inserts nothing. The products belong to the caller's organization, so the category
    // should too.
    void insert_products(const std::string& category, int n) {
        sql("INSERT INTO products (organization_id, category_id, name, price, created_at, updated_at) "
            "SELECT $1, $2, 'Product ' || g, 10, now(), now() FROM generate_series(1, $3) AS g",
            db::Params().add(a.organization_id).add(category).add(n));
    }
    // The reply form of a stored category: business type and metadata as every reply shows them.
    std::string category_json(const std::string& id) {
        // The id must name a stored row, because row[0] is read without checking that the query
        // found one.
        auto row = sql("SELECT organization_id, name, description FROM categories WHERE id = $1", db::Params().add(id));
        // The ordered type keeps keys in the order they are added. The default json type sorts
        // them by name, and the result would no longer equal the reply, which is compared as plain
        // text.
        ojson j;
        j["id"] = id;
        j["organization_id"] = row[0][0].c_str();
        j["name"] = row[0][1].c_str();
        // A NULL description appears as JSON null, while a stored empty string stays "".
        j["description"] = row[0][2].is_null() ? ojson(nullptr) : ojson(row[0][2].c_str());
        // These two are constants rather than columns: the row holds {"sort_order": 0} as
        // metadata, yet the reply shows an empty object.
        j["business_type"] = "restaurant";
        j["metadata"] = ojson::object();
        // Matches the placeholder left by MaskVolatile, so a reply has to be masked before it is
        // compared with this text.
        j["created_at"] = "<time>";
        j["updated_at"] = "<time>";
        return j.dump();
    }
    std::string category_row(const std::string& id) {
        // updated_at comes last so that a test can compare just the front part, or the whole
        // string to notice a write that changed nothing but the time. concat_ws leaves out NULL
        // values together with their separator, so a NULL description gives "name|restaurant" and
        // an empty one gives "name||restaurant".
        return scalar("SELECT concat_ws('|', organization_id, name, description, business_type, metadata::text, "
                      "updated_at) FROM categories WHERE id = $1",
                      db::Params().add(id));
    }
    static std::string path(const std::string& id) { return "/api/v1/categories/" + id; }
    // Code 303 goes with a body that cannot be decoded or lacks a needed field, 310 with a value
    // that is present but not acceptable. The tests that check the status expect 400 with either.
    static std::string request_error(const std::string& code, const std::string& cause) {
        return error_envelope(code, "request", cause);
    }
    // The tests expect status 500 with this envelope, even for a category that does not exist.
    static std::string service_error(const std::string& cause) {
        return error_envelope("900", "category_service", cause);
    }
};

// ---- create ----

TEST_F(CategoriesApi, CreateStoresTheCategory) {
    struct Case {
        std::string body, name;
        std::optional<std::string> description;
    };
    // A business type of blanks passes as if it were not given, and a name of 255 bytes is the
    // longest accepted; the next test has 256 refused.
    const std::vector<Case> cases = {
        // The body's business type and metadata are not taken.
        {R"({"name":"Drinks","description":"Cold and hot","business_type":"cafe","metadata":{"a":1}})", "Drinks",
         "Cold and hot"},
        {R"({"name":"Snacks","business_type":"   "})", "Snacks", std::nullopt},
        {R"({"name":")" + std::string(255, 'n') + R"("})", std::string(255, 'n'), std::nullopt},
    };
    for (const auto& tc : cases) {
        // The cut keeps the long generated names out of the failure output.
        SCOPED_TRACE(tc.body.substr(0, 40));
        auto r = post("/api/v1/categories", tc.body, token);
        // Stops here on failure, because the next line needs data.id, which an error reply does
        // not carry.
        ASSERT_EQ(r.status, 200) << r.body;
        const std::string id = json::parse(r.body)["data"]["id"];
        // Shows that reply and row agree with each other. Whether they also agree with the request
        // is left to the column checks below.
        EXPECT_EQ(MaskVolatile(r.body), success_envelope(category_json(id)));
        auto row = sql("SELECT organization_id, name, description, business_type, metadata::text FROM categories "
                       "WHERE id = $1",
                       db::Params().add(id));
        EXPECT_EQ(std::string(row[0][0].c_str()), org);
        EXPECT_EQ(std::string(row[0][1].c_str()), tc.name);
        EXPECT_EQ(row[0][2].is_null(), !tc.description.has_value());
        EXPECT_EQ(std::string(row[0][3].c_str()), "restaurant");
        EXPECT_EQ(std::string(row[0][4].c_str()), R"({"sort_order": 0})");
    }
}

TEST_F(CategoriesApi, CreateChecksInOrder) {
    // The row that the last case collides with, and the single one that may exist after the loop.
    insert_category(a.organization_id, "Drinks");
    const std::string long_name(256, 'x');
    std::string e_acute;
    // With two bytes per character this name is well under 255 characters but over 255 bytes, so
    // its refusal shows that the limit counts bytes.
    for (int i = 0; i < 128; ++i) e_acute += "\xc3\xa9";   // 128 characters, 256 bytes
    struct Case {
        std::string body;
        int status;
        std::string expected;
    };
    // The cases follow the path of a request: decoding, then name, description and business type,
    // and last the uniqueness check, which needs the database and so answers as a service error.
    // Unlike a blank business type, " cafe" is not trimmed into a valid one.
    const std::vector<Case> cases = {
        {"", 400, request_error("303", "EOF")},
        {R"({"name":1})", 400,
         request_error("303", "json: cannot unmarshal number into Go struct field CreateCategoryRequest.name of type string")},
        {R"({})", 400, request_error("303", "name is required")},
        {R"({"name":" \t "})", 400, request_error("303", "name is required")},
        {R"({"name":")" + long_name + R"("})", 400,
         request_error("310", "name must be between 1 and 255 characters")},
        {R"({"name":")" + e_acute + R"("})", 400, request_error("310", "name must be between 1 and 255 characters")},
        {R"({"name":"Food","description":")" + std::string(1001, 'd') + R"("})", 400,
         request_error("310", "description cannot exceed 1000 characters")},
        {R"({"name":"Food","business_type":"Cafe"})", 400, request_error("310", "invalid business_type")},
        {R"({"name":"Food","business_type":" cafe"})", 400, request_error("310", "invalid business_type")},
        {R"({"name":"Drinks"})", 500,
         service_error("category with name 'Drinks' already exists for this organization")},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.body.substr(0, 40));
        auto r = post("/api/v1/categories", tc.body, token);
        EXPECT_EQ(r.status, tc.status);
        EXPECT_EQ(r.body, tc.expected);
    }
    // Still the seeded row alone: none of the refused bodies left anything behind.
    EXPECT_EQ(count("categories"), 1);
    // The same name in another organization is accepted.
    EXPECT_EQ(post("/api/v1/categories", R"({"name":"Drinks"})", b.admin.token).status, 200);
}

// ---- read ----

TEST_F(CategoriesApi, ReadOneCategory) {
    auto id = insert_category(a.organization_id, "Drinks", "Cold");
    auto foreign = insert_category(b.organization_id, "Drinks");
    auto r = get(path(id), token);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(MaskVolatile(r.body), success_envelope(category_json(id)));
    struct Case {
        std::string id;
        int status;
        std::string expected;
    };
    // A malformed id is refused with 400 before any lookup. An unknown id and another
    // organization's id get the same answer, so the reply does not reveal that the foreign row
    // exists.
    const std::vector<Case> cases = {
        {"abc", 400, request_error("310", "Invalid category ID")},
        {id_text(util::new_uuid()), 500, service_error("category not found: record not found")},
        {foreign, 500, service_error("category not found: record not found")},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.id);
        auto f = get(path(tc.id), token);
        EXPECT_EQ(f.status, tc.status);
        EXPECT_EQ(f.body, tc.expected);
    }
}

// ---- list ----

TEST_F(CategoriesApi, ListSearchesAndPages) {
    auto drinks = insert_category(a.organization_id, "Drinks", "Cold and hot", 3);
    auto food = insert_category(a.organization_id, "Food", "Hot_meals", 2);
    auto sweets = insert_category(a.organization_id, "Sweets 50%", std::nullopt, 1);
    // Has a name that some searches match, so a list that ignored the organization would count 4
    // instead of 3.
    insert_category(b.organization_id, "Drinks");
    struct Case {
        std::string query;
        std::vector<std::string> ids;
        int total, page, limit, pages;
    };
    // total counts the matches before paging and pages is total / limit rounded up: 3 rows at
    // limit 2 make 2 pages, the second holding one row, and 0 rows make 0 pages. "%25" reaches the
    // server as "%", so "d%k" finds Drinks.
    const std::vector<Case> cases = {
        {"", {drinks, food, sweets}, 3, 1, 10, 1},
        {"?search=HOT", {drinks, food}, 2, 1, 10, 1},            // name or description, any letter case
        {"?search=sweet", {sweets}, 1, 1, 10, 1},
        {"?search=t_m", {food}, 1, 1, 10, 1},                    // "_" is a wildcard
        {"?search=d%25k", {drinks}, 1, 1, 10, 1},                // so is "%"
        {"?business_type=restaurant", {drinks, food, sweets}, 3, 1, 10, 1},
        {"?business_type=cafe", {}, 0, 1, 10, 0},
        {"?page=2&limit=2", {sweets}, 3, 2, 2, 2},
        {"?page=x&limit=y", {drinks, food, sweets}, 3, 1, 10, 1},   // not whole numbers: the defaults
        {"?search=zzz", {}, 0, 1, 10, 0},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.query);
        auto r = get("/api/v1/categories" + tc.query, token);
        ASSERT_EQ(r.status, 200) << r.body;
        std::string items;
        // The items are joined in the order of tc.ids, so the sequence of the reply is checked as
        // well as its content.
        for (const auto& id : tc.ids) items += (items.empty() ? "" : ",") + category_json(id);
        EXPECT_EQ(MaskVolatile(r.body),
                  success_envelope(R"({"categories":[)" + items + R"(],"total_count":)" + std::to_string(tc.total) +
                              R"(,"page":)" + std::to_string(tc.page) + R"(,"limit":)" + std::to_string(tc.limit) +
                              R"(,"total_pages":)" + std::to_string(tc.pages) + "}"));
    }
}

TEST_F(CategoriesApi, ListRefusesBadPaging) {
    struct Case {
        std::string query, cause;
    };
    // Whole numbers outside the range are refused, whereas text such as "x" falls back to the
    // default in the test above. The business type must match in letter case.
    const std::vector<Case> cases = {
        {"?page=0", "page must be at least 1"},
        {"?page=-2", "page must be at least 1"},
        {"?limit=0", "limit must be between 1 and 100"},
        {"?limit=101", "limit must be between 1 and 100"},
        {"?business_type=shop", "invalid business_type"},
        {"?business_type=Cafe", "invalid business_type"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.query);
        auto r = get("/api/v1/categories" + tc.query, token);
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.body, request_error("310", tc.cause));
    }
}

// ---- update ----

TEST_F(CategoriesApi, UpdateChangesTheGivenFields) {
    // One row passes through the cases in turn, each starting from what the previous one left: the
    // second still expects the name Beverages set by the first. Reordering them changes the
    // expected rows.
    auto id = insert_category(a.organization_id, "Drinks", "Cold");
    struct Case {
        std::string body;
        std::string row;   // organization|name|description|business_type|metadata
    };
    // A valid business type and new metadata are accepted with 200, but the stored values stay as
    // they were.
    const std::vector<Case> cases = {
        {R"({"name":"Beverages"})", org + "|Beverages|Cold|restaurant|{\"sort_order\": 0}"},
        {R"({"description":"Hot","business_type":"bar"})", org + "|Beverages|Hot|restaurant|{\"sort_order\": 0}"},
        // Its own name needs no uniqueness check; metadata alone counts as a change.
        {R"({"name":"Beverages","metadata":{"x":1}})", org + "|Beverages|Hot|restaurant|{\"sort_order\": 0}"},
        {R"({"description":"","business_type":"  "})", org + "|Beverages||restaurant|{\"sort_order\": 0}"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.body);
        auto r = put(path(id), tc.body, token);
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(MaskVolatile(r.body), success_envelope(category_json(id)));
        // Compares only as many characters as the case lists, which leaves out the changing
        // updated_at. The "||" of the last case shows that an empty description is stored as ""
        // and not as NULL.
        EXPECT_EQ(category_row(id).substr(0, tc.row.size()), tc.row);
    }
}

TEST_F(CategoriesApi, UpdateChecksInOrderAndChangesNothing) {
    auto id = insert_category(a.organization_id, "Drinks");
    insert_category(a.organization_id, "Food");
    auto foreign = insert_category(b.organization_id, "Theirs");
    struct Case {
        std::string id, body;
        int status;
        std::string expected;
    };
    // The first two cases send the same broken body: with a bad id the id is reported, so the path
    // is checked before the body. A null field counts as not given. Decoding errors share one
    // fixed message here, where create passes on the decoder's own.
    const std::vector<Case> cases = {
        {"abc", "{", 400, request_error("310", "Invalid category ID")},
        {id, "{", 400, request_error("303", "Invalid request body")},
        {id, R"({"name":false})", 400, request_error("303", "Invalid request body")},
        {id, R"({})", 400, request_error("303", "at least one field must be provided for update")},
        {id, R"({"name":null,"metadata":null})", 400, request_error("303", "at least one field must be provided for update")},
        {id, R"({"name":"  "})", 400, request_error("310", "name cannot be empty")},
        {id, R"({"name":")" + std::string(256, 'n') + R"("})", 400,
         request_error("310", "name must be between 1 and 255 characters")},
        {id, R"({"description":")" + std::string(1001, 'd') + R"("})", 400,
         request_error("310", "description cannot exceed 1000 characters")},
        {id, R"({"business_type":"BAR"})", 400, request_error("310", "invalid business_type")},
        {id, R"({"name":"Food"})", 500, service_error("category with name 'Food' already exists for this organization")},
        {id_text(util::new_uuid()), R"({"name":"x"})", 500, service_error("category not found: record not found")},
        {foreign, R"({"name":"x"})", 500, service_error("category not found: record not found")},
    };
    // Both strings include updated_at, so even a refused update that merely touched the time would
    // be noticed after the loop.
    const auto before = category_row(id);
    const auto before_foreign = category_row(foreign);
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.id + " " + tc.body.substr(0, 40));
        auto r = put(path(tc.id), tc.body, token);
        EXPECT_EQ(r.status, tc.status);
        EXPECT_EQ(r.body, tc.expected);
    }
    EXPECT_EQ(category_row(id), before);
    EXPECT_EQ(category_row(foreign), before_foreign);
}

// ---- delete ----

TEST_F(CategoriesApi, DeleteIsRefusedWhileProductsNameTheCategory) {
    auto id = insert_category(a.organization_id, "Drinks");
    insert_products(id, 3);
    auto r = del(path(id), token);
    EXPECT_EQ(r.status, 500);
    // The 3 is the number of products inserted above.
    EXPECT_EQ(r.body, service_error("cannot delete category: it has 3 products associated with it"));
    EXPECT_EQ(count("categories"), 1);

    // With the products gone the same request succeeds, so they were what blocked it.
    sql("DELETE FROM products");
    r = del(path(id), token);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, success_envelope(R"({"message":"Category deleted successfully"})"));
    EXPECT_EQ(count("categories"), 0);
    // A repeated delete is an error, not a silent success.
    auto again = del(path(id), token);
    EXPECT_EQ(again.status, 500);
    EXPECT_EQ(again.body, service_error("category not found: record not found"));
    EXPECT_EQ(del(path("abc"), token).body, request_error("310", "Invalid category ID"));
}

// ---- tenancy ----

TEST_F(CategoriesApi, AnotherOrganizationsCategoryAnswersAsAMissingOne) {
    auto foreign = insert_category(b.organization_id, "Drinks", "Theirs");
    const auto missing = id_text(util::new_uuid());
    const auto before = category_row(foreign);
    // PUT needs a valid body, since an empty one would be refused before the category is looked up
    // and the two answers would match for the wrong reason.
    for (const std::string method : {"GET", "PUT", "DELETE"}) {
        expect_answers_as_missing(method, path(foreign), path(missing), method == "PUT" ? R"({"name":"Taken"})" : "",
                                  token);
    }
    // Neither the PUT nor the DELETE reached the foreign row.
    EXPECT_EQ(category_row(foreign), before);
    EXPECT_EQ(json::parse(get("/api/v1/categories", token).body)["data"]["total_count"], 0);
}

}  // namespace
}  // namespace pos::apitest
