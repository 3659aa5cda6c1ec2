// The unit converter routes over real HTTP and PostgreSQL: create with its
// checks in order, read, list with search and paging, update, delete, an
// ingredient's converters and units, quantity conversion, and tenancy.

#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/api/catalogue_fixture.hpp"

namespace pos::apitest {
namespace {

using nlohmann::json;
using ojson = nlohmann::ordered_json;

// The entity expected in the error envelope of the 500 answers, where a lookup or the service
// fails. Refusals of the input itself carry "request" instead.
constexpr const char* kService = "ingredient_unit_converter_service";

// Sets up two organizations with their own units and ingredients. Requests go out as organization
// a unless a test uses another token, while rows of organization b serve as foreign data. Expected
// replies are built from the database row by converter_value and converter_json, so a test
// compares the answer with what was really stored.
class UnitConvertersApi : public CatalogueApiTest {
protected:
    // The base SetUp comes first because the inserts use the inherited organizations a and b.
    // Units come before ingredients, since insert_ingredient takes the id of the base unit.
    void SetUp() override {
        CatalogueApiTest::SetUp();
        kg = insert_unit(a.organization_id, "Kilogram", "kg");
        g = insert_unit(a.organization_id, "Gram", "g");
        mg = insert_unit(a.organization_id, "Milligram", "mg");
        cup = insert_unit(a.organization_id, "Cup");
        // The base units differ on purpose: flour is based on grams and sugar on kilograms. The
        // test of an ingredient's units relies on Gram being flour's base.
        flour = insert_ingredient(a.organization_id, "Flour", g);
        sugar = insert_ingredient(a.organization_id, "Sugar", kg);
        // Shares the short name "kg" with the first organization's Kilogram, so the two differ by
        // owner and id, not by that label.
        their_unit = insert_unit(b.organization_id, "Their kilo", "kg");
        their_ingredient = insert_ingredient(b.organization_id, "Their flour", their_unit);
    }

    // The reply form of a stored converter, timestamps masked.
    ojson converter_value(const std::string& id, bool with_ingredient = true) {
        // The joins are inner and row[0] is read without a check, so the id must belong to a
        // converter whose ingredient and both units still have rows. The factor is cast to float8
        // so that it can be read as a double.
        auto row = sql("SELECT c.organization_id, c.ingredient_id, c.from_unit_id, c.to_unit_id, "
                       "c.conversion_factor::float8, c.is_active, c.created_by, c.updated_by, i.name, fu.name, tu.name "
                       "FROM ingredient_unit_converters c JOIN ingredients i ON i.id = c.ingredient_id "
                       "JOIN units fu ON fu.id = c.from_unit_id JOIN units tu ON tu.id = c.to_unit_id WHERE c.id = $1",
                       db::Params().add(id));
        // An ordered_json keeps keys in the order they are assigned. The replies are compared as
        // text, so the assignments below must follow the key order of the server's reply.
        ojson j;
        j["id"] = id;
        j["organization_id"] = row[0][0].c_str();
        j["ingredient_id"] = row[0][1].c_str();
        j["from_unit_id"] = row[0][2].c_str();
        j["to_unit_id"] = row[0][3].c_str();
        j["conversion_factor"] = number(row[0][4].as<double>());
        j["is_active"] = row[0][5].as<bool>();
        // Must be the same placeholder that MaskVolatile puts into the reply, otherwise the two
        // texts differ at every timestamp.
        j["created_at"] = "<time>";
        j["updated_at"] = "<time>";
        j["created_by"] = row[0][6].c_str();
        j["updated_by"] = row[0][7].c_str();
        // The list of one ingredient's converters leaves this object out of each item, though
        // ingredient_id stays. Its test passes false here.
        if (with_ingredient) j["ingredient"] = {{"id", row[0][1].c_str()}, {"name", row[0][8].c_str()}};
        j["from_unit"] = {{"id", row[0][2].c_str()}, {"name", row[0][9].c_str()}};
        j["to_unit"] = {{"id", row[0][3].c_str()}, {"name", row[0][10].c_str()}};
        return j;
    }
    std::string converter_json(const std::string& id, bool with_ingredient = true) {
        // Written as the server writes numbers (0.000001, not 1e-06).
        auto text = *util::to_json_text(converter_value(id, with_ingredient));
        return std::regex_replace(text, std::regex(R"(\\u003ctime\\u003e)"), "<time>");
    }
    // Gives the stored row as one string, with the factor at six decimals and the flag as t or f.
    // The changing updated_at stands last: tests of a successful write compare just the prefix
    // before it, while tests that expect no change compare the whole string. concat_ws skips NULL
    // columns, so a NULL would shift the later fields to the left.
    std::string converter_row(const std::string& id) {
        return scalar("SELECT concat_ws('|', organization_id, ingredient_id, from_unit_id, to_unit_id, "
                      "conversion_factor, is_active, updated_by, updated_at) FROM ingredient_unit_converters "
                      "WHERE id = $1",
                      db::Params().add(id));
    }
    static std::string body(const std::string& ingredient, const std::string& from, const std::string& to,
                            const std::string& factor, const std::string& extra = "") {
        // The factor is pasted in without quotes, so a case controls the exact number text, such
        // as 1e-9. The extra text goes right before the closing brace and must therefore start
        // with its own comma.
        return R"({"ingredient_id":")" + ingredient + R"(","from_unit_id":")" + from + R"(","to_unit_id":")" + to +
               R"(","conversion_factor":)" + factor + extra + "}";
    }
    static std::string path(const std::string& id) { return "/api/v1/unit-converters/" + id; }

    // Ids as text. The first six belong to organization a, the two with "their" to organization b.
    std::string kg, g, mg, cup, flour, sugar, their_unit, their_ingredient;
};

