// The unit routes over real HTTP and PostgreSQL: create, read, list with search
// and paging, update, soft delete, and tenancy.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/api/catalogue_fixture.hpp"

namespace pos::apitest {
namespace {

using nlohmann::json;

// Checks the unit endpoints end to end: a request goes out through the HTTP helpers, the reply is
// compared as text, and the stored row is then read back with direct SQL. The requests carry the
// token of organization a, whose id is also held as text in org, while organization b supplies the
// rows that must stay out of reach. Refusal tests take a row snapshot or a table count to show
// that a refused request wrote nothing. Several tests change one unit step by step, so the order
// of their requests matters.
class UnitsApi : public CatalogueApiTest {
protected:
    // Every column of the row, for "nothing changed" checks.
    std::string unit_row(const std::string& id) {
        // concat_ws leaves out null columns together with their separator, so a row with null
        // outlet, abbreviation and deleted_at reads "org|name|t|time". An empty name is not null
        // and keeps its place. With updated_at at the end, even a write that stores equal values
        // shows up.
        return scalar("SELECT concat_ws('|', organization_id, outlet_id, name, abbreviation, is_active, deleted_at, "
                      "updated_at) FROM units WHERE id = $1",
                      db::Params().add(id));
    }
    std::string units_path(const std::string& id) { return "/api/v1/units/" + id; }
};

// ---- create ----

TEST_F(UnitsApi, CreateStoresAnActiveUnitOfTheCallersOrganization) {
    // An abbreviation of nullopt means the column must be NULL, not an empty string.
    struct Case {
        std::string body;
        std::string name;
        std::optional<std::string> abbreviation;
        bool with_outlet;
    };
    // The last body sends explicit nulls and an unknown key. Both must be accepted, and the nulls
    // must store the same as fields left out.
    const std::vector<Case> cases = {
        // The body's organization and a false flag are ignored.
        {R"({"organization_id":")" + id_text(b.organization_id) + R"(","outlet_id":")" + id_text(a.outlet_id) +
             R"(","name":"Kilogram","abbreviation":"kg","is_active":false})",
         "Kilogram", "kg", true},
        {R"({"name":"Piece"})", "Piece", std::nullopt, false},
        {R"({"name":"Liter","abbreviation":null,"outlet_id":null,"Extra":1})", "Liter", std::nullopt, false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.body);
        auto r = post("/api/v1/units", tc.body, token);
        // Stops the test here on failure, because the next line needs data.id in the reply.
        ASSERT_EQ(r.status, 200) << r.body;
        const std::string id = json::parse(r.body)["data"]["id"];
        EXPECT_EQ(MaskVolatile(r.body), success_envelope(unit_json(id)));
        // The reply alone could echo the request, so the stored columns are read separately.
        auto row = sql("SELECT organization_id, outlet_id, name, abbreviation, is_active FROM units WHERE id = $1",
                       db::Params().add(id));
        EXPECT_EQ(std::string(row[0][0].c_str()), org);
        // Compares two flags, so a missing outlet must be NULL and a given one must not be.
        EXPECT_EQ(row[0][1].is_null(), !tc.with_outlet);
        EXPECT_EQ(std::string(row[0][2].c_str()), tc.name);
        EXPECT_EQ(row[0][3].is_null(), !tc.abbreviation.has_value());
        EXPECT_TRUE(row[0][4].as<bool>());
    }
}

TEST_F(UnitsApi, CreateRefusesBodiesThatDoNotDecode) {
    struct Case {
        std::string body;
        std::string cause;
    };
    // Apart from the "{" row, the causes are matched to the letter. They follow the wording of
    // Go's JSON decoder, so a change to the decoder's messages breaks this table even if the
    // status stays 400.
    const std::vector<Case> cases = {
        {"", "EOF"},
        {"{", "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error while parsing object key - unexpected end of input; expected string literal"},
        {"[1]", "json: cannot unmarshal array into Go value of type models.CreateUnitRequest"},
        {R"({"name":5})", "json: cannot unmarshal number into Go struct field CreateUnitRequest.name of type string"},
        {R"({"name":"x","is_active":"yes"})",
         "json: cannot unmarshal string into Go struct field CreateUnitRequest.is_active of type bool"},
        {R"({"name":"x","outlet_id":"abc"})", "invalid UUID length: 3"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.body);
        auto r = post("/api/v1/units", tc.body, token);
        EXPECT_EQ(r.status, 400);
        if (tc.body == "{") {
            // The parser's own text: only its code matters.
            EXPECT_EQ(json::parse(r.body)["errors"][0]["code"], "303");
        } else {
            EXPECT_EQ(r.body, error_envelope("303", "request", tc.cause));
        }
    }
    // Nothing else in this test inserts units, so a single row would mean that a refused body was
    // stored.
    EXPECT_EQ(count("units"), 0);
}