// ---- create ----

TEST_F(UnitConvertersApi, CreateAnswersTheConverterReadBack) {
    auto r = post("/api/v1/unit-converters", body(flour, kg, g, "1000"), token);
    ASSERT_EQ(r.status, 200) << r.body;
    const std::string id = json::parse(r.body)["data"]["id"];
    EXPECT_EQ(MaskVolatile(r.body), success_envelope(converter_json(id)));
    // Ends with updated_by, which a create fills with the same user as created_by. The comparison
    // below cuts the stored row to this length and so drops updated_at.
    const std::string row = org + "|" + flour + "|" + kg + "|" + g + "|1000.000000|t|" + id_text(a.admin.id);
    EXPECT_EQ(converter_row(id).substr(0, row.size()), row);
    // created_by is not part of converter_row, so it is read on its own.
    EXPECT_EQ(scalar("SELECT created_by FROM ingredient_unit_converters WHERE id = $1", db::Params().add(id)),
              id_text(a.admin.id));
}

// Checks rounding on the way into the database, and that is_active becomes true when the body
// leaves it out.
TEST_F(UnitConvertersApi, CreateStoresTheFactorWithSixDecimalsAndTheGivenFlag) {
    struct Case {
        std::string to, factor, extra;
        std::string stored;
        bool active;
    };
    // Each case converts to a different unit. Two active converters from kg to the same unit would
    // make the second request fail as a duplicate. In numbers, 0.1234567 rounds up to 0.123457,
    // and 0.0000005 sits exactly on the half and becomes 0.000001.
    const std::vector<Case> cases = {
        {g, "0.1234567", "", "0.123457", true},
        {mg, "0.0000005", R"(,"is_active":false)", "0.000001", false},   // the smallest factor not stored as 0
        {cup, "2.5", R"(,"is_active":true)", "2.500000", true},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.factor);
        auto r = post("/api/v1/unit-converters", body(flour, kg, tc.to, tc.factor, tc.extra), token);
        ASSERT_EQ(r.status, 200) << r.body;
        const std::string id = json::parse(r.body)["data"]["id"];
        EXPECT_EQ(scalar("SELECT conversion_factor FROM ingredient_unit_converters WHERE id = $1", db::Params().add(id)),
                  tc.stored);
        EXPECT_EQ(MaskVolatile(r.body), success_envelope(converter_json(id)));
        // The reply must carry the rounded value. For the first case that is 0.123457, not the
        // 0.1234567 that was sent.
        EXPECT_EQ(json::parse(r.body)["data"]["conversion_factor"], std::stod(tc.stored));
        EXPECT_EQ(json::parse(r.body)["data"]["is_active"], tc.active);
    }
}

// Walks through the refusals in the order the route makes them: parsing, the required ids, the
// factor, equal units, then the lookups of ingredient, from unit and to unit, and last the
// duplicate. A body that breaks several rules shows which one is reported first.
TEST_F(UnitConvertersApi, CreateChecksInOrder) {
    // A unit removed through the API must count as missing when a converter names it. The delete
    // is asserted, because the "to unit not found" case depends on it.
    auto gone = insert_unit(a.organization_id, "Gone", "x");
    ASSERT_EQ(del("/api/v1/units/" + gone, token).status, 200);
    // The row that the last case collides with. That case sends 999 instead of 1000, which shows
    // that the factor plays no part in finding a duplicate.
    insert_converter(a.organization_id, flour, kg, g, "1000");
    // A nil UUID parses correctly but is treated like an absent id, so the answer is
    // "ingredient_id is required" and not a failed lookup.
    const auto zero = id_text(util::nil_uuid());
    struct Case {
        std::string body;
        int status;
        std::string code, entity, cause;
    };
    // The order shows in bodies with more than one fault: {} lacks everything and is answered with
    // ingredient_id, and a body without to_unit_id and conversion_factor is answered with
    // to_unit_id. A null id counts as absent.
    const std::vector<Case> cases = {
        {"", 400, "303", "request", "EOF"},
        {R"({"ingredient_id":"x"})", 400, "303", "request", "invalid UUID length: 1"},
        {R"({"conversion_factor":"1"})", 400, "303", "request",
         "json: cannot unmarshal string into Go struct field CreateIngredientUnitConverterRequest.conversion_factor of "
         "type float64"},
        {R"({})", 400, "303", "request", "ingredient_id is required"},
        {R"({"ingredient_id":")" + zero + R"("})", 400, "303", "request", "ingredient_id is required"},
        {R"({"ingredient_id":")" + flour + R"(","from_unit_id":null})", 400, "303", "request", "from_unit_id is required"},
        {R"({"ingredient_id":")" + flour + R"(","from_unit_id":")" + kg + R"("})", 400, "303", "request",
         "to_unit_id is required"},
        {R"({"ingredient_id":")" + flour + R"(","from_unit_id":")" + kg + R"(","to_unit_id":")" + g + R"("})", 400,
         "304", "request", "conversion_factor must be greater than 0"},
        {body(flour, kg, g, "-1"), 400, "304", "request", "conversion_factor must be greater than 0"},
        // Would be stored as 0 with six decimals.
        {body(flour, kg, g, "0.0000004"), 400, "304", "request", "conversion_factor must be greater than 0"},
        {body(flour, kg, g, "1e-9"), 400, "304", "request", "conversion_factor must be greater than 0"},
        {body(flour, kg, kg, "1"), 400, "304", "request", "from_unit_id and to_unit_id must be different"},
        {body(their_ingredient, kg, g, "1"), 500, "900", kService, "ingredient not found: record not found"},
        {body(id_text(util::new_uuid()), kg, g, "1"), 500, "900", kService, "ingredient not found: record not found"},
        {body(flour, their_unit, g, "1"), 500, "900", kService, "from unit not found: record not found"},
        {body(flour, kg, gone, "1"), 500, "900", kService, "to unit not found: record not found"},
        {body(flour, kg, g, "999"), 500, "900", kService,
         "converter already exists for this ingredient and unit combination"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.body);
        auto r = post("/api/v1/unit-converters", tc.body, token);
        EXPECT_EQ(r.status, tc.status);
        EXPECT_EQ(r.body, error_envelope(tc.code, tc.entity, tc.cause));
    }
    // The one row is the converter inserted at the start, so none of the refused requests stored
    // anything.
    EXPECT_EQ(count("ingredient_unit_converters"), 1);
}

TEST_F(UnitConvertersApi, OnlyAnActiveConverterOfTheSameDirectionBlocksCreation) {
    // Inactive, with the same ingredient and direction as the first request below, which must
    // still succeed.
    insert_converter(a.organization_id, flour, kg, g, "1000", false);
    auto r = post("/api/v1/unit-converters", body(flour, kg, g, "1000"), token);
    EXPECT_EQ(r.status, 200) << r.body;
    r = post("/api/v1/unit-converters", body(flour, g, kg, "0.001"), token);   // the opposite way
    EXPECT_EQ(r.status, 200) << r.body;
    r = post("/api/v1/unit-converters", body(sugar, kg, g, "1000"), token);    // another ingredient
    EXPECT_EQ(r.status, 200) << r.body;
    // The inactive row plus the three created ones.
    EXPECT_EQ(count("ingredient_unit_converters"), 4);
}

// ---- read ----

TEST_F(UnitConvertersApi, ReadOneConverter) {
    auto id = insert_converter(a.organization_id, flour, kg, g, "1000");
    // Written straight to the table, which is why it can have the same unit on both sides although
    // the create route refuses that. Only its owner matters here.
    auto foreign = insert_converter(b.organization_id, their_ingredient, their_unit, their_unit, "1");
    auto r = get(path(id), token);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(MaskVolatile(r.body), success_envelope(converter_json(id)));

    struct Case {
        std::string id;
        int status;
        std::string code, entity, cause;
    };
    // A malformed id is refused before any lookup, with 400. An unknown id and one of another
    // organization get the same 500 and the same cause, so a caller can't learn that the foreign
    // row exists.
    const std::vector<Case> cases = {
        {"abc", 400, "310", "request", "Invalid converter ID"},
        {id_text(util::new_uuid()), 500, "900", kService, "ingredient unit converter not found: record not found"},
        {foreign, 500, "900", kService, "ingredient unit converter not found: record not found"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.id);
        auto f = get(path(tc.id), token);
        EXPECT_EQ(f.status, tc.status);
        EXPECT_EQ(f.body, error_envelope(tc.code, tc.entity, tc.cause));
    }
}