TEST_F(UnitsApi, CreateBeyondTheColumnLimitsFailsAtTheDatabase) {
    // The second body keeps a short name, so only its 51-character abbreviation can cause the
    // failure. The first does the same for a 256-character name.
    for (const auto& body : {R"({"name":")" + std::string(256, 'n') + R"("})",
                             R"({"name":"ok","abbreviation":")" + std::string(51, 'a') + R"("})"}) {
        auto r = post("/api/v1/units", body, token);
        EXPECT_EQ(r.status, 500);
        auto j = json::parse(r.body);
        EXPECT_EQ(j["errors"][0]["code"], "900");
        EXPECT_EQ(j["errors"][0]["entity"], "request");
        // The message comes from PostgreSQL and goes on with the column type, so only its fixed
        // part is matched.
        EXPECT_NE(j["errors"][0]["cause"].get<std::string>().find("value too long"), std::string::npos);
    }
    EXPECT_EQ(count("units"), 0);
}

// ---- read ----

TEST_F(UnitsApi, ReadsOneUnit) {
    auto id = insert_unit(a.organization_id, "Gram", "g", a.outlet_id);
    auto r = get(units_path(id), token);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(MaskVolatile(r.body), success_envelope(unit_json(id)));
}

TEST_F(UnitsApi, ReadFailures) {
    auto foreign = insert_unit(b.organization_id, "Gram");
    struct Case {
        std::string id;
        int status;
        std::string code, cause;
    };
    // A unit of organization b gets the same status and text as a random id, so the reply does not
    // reveal that it exists. The malformed id is refused with 400 instead.
    const std::vector<Case> cases = {
        {"abc", 400, "310", "Invalid unit ID"},
        {id_text(util::new_uuid()), 404, "404", "Unit not found"},
        {foreign, 404, "404", "Unit not found"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.id);
        auto r = get(units_path(tc.id), token);
        EXPECT_EQ(r.status, tc.status);
        EXPECT_EQ(r.body, error_envelope(tc.code, "request", tc.cause));
    }
}

// ---- list ----

TEST_F(UnitsApi, ListSearchesAndPages) {
    // Newest first: "Kilogram" is the newest.
    auto kg = insert_unit(a.organization_id, "Kilogram", "kg", std::nullopt, 1);
    // The last argument sets the age: a lower number is newer, which gives the order kg, gram,
    // piece, pct expected below.
    auto gram = insert_unit(a.organization_id, "Gram", "g", a.outlet_id, 2);
    auto piece = insert_unit(a.organization_id, "Piece", std::nullopt, std::nullopt, 3);
    auto pct = insert_unit(a.organization_id, "Percent %", "p_c", a.outlet_id, 4);
    // This row matches "KG" as well. If the list were not limited to the caller's organization,
    // that search would count 2 instead of 1.
    insert_unit(b.organization_id, "Kilogram", "kg");
    // Age 0 makes this the newest row, so if deleted units were listed it would come first and
    // raise the total to 5.
    auto gone = insert_unit(a.organization_id, "Gone kilo", "gk", std::nullopt, 0);
    ASSERT_EQ(del(units_path(gone), token).status, 200);

    // page and limit are the values the reply must report after correction, not those sent. pages
    // is total divided by limit, rounded up: 4 units at 3 a page give 2, and no units give 0.
    struct Case {
        std::string query;
        std::vector<std::string> ids;
        int total, page, limit, pages;
    };
    // Numbers out of range are corrected, not refused: limits 0 and -1 become 10, 500 becomes 100,
    // and page -3 becomes 1. "%2B3" decodes to "+3" and counts as 3. An empty outlet_id means no
    // filter.
    const std::vector<Case> cases = {
        {"", {kg, gram, piece, pct}, 4, 1, 10, 1},
        {"?search=KG", {kg}, 1, 1, 10, 1},                    // abbreviation, any letter case
        {"?search=iec", {piece}, 1, 1, 10, 1},                // a unit without abbreviation, by name
        {"?search=gram", {kg, gram}, 2, 1, 10, 1},
        {"?search=%25", {kg, gram, piece, pct}, 4, 1, 10, 1}, // "%" is a wildcard: it matches every name
        {"?search=p_c", {pct}, 1, 1, 10, 1},                  // "_" matches any one character
        {"?search=G_am", {kg, gram}, 2, 1, 10, 1},
        {"?search=zzz", {}, 0, 1, 10, 0},
        {"?outlet_id=" + id_text(a.outlet_id), {gram, pct}, 2, 1, 10, 1},
        {"?outlet_id=", {kg, gram, piece, pct}, 4, 1, 10, 1},
        {"?limit=2", {kg, gram}, 4, 1, 2, 2},
        {"?limit=2&page=2", {piece, pct}, 4, 2, 2, 2},
        {"?limit=2&page=3", {}, 4, 3, 2, 2},
        {"?limit=0", {kg, gram, piece, pct}, 4, 1, 10, 1},
        {"?limit=-1", {kg, gram, piece, pct}, 4, 1, 10, 1},
        {"?limit=500", {kg, gram, piece, pct}, 4, 1, 100, 1},
        {"?page=-3&limit=%2B3", {kg, gram, piece}, 4, 1, 3, 2},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.query);
        auto r = get("/api/v1/units" + tc.query, token);
        ASSERT_EQ(r.status, 200) << r.body;
        std::string items;
        // Joins the expected units in the order of tc.ids, so the text comparison below checks the
        // sort order as well as the content.
        for (const auto& id : tc.ids) items += (items.empty() ? "" : ",") + unit_json(id);
        EXPECT_EQ(MaskVolatile(r.body),
                  success_envelope(R"({"data":[)" + items + R"(],"pagination":{"page":)" + std::to_string(tc.page) +
                              R"(,"limit":)" + std::to_string(tc.limit) + R"(,"total_count":)" +
                              std::to_string(tc.total) + R"(,"total_pages":)" + std::to_string(tc.pages) + "}}"));
    }
}