// ---- list ----

TEST_F(UnitConvertersApi, ListSearchesFiltersAndPages) {
    // The last argument sets the age of the row: a larger number is older. The list answers newest
    // first, so the unfiltered order is c1, c2, c3.
    auto c1 = insert_converter(a.organization_id, flour, kg, g, "1000", true, 1);
    auto c2 = insert_converter(a.organization_id, flour, g, mg, "1000", false, 2);
    auto c3 = insert_converter(a.organization_id, sugar, cup, kg, "0.2", true, 3);
    // Its names, "Their flour" and "Their kilo", would match the searches for "flo" and "KI". It
    // would turn up in those results if the search crossed organizations.
    insert_converter(b.organization_id, their_ingredient, their_unit, their_unit, "1");
    struct Case {
        std::string query;
        std::vector<std::string> ids;
        int total, page, limit, pages;
    };
    // Filters combine with AND. "gram" matches a unit of all three converters, and is_active=false
    // then leaves just c2. Paging values that don't parse fall back to the default, so page=x
    // gives page 1. With limit 2, three matches make 2 pages, and no match makes 0 pages while
    // page stays 1.
    const std::vector<Case> cases = {
        {"", {c1, c2, c3}, 3, 1, 10, 1},
        {"?search=KI", {c1, c3}, 2, 1, 10, 1},                     // a unit's name, any letter case
        {"?search=flo", {c1, c2}, 2, 1, 10, 1},                    // the ingredient's name
        {"?search=m_ll", {c2}, 1, 1, 10, 1},                       // "_" is a wildcard
        {"?search=ki&is_active=true", {c1, c3}, 2, 1, 10, 1},
        {"?search=gram&is_active=false", {c2}, 1, 1, 10, 1},
        {"?is_active=yes", {c1, c2, c3}, 3, 1, 10, 1},             // not a flag: no filter
        {"?ingredient_id=" + flour, {c1, c2}, 2, 1, 10, 1},
        {"?from_unit_id=" + g + "&to_unit_id=" + mg, {c2}, 1, 1, 10, 1},
        {"?ingredient_id=nope", {c1, c2, c3}, 3, 1, 10, 1},        // not a UUID: no filter
        {"?page=x&limit=2", {c1, c2}, 3, 1, 2, 2},
        {"?page=2&limit=2", {c3}, 3, 2, 2, 2},
        {"?search=zzz", {}, 0, 1, 10, 0},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.query);
        auto r = get("/api/v1/unit-converters" + tc.query, token);
        ASSERT_EQ(r.status, 200) << r.body;
        std::string items;
        // The expected items are joined in the order of the ids, so the comparison also checks the
        // sorting.
        for (const auto& id : tc.ids) items += (items.empty() ? "" : ",") + converter_json(id);
        EXPECT_EQ(MaskVolatile(r.body),
                  success_envelope(R"({"converters":[)" + items + R"(],"total_count":)" + std::to_string(tc.total) +
                              R"(,"page":)" + std::to_string(tc.page) + R"(,"limit":)" + std::to_string(tc.limit) +
                              R"(,"total_pages":)" + std::to_string(tc.pages) + "}"));
    }
}

TEST_F(UnitConvertersApi, ListPagesOverEveryMatch) {
    // Row g gets the factor g and is g seconds old, so the factor tells the position in the list:
    // 1 is the newest and 23 the oldest. updated_at is the same for all rows, which leaves
    // created_at to decide the order.
    sql("INSERT INTO ingredient_unit_converters (organization_id, ingredient_id, from_unit_id, to_unit_id, "
        "conversion_factor, created_at, updated_at, created_by, updated_by) "
        "SELECT $1, $2, $3, $4, g, now() - g * interval '1 second', now(), $5, $5 FROM generate_series(1, 23) AS g",
        db::Params().add(a.organization_id).add(flour).add(kg).add(g).add(a.admin.id));
    // With the default limit of 10, the first two pages hold factors 1 to 20 and page 3 holds 21
    // to 23.
    auto d = json::parse(get("/api/v1/unit-converters?page=3", token).body)["data"];
    // An ASSERT, since the checks below index into the array and mean nothing if it has another
    // size.
    ASSERT_EQ(d["converters"].size(), 3u);
    // The three oldest, newest first.
    EXPECT_EQ(d["converters"][0]["conversion_factor"], 21);
    EXPECT_EQ(d["converters"][2]["conversion_factor"], 23);
    // The total counts all matches, not the three items on this page.
    EXPECT_EQ(d["total_count"], 23);
    EXPECT_EQ(d["total_pages"], 3);
}

TEST_F(UnitConvertersApi, ListRefusals) {
    struct Case {
        std::string query, cause;
    };
    // Numbers that parse but lie out of range are refused, unlike page=x, which falls back to the
    // default. The last query is " k " once decoded: spaces around the term don't count, so one
    // character is left.
    const std::vector<Case> cases = {
        {"?page=0", "page must be at least 1"},
        {"?limit=0", "limit must be between 1 and 100"},
        {"?limit=101", "limit must be between 1 and 100"},
        {"?search=k", "search term must be at least 2 characters"},
        {"?search=%20k%20", "search term must be at least 2 characters"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.query);
        auto r = get("/api/v1/unit-converters" + tc.query, token);
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.body, error_envelope("304", "request", tc.cause));
    }
}

// ---- update ----

TEST_F(UnitConvertersApi, UpdateChangesTheGivenFields) {
    auto id = insert_converter(a.organization_id, flour, kg, g, "1000");
    // The updates are sent with this user's token, so updated_by has to show the manager and not
    // the admin behind the shared token.
    auto manager = make_user(a.organization_id, "manager", a.outlet_id);
    struct Case {
        std::string body;
        std::string row;   // organization|ingredient|from|to|factor|active|updated_by
    };
    // The cases run against the same row and build on each other, so their order matters. The
    // second expects the factor 0.123457 left by the first, and the third expects the cup and the
    // inactive flag left by the second. The null factor in the third counts as not given and keeps
    // the stored value.
    const std::vector<Case> cases = {
        {R"({"conversion_factor":0.1234567})",
         org + "|" + flour + "|" + kg + "|" + g + "|0.123457|t|" + id_text(manager.id)},
        {R"({"from_unit_id":")" + cup + R"(","is_active":false})",
         org + "|" + flour + "|" + cup + "|" + g + "|0.123457|f|" + id_text(manager.id)},
        // Only one unit given: it may even equal the other one.
        {R"({"to_unit_id":")" + cup + R"(","conversion_factor":null})",
         org + "|" + flour + "|" + cup + "|" + cup + "|0.123457|f|" + id_text(manager.id)},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.body);
        auto r = put(path(id), tc.body, manager.token);
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(MaskVolatile(r.body), success_envelope(converter_json(id)));
        // Compares up to updated_by and leaves out updated_at, which follows it in the row text.
        EXPECT_EQ(converter_row(id).substr(0, tc.row.size()), tc.row);
    }
}

TEST_F(UnitConvertersApi, UpdateFailuresChangeNothing) {
    auto id = insert_converter(a.organization_id, flour, kg, g, "1000");
    auto foreign = insert_converter(b.organization_id, their_ingredient, their_unit, their_unit, "1");
    struct Case {
        std::string id, body;
        int status;
        std::string code, entity, cause;
    };
    // The first case has both a bad id and a broken body, and the id is reported, so it is checked
    // first. Body errors get one general message here, not the detailed causes of create. Fields
    // that are all null count as no field at all. The factor 0.00000049 is refused because it
    // rounds to 0.000000.
    const std::vector<Case> cases = {
        {"abc", "{", 400, "310", "request", "Invalid converter ID"},
        {id, "{", 400, "303", "request", "Invalid request body"},
        {id, R"({"from_unit_id":"x"})", 400, "303", "request", "Invalid request body"},
        {id, R"({})", 400, "304", "request", "at least one field must be provided for update"},
        {id, R"({"from_unit_id":null,"is_active":null})", 400, "304", "request",
         "at least one field must be provided for update"},
        {id, R"({"conversion_factor":0})", 400, "304", "request", "conversion_factor must be greater than 0"},
        {id, R"({"conversion_factor":0.00000049})", 400, "304", "request", "conversion_factor must be greater than 0"},
        {id, R"({"from_unit_id":")" + mg + R"(","to_unit_id":")" + mg + R"("})", 400, "304", "request",
         "from_unit_id and to_unit_id must be different"},
        {id_text(util::new_uuid()), R"({"is_active":false})", 500, "900", kService,
         "ingredient unit converter not found: record not found"},
        {foreign, R"({"is_active":false})", 500, "900", kService,
         "ingredient unit converter not found: record not found"},
        {id, R"({"from_unit_id":")" + their_unit + R"("})", 500, "900", kService, "from unit not found: record not found"},
        {id, R"({"to_unit_id":")" + their_unit + R"("})", 500, "900", kService, "to unit not found: record not found"},
    };
    // Whole rows including updated_at, so a failed request that touched just the timestamp would
    // show as well.
    const auto before = converter_row(id);
    const auto before_foreign = converter_row(foreign);
    for (const auto& tc : cases) {
        // The id is part of the trace because the same body is sent for the unknown and the
        // foreign converter.
        SCOPED_TRACE(tc.id + " " + tc.body);
        auto r = put(path(tc.id), tc.body, token);
        EXPECT_EQ(r.status, tc.status);
        EXPECT_EQ(r.body, error_envelope(tc.code, tc.entity, tc.cause));
    }
    EXPECT_EQ(converter_row(id), before);
    EXPECT_EQ(converter_row(foreign), before_foreign);
}