TEST_F(UnitsApi, ListCountsPagesOverEveryMatch) {
    // Row g is created g seconds in the past, so "Unit 1" is the newest and "Unit 25" the oldest.
    sql("INSERT INTO units (organization_id, name, created_at, updated_at) "
        "SELECT $1, 'Unit ' || g, now() - g * interval '1 second', now() FROM generate_series(1, 25) AS g",
        db::Params().add(a.organization_id));
    auto d = json::parse(get("/api/v1/units?page=3", token).body)["data"];
    // With the default limit of 10, pages 1 and 2 hold units 1 to 20 and page 3 holds 21 to 25, so
    // index 4 is "Unit 25".
    EXPECT_EQ(d["data"].size(), 5u);
    EXPECT_EQ(d["data"][4]["name"], "Unit 25");
    // Compared as parsed JSON, so the order of the keys does not matter here.
    EXPECT_EQ(d["pagination"], json::parse(R"({"page":3,"limit":10,"total_count":25,"total_pages":3})"));
}

TEST_F(UnitsApi, ListRefusesQueryValuesThatDoNotParse) {
    struct Case {
        std::string query, cause;
    };
    // Only text that is not a whole number, or not a UUID, is refused. The fourth row shows that
    // limit is checked before outlet_id, since just one cause is reported.
    const std::vector<Case> cases = {
        {"?page=x", "Invalid page parameter"},
        {"?page=", "Invalid page parameter"},
        {"?page=1.5&limit=x", "Invalid page parameter"},   // page is checked first
        {"?limit=x&outlet_id=bad", "Invalid limit parameter"},
        {"?outlet_id=bad", "Invalid outlet ID"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.query);
        auto r = get("/api/v1/units" + tc.query, token);
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.body, error_envelope("310", "request", tc.cause));
    }
}

// ---- update ----

TEST_F(UnitsApi, UpdateReplacesEveryField) {
    // All cases update this one unit in turn, so each starts from what the case before it left
    // behind.
    auto id = insert_unit(a.organization_id, "Kilogram", "kg", a.outlet_id);
    struct Case {
        std::string body;
        std::string expected_row_prefix;   // organization|outlet|name|abbreviation|is_active
    };
    // In the second row the null outlet and abbreviation vanish from the joined text while the
    // empty name leaves an empty slot, hence "||f|". The third still has no outlet, so the name
    // follows the organization directly.
    const std::vector<Case> cases = {
        {R"({"name":"Kilo","abbreviation":"kilo","is_active":false,"outlet_id":")" + id_text(a.outlet_id) + R"("})",
         org + "|" + id_text(a.outlet_id) + "|Kilo|kilo|f|"},
        // Left out: outlet and abbreviation become null, the flag false, the name empty.
        {R"({})", org + "||f|"},
        {R"({"name":"Kg","is_active":true})", org + "|Kg|t|"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.body);
        auto r = put(units_path(id), tc.body, token);
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(MaskVolatile(r.body), success_envelope(unit_json(id)));
        // Only the front of the row is compared, because updated_at at its end differs from run to
        // run.
        EXPECT_EQ(unit_row(id).substr(0, tc.expected_row_prefix.size()), tc.expected_row_prefix);
    }
}