// ---- delete ----

TEST_F(UnitConvertersApi, DeleteRemovesTheRow) {
    auto id = insert_converter(a.organization_id, flour, kg, g, "1000");
    auto r = del(path(id), token);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, success_envelope("null"));
    // The row itself is gone from the table, not just marked as inactive.
    EXPECT_EQ(count("ingredient_unit_converters"), 0);
    // A repeated delete is not treated as a success: it answers like any unknown id.
    auto again = del(path(id), token);
    EXPECT_EQ(again.status, 500);
    EXPECT_EQ(again.body, error_envelope("900", kService, "ingredient unit converter not found: record not found"));
    EXPECT_EQ(del(path("abc"), token).body, error_envelope("310", "request", "Invalid converter ID"));
}

// ---- an ingredient's converters and units ----

TEST_F(UnitConvertersApi, AnIngredientsActiveConverters) {
    // The older converter is c1, and it is expected first. This is the opposite of the general
    // list, which starts with the newest.
    auto c1 = insert_converter(a.organization_id, flour, kg, g, "1000", true, 2);
    auto c2 = insert_converter(a.organization_id, flour, g, mg, "1000", true, 1);
    // This inactive converter and sugar's converter below must both stay out of the answer.
    insert_converter(a.organization_id, flour, cup, g, "120", false);
    insert_converter(a.organization_id, sugar, cup, kg, "0.2");
    auto r = get("/api/v1/unit-converters/ingredient/" + flour, token);
    EXPECT_EQ(r.status, 200);
    // The data is a plain array without paging fields, and its items have no ingredient object,
    // hence the false.
    EXPECT_EQ(MaskVolatile(r.body), success_envelope("[" + converter_json(c1, false) + "," + converter_json(c2, false) + "]"));

    // A foreign and an unknown ingredient both give an empty list rather than an error. The units
    // route differs: it fails for them.
    for (const auto& other : {their_ingredient, id_text(util::new_uuid())}) {
        EXPECT_EQ(get("/api/v1/unit-converters/ingredient/" + other, token).body, success_envelope("[]"));
    }
    auto bad = get("/api/v1/unit-converters/ingredient/abc", token);
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(bad.body, error_envelope("310", "request", "Invalid ingredient ID"));
}

TEST_F(UnitConvertersApi, AnIngredientsUnits) {
    // Gram, Kilogram and Milligram each occur in two or more of these converters but must be
    // listed once.
    insert_converter(a.organization_id, flour, kg, g, "1000", true, 3);
    insert_converter(a.organization_id, flour, g, mg, "1000", true, 2);
    insert_converter(a.organization_id, flour, mg, kg, "0.000001", true, 1);   // nothing new
    insert_converter(a.organization_id, flour, cup, g, "120", false);          // inactive: adds nothing
    // Builds the expected reply for flour with the given units. The base unit is fixed to Gram, so
    // it fits as long as that unit has not been deleted.
    auto units = [&](const std::vector<std::pair<std::string, std::string>>& list) {
        ojson j;
        j["ingredient_id"] = flour;
        j["ingredient_name"] = "Flour";
        j["base_unit_id"] = g;
        j["base_unit_name"] = "Gram";
        j["units"] = ojson::array();
        for (const auto& [id, name] : list) j["units"].push_back({{"id", id}, {"name", name}});
        return success_envelope(j.dump());
    };
    const std::string route = "/api/v1/unit-converters/ingredient/" + flour + "/units";
    auto r = get(route, token);
    EXPECT_EQ(r.status, 200);
    // Compared without masking, since this reply has no timestamps. Cup is absent because its one
    // converter for flour is inactive.
    EXPECT_EQ(r.body, units({{g, "Gram"}, {kg, "Kilogram"}, {mg, "Milligram"}}));

    // A deleted unit is left out; a deleted base unit fails the request.
    ASSERT_EQ(del("/api/v1/units/" + kg, token).status, 200);
    // Milligram stays although one of its converters leads to the deleted Kilogram. Just the
    // deleted unit drops out, not its partners.
    EXPECT_EQ(get(route, token).body, units({{g, "Gram"}, {mg, "Milligram"}}));
    ASSERT_EQ(del("/api/v1/units/" + g, token).status, 200);
    auto f = get(route, token);
    EXPECT_EQ(f.status, 500);
    EXPECT_EQ(f.body, error_envelope("900", kService, "failed to get base unit: record not found"));

    // For a foreign ingredient the lookup of the ingredient itself fails, with a different cause
    // from the missing base unit above.
    auto foreign = get("/api/v1/unit-converters/ingredient/" + their_ingredient + "/units", token);
    EXPECT_EQ(foreign.status, 500);
    EXPECT_EQ(foreign.body, error_envelope("900", kService, "failed to get ingredient: record not found"));
    EXPECT_EQ(get("/api/v1/unit-converters/ingredient/abc/units", token).body,
              error_envelope("310", "request", "Invalid ingredient ID"));
}