TEST_F(UnitsApi, UpdateFailures) {
    auto id = insert_unit(a.organization_id, "Kilogram", "kg");
    auto gone = insert_unit(a.organization_id, "Gone");
    ASSERT_EQ(del(units_path(gone), token).status, 200);
    struct Case {
        std::string id, body;
        int status;
        std::string code, cause;
    };
    // A deleted unit fails exactly like an id that never existed. The empty cause in the last row
    // turns off the body comparison, so that case checks the status alone.
    const std::vector<Case> cases = {
        {"abc", "not json", 400, "310", "Invalid unit ID"},   // the body is not read
        {id, "not json", 400, "303", "Invalid request body"},
        {id, R"({"name":1})", 400, "303", "Invalid request body"},
        {id_text(util::new_uuid()), R"({"name":"x"})", 500, "900", "record not found"},
        {gone, R"({"name":"x"})", 500, "900", "record not found"},
        {id, R"({"name":")" + std::string(256, 'n') + R"("})", 500, "900", ""},
    };
    // Taken after the setup and before the first refused request. The comparison after the loop
    // covers updated_at too.
    const auto before = unit_row(id);
    for (const auto& tc : cases) {
        // Cuts the body to 20 characters, so the 256-letter name does not flood the failure
        // output.
        SCOPED_TRACE(tc.id + " " + tc.body.substr(0, 20));
        auto r = put(units_path(tc.id), tc.body, token);
        EXPECT_EQ(r.status, tc.status);
        if (!tc.cause.empty()) {
            EXPECT_EQ(r.body, error_envelope(tc.code, "request", tc.cause));
        }
    }
    EXPECT_EQ(unit_row(id), before);
}

// ---- delete ----

TEST_F(UnitsApi, DeleteMarksTheUnitDeleted) {
    auto id = insert_unit(a.organization_id, "Kilogram", "kg");
    auto r = del(units_path(id), token);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, success_envelope(R"({"message":"Unit deleted successfully"})"));
    // The row stays, marked.
    EXPECT_EQ(scalar("SELECT deleted_at IS NOT NULL FROM units WHERE id = $1", db::Params().add(id)), "t");

    EXPECT_EQ(get(units_path(id), token).body, error_envelope("404", "request", "Unit not found"));
    EXPECT_EQ(get(units_path(id), token).status, 404);
    // Deleting twice is an error, not a second success: the first delete already marked the row,
    // so no row is left to change.
    auto again = del(units_path(id), token);
    EXPECT_EQ(again.status, 500);
    EXPECT_EQ(again.body, error_envelope("900", "request", "no rows affected"));
    // This was the only unit of the organization, so the total must fall to 0.
    EXPECT_EQ(json::parse(get("/api/v1/units", token).body)["data"]["pagination"]["total_count"], 0);

    auto bad = del(units_path("abc"), token);
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(bad.body, error_envelope("310", "request", "Invalid unit ID"));
}

// ---- tenancy ----

TEST_F(UnitsApi, AnotherOrganizationsUnitAnswersAsAMissingOne) {
    auto foreign = insert_unit(b.organization_id, "Kilogram", "kg", b.outlet_id);
    // An id that no row has. It sets the answer that the foreign unit has to match for each
    // method.
    const auto missing = id_text(util::new_uuid());
    const auto before = unit_row(foreign);
    struct Case {
        std::string method, body;
    };
    const std::vector<Case> cases = {{"GET", ""}, {"PUT", R"({"name":"Taken"})"}, {"DELETE", ""}};
    for (const auto& tc : cases) {
        expect_answers_as_missing(tc.method, units_path(foreign), units_path(missing), tc.body, token);
    }
    // The PUT carried a valid new name, so an unchanged row shows that the refusal came before any
    // write.
    EXPECT_EQ(unit_row(foreign), before);
    // Lists never show it.
    EXPECT_EQ(json::parse(get("/api/v1/units?search=kilo", token).body)["data"]["pagination"]["total_count"], 0);
}

}  // namespace
}  // namespace pos::apitest