// ---- conversion ----

TEST_F(UnitConvertersApi, ConvertsQuantities) {
    insert_converter(a.organization_id, flour, kg, g, "1000");
    insert_converter(a.organization_id, flour, g, mg, "1000");
    insert_converter(a.organization_id, flour, cup, kg, "0.25", false);        // inactive
    insert_converter(a.organization_id, flour, kg, cup, "4");
    insert_converter(a.organization_id, flour, mg, cup, "-2");                 // stored data: used as it is
    insert_converter(a.organization_id, sugar, cup, g, "200");                 // another ingredient's
    auto convert_body = [](const std::string& ing, const std::string& from, const std::string& to,
                           const std::string& qty) {
        return R"({"ingredient_id":")" + ing + R"(","from_unit_id":")" + from + R"(","to_unit_id":")" + to +
               R"(","quantity":)" + qty + "}";
    };
    auto unit_name = [&](const std::string& id) {
        // The expected name is read from the database by id, so the cases need to list just ids.
        return scalar("SELECT name FROM units WHERE id = $1", db::Params().add(id));
    };
    struct Case {
        std::string from, to, quantity;
        std::string to_quantity, factor;   // JSON numbers as the reply writes them
    };
    // Using a converter backwards divides by its factor and reports the inverse: 500 g / 1000 =
    // 0.5 kg with factor 0.001, and 3 cups / -2 = -1.5 mg with factor -0.5. For equal units the
    // quantity comes back unchanged and the reported factor is 0, which stands for no converter
    // used.
    const std::vector<Case> cases = {
        {kg, g, "2.5", "2500", "1000"},            // the direct converter multiplies
        {g, kg, "500", "0.5", "0.001"},            // the reverse one divides
        {cup, kg, "2", "0.5", "0.25"},             // the inactive direct one is ignored: 2 / 4
        {g, g, "7.25", "7.25", "0"},               // the same unit: unchanged, no converter needed
        {mg, mg, "3", "3", "0"},
        {mg, cup, "3", "-6", "-2"},                // a stored negative factor is no zero: it multiplies
        {cup, mg, "3", "-1.5", "-0.5"},            // and divides the other way
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.from + " -> " + tc.to);
        auto r = post("/api/v1/unit-converters/convert", convert_body(flour, tc.from, tc.to, tc.quantity), token);
        ASSERT_EQ(r.status, 200) << r.body;
        // Compared as text, so the number format counts too: 2500 has to appear without a decimal
        // part.
        const std::string expected = R"({"from_quantity":)" + tc.quantity + R"(,"from_unit":{"id":")" + tc.from +
                                     R"(","name":")" + unit_name(tc.from) + R"("},"to_quantity":)" + tc.to_quantity +
                                     R"(,"to_unit":{"id":")" + tc.to + R"(","name":")" + unit_name(tc.to) +
                                     R"("},"conversion_factor":)" + tc.factor + R"(,"ingredient":{"id":")" + flour +
                                     R"(","name":"Flour"}})";
        EXPECT_EQ(r.body, success_envelope(expected));
    }
    // The six converters inserted above, none added by the conversions.
    EXPECT_EQ(count("ingredient_unit_converters"), 6);   // nothing written
}

TEST_F(UnitConvertersApi, ConversionFailures) {
    // Together with the next row this forms a chain from kg over g to mg. The kg to mg case must
    // still fail, because chains are not followed.
    insert_converter(a.organization_id, flour, kg, g, "1000");
    insert_converter(a.organization_id, flour, g, mg, "1000");
    insert_converter(a.organization_id, sugar, cup, g, "200");
    // A factor stored as 0 (written before such factors were refused) is no converter.
    insert_converter(a.organization_id, flour, cup, mg, "0");
    auto convert_body = [](const std::string& ing, const std::string& from, const std::string& to,
                           const std::string& qty) {
        return R"({"ingredient_id":")" + ing + R"(","from_unit_id":")" + from + R"(","to_unit_id":")" + to +
               R"(","quantity":)" + qty + "}";
    };
    // The cause names the units by id and in the direction that was asked for, even where the
    // stored converter runs the other way.
    auto none = [&](const std::string& from, const std::string& to) {
        return "failed to convert quantity: no conversion found between units " + from + " and " + to +
               " for ingredient " + flour;
    };
    struct Case {
        std::string body;
        int status;
        std::string code, entity, cause;
    };
    // The ids are checked before the quantity: a body with just the ingredient lacks both and is
    // answered with from_unit_id. The ingredient and unit lookups come before the search for a
    // converter, so their causes lack the "failed to convert quantity" prefix.
    const std::vector<Case> cases = {
        {"", 400, "303", "request", "EOF"},
        {R"({"quantity":1})", 400, "303", "request", "ingredient_id is required"},
        {R"({"ingredient_id":")" + flour + R"("})", 400, "303", "request", "from_unit_id is required"},
        {R"({"ingredient_id":")" + flour + R"(","from_unit_id":")" + kg + R"("})", 400, "303", "request",
         "to_unit_id is required"},
        {convert_body(flour, kg, g, "0"), 400, "304", "request", "quantity must be greater than 0"},
        {convert_body(flour, kg, mg, "1"), 500, "900", kService, none(kg, mg)},     // never through a third unit
        {convert_body(flour, cup, g, "1"), 500, "900", kService, none(cup, g)},     // sugar's converter is not flour's
        {convert_body(flour, cup, mg, "1"), 500, "900", kService, none(cup, mg)},   // zero factor, direct
        {convert_body(flour, mg, cup, "1"), 500, "900", kService, none(mg, cup)},   // zero factor, reverse
        {convert_body(their_ingredient, kg, g, "1"), 500, "900", kService, "ingredient not found: record not found"},
        {convert_body(flour, their_unit, g, "1"), 500, "900", kService, "from unit not found: record not found"},
        {convert_body(flour, g, their_unit, "1"), 500, "900", kService, "to unit not found: record not found"},
        // The same unit still needs a live unit of the organization.
        {convert_body(flour, their_unit, their_unit, "1"), 500, "900", kService,
         "from unit not found: record not found"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.body);
        auto r = post("/api/v1/unit-converters/convert", tc.body, token);
        EXPECT_EQ(r.status, tc.status);
        EXPECT_EQ(r.body, error_envelope(tc.code, tc.entity, tc.cause));
    }
}

TEST_F(UnitConvertersApi, AZeroFactorNeverAnswersInfinity) {
    // With a usable converter beside a zero one, the usable one answers.
    insert_converter(a.organization_id, flour, kg, g, "0");
    // The direct converter has factor 0 and is passed over, so this reverse one is used: 2 / 0.001
    // = 2000, with the reported factor 1 / 0.001 = 1000. Multiplying by the direct factor would
    // have given 0.
    insert_converter(a.organization_id, flour, g, kg, "0.001");
    auto r = post("/api/v1/unit-converters/convert",
                  R"({"ingredient_id":")" + flour + R"(","from_unit_id":")" + kg + R"(","to_unit_id":")" + g +
                      R"(","quantity":2})",
                  token);
    ASSERT_EQ(r.status, 200) << r.body;
    auto d = json::parse(r.body)["data"];
    EXPECT_EQ(d["to_quantity"], 2000);
    EXPECT_EQ(d["conversion_factor"], 1000);
}

// ---- tenancy ----

TEST_F(UnitConvertersApi, AnotherOrganizationsConverterAnswersAsAMissingOne) {
    auto foreign = insert_converter(b.organization_id, their_ingredient, their_unit, their_unit, "1");
    // A fresh id that no row has. Its answers are the standard that those for the foreign ids must
    // equal.
    const auto missing = id_text(util::new_uuid());
    const auto before = converter_row(foreign);
    // The loop variable is a std::string so that method == "PUT" compares text. With a const char*
    // it would compare pointers. Only PUT sends a body, and a valid one, so that the request gets
    // as far as looking up the converter.
    for (const std::string method : {"GET", "PUT", "DELETE"}) {
        expect_answers_as_missing(method, path(foreign), path(missing), method == "PUT" ? R"({"is_active":false})" : "",
                                  token);
    }
    // The two routes answer a missing ingredient differently, one with an empty list and one with
    // an error. So each foreign answer is compared with the missing answer of the same route.
    for (const std::string tail : {"", "/units"}) {
        auto theirs = get("/api/v1/unit-converters/ingredient/" + their_ingredient + tail, token);
        auto none = get("/api/v1/unit-converters/ingredient/" + missing + tail, token);
        EXPECT_EQ(theirs.status, none.status);
        EXPECT_EQ(theirs.body, none.body);
    }
    // Neither the PUT nor the DELETE above may have touched the foreign row, updated_at included.
    EXPECT_EQ(converter_row(foreign), before);
    // The caller's organization has no converters in this test, so a total of 0 shows that the
    // foreign row is not counted either.
    EXPECT_EQ(json::parse(get("/api/v1/unit-converters", token).body)["data"]["total_count"], 0);
}

}  // namespace
}  // namespace pos::apitest
