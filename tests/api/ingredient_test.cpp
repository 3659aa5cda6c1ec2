// The ingredient routes over real HTTP and PostgreSQL: create, read, list with
// search and paging, update, delete, the additive stock change inside a unit of
// work, and tenancy.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "internal/db/tx_manager.hpp"
#include "internal/repository/ingredient_repository.hpp"
#include "tests/api/catalogue_fixture.hpp"

namespace pos::apitest {
namespace {

using nlohmann::json;
using ojson = nlohmann::ordered_json;

// Each test sends requests with the token of organization a and compares the reply text with JSON
// rebuilt from the row now in PostgreSQL, so route and table are checked against each other.
// ingredient_json gives that reply form, while ingredient_row gives the raw columns, used either
// as a prefix to pin stored values or whole to show that nothing changed. Organization b owns the
// rows that must stay out of reach. The stock test goes round HTTP and calls the repository
// directly, because it needs control of the transaction.
class IngredientsApi : public CatalogueApiTest {
protected:
    // The base set-up has to run first: the inserts use the organizations a and b that it
    // prepares. foreign_unit shares "g" with gram, so the owner is what sets the two apart when a
    // request is refused.
    void SetUp() override {
        CatalogueApiTest::SetUp();
        gram = insert_unit(a.organization_id, "Gram", "g");
        kg = insert_unit(a.organization_id, "Kilogram", "kg");
        foreign_unit = insert_unit(b.organization_id, "Their gram", "g");
    }

    // The reply form of a stored ingredient with its unit, timestamps masked.
    std::string ingredient_json(const std::string& id) {
        // The float8 casts drop the fixed two decimals these columns print with: a cost stored as
        // 12.50 is read as 12.5, the form number() is given.
        auto row = sql("SELECT organization_id, outlet_id, name, unit_id, cost::float8, stock::float8, "
                       "is_semi_finished, is_active, metadata::text FROM ingredients WHERE id = $1",
                       db::Params().add(id));
        // The ordered type keeps keys in the order they are assigned, and the result is compared
        // as text. The assignments below therefore spell out the key order of the reply, and
        // moving one breaks every comparison.
        ojson j;
        j["id"] = id;
        j["organization_id"] = row[0][0].c_str();
        j["outlet_id"] = row[0][1].is_null() ? ojson(nullptr) : ojson(row[0][1].c_str());
        j["name"] = row[0][2].c_str();
        j["unit_id"] = row[0][3].c_str();
        j["cost"] = number(row[0][4].as<double>());
        j["stock"] = number(row[0][5].as<double>());
        j["is_semi_finished"] = row[0][6].as<bool>();
        j["is_active"] = row[0][7].as<bool>();
        // Only an SQL NULL becomes {}. A stored JSON null is not NULL to PostgreSQL: it arrives as
        // the text "null" and stays null in the expected reply, which the second update case
        // relies on. Parsing with the plain json type sorts the keys, so "a" comes before "z".
        j["metadata"] = row[0][8].is_null() ? ojson::object() : ojson(json::parse(row[0][8].c_str()));
        j["created_at"] = "<time>";
        j["updated_at"] = "<time>";
        j["unit"] = unit_value(row[0][3].c_str());
        return j.dump();
    }
    // concat_ws leaves out NULL columns together with their separator, so an ingredient without an
    // outlet starts "organization|name", not "organization||name". Cost and stock keep their two
    // decimals here. updated_at stands last so that a prefix comparison can stop before it, while
    // comparing whole strings also notices a write that changed only the time.
    std::string ingredient_row(const std::string& id) {
        return scalar("SELECT concat_ws('|', organization_id, outlet_id, name, unit_id, cost, stock, is_semi_finished, "
                      "is_active, metadata::text, updated_at) FROM ingredients WHERE id = $1",
                      db::Params().add(id));
    }
    // Takes text rather than a Uuid so that malformed ids such as "abc" can be sent too.
    std::string path(const std::string& id) { return "/api/v1/ingredients/" + id; }

    std::string gram, kg, foreign_unit;
};

// ---- create ----

TEST_F(IngredientsApi, CreateStoresTheIngredientAndAnswersItWithItsUnit) {
    struct Case {
        std::string body;
        std::string row;   // organization|outlet|name|unit|cost|stock|semi|active|metadata
    };
    // The expected rows differ from the bodies on purpose: 12.5 is stored as 12.50, the metadata
    // keys come back with "a" before "z", and is_active is t although false was sent. The Salt row
    // has one field fewer because its outlet is NULL.
    const std::vector<Case> cases = {
        // The body's organization and a false active flag are ignored.
        {R"({"organization_id":")" + id_text(b.organization_id) + R"(","outlet_id":")" + id_text(a.outlet_id) +
             R"(","name":"Sugar","unit_id":")" + gram + R"(","cost":12.5,"stock":3,"is_semi_finished":true,)"
             R"("is_active":false,"metadata":{"z":1,"a":[true]}})",
         org + "|" + id_text(a.outlet_id) + "|Sugar|" + gram + "|12.50|3.00|t|t|{\"a\": [true], \"z\": 1}"},
        // Without metadata: an empty object; negative numbers are stored as given.
        {R"({"name":"Salt","unit_id":")" + kg + R"(","cost":-1,"stock":-2.25})",
         org + "|Salt|" + kg + "|-1.00|-2.25|f|t|{}"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.body);
        auto r = post("/api/v1/ingredients", tc.body, token);
        // Stops here on a refusal, since an error body has no data.id to read and the lines below
        // depend on it.
        ASSERT_EQ(r.status, 200) << r.body;
        const std::string id = json::parse(r.body)["data"]["id"];
        EXPECT_EQ(MaskVolatile(r.body), success_envelope(ingredient_json(id)));
        auto stored = ingredient_row(id);
        // Cuts the stored text to the length of the expected one, which drops the trailing
        // updated_at. This check is needed beside the reply check: ingredient_json is built from
        // the same row, so it would agree with a wrongly stored value.
        EXPECT_EQ(stored.substr(0, tc.row.size()), tc.row);
    }
}

TEST_F(IngredientsApi, CreateRefusals) {
    // Deleted through the route, so the unit is left exactly as a real deletion leaves it. This
    // has to happen before the cases are sent, as the last one names this unit.
    auto gone = insert_unit(a.organization_id, "Gone", "x");
    ASSERT_EQ(del("/api/v1/units/" + gone, token).status, 200);
    struct Case {
        std::string body;
        int status;
        std::string code, cause;
    };
    // Two stages are covered. The 400 rows fail while the body is decoded and name the decoding
    // error; the 500 rows decode well and fail when the unit is looked up. A missing unit_id
    // belongs to the second group, so it is answered like an unknown unit.
    const std::vector<Case> cases = {
        {"", 400, "303", "EOF"},
        {R"({"name":"Sugar","unit_id":"abc"})", 400, "303", "invalid UUID length: 3"},
        // The body's organization is never used, but it must read as one.
        {R"({"organization_id":"abc","name":"Sugar","unit_id":")" + gram + R"("})", 400, "303",
         "invalid UUID length: 3"},
        {"[]", 400, "303", "json: cannot unmarshal array into Go value of type models.CreateIngredientRequest"},
        {R"({"name":"Sugar","unit_id":")" + gram + R"(","cost":"1"})", 400, "303",
         "json: cannot unmarshal string into Go struct field CreateIngredientRequest.cost of type float64"},
        {R"({"name":"Sugar","unit_id":")" + gram + R"(","metadata":[]})", 400, "303",
         "json: cannot unmarshal array into Go struct field CreateIngredientRequest.metadata of type map[string]interface {}"},
        // The unit must be a live unit of the caller's organization.
        {R"({"name":"Sugar"})", 500, "900", "record not found"},
        {R"({"name":"Sugar","unit_id":")" + foreign_unit + R"("})", 500, "900", "record not found"},
        {R"({"name":"Sugar","unit_id":")" + gone + R"("})", 500, "900", "record not found"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.body);
        auto r = post("/api/v1/ingredients", tc.body, token);
        EXPECT_EQ(r.status, tc.status);
        EXPECT_EQ(r.body, error_envelope(tc.code, "request", tc.cause));
    }
    // Counts the whole table after all the cases, so a row written under either organization by a
    // refused request would show.
    EXPECT_EQ(count("ingredients"), 0);
}

// ---- read ----

TEST_F(IngredientsApi, ReadShowsTheUnitEvenAfterItWasDeleted) {
    auto id = insert_ingredient(a.organization_id, "Sugar", gram, 4.5);
    auto r = get(path(id), token);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(MaskVolatile(r.body), success_envelope(ingredient_json(id)));

    // A unit in use can be deleted, and the ingredient goes on showing it. The expected JSON is
    // built anew for the second read, so it takes the unit as it stands after the deletion.
    ASSERT_EQ(del("/api/v1/units/" + gram, token).status, 200);
    r = get(path(id), token);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(masked(r.body), success_envelope(ingredient_json(id)));
    EXPECT_NE(r.body.find("\"deleted_at\":"), std::string::npos);
}

TEST_F(IngredientsApi, ReadFailures) {
    auto foreign = insert_ingredient(b.organization_id, "Sugar", foreign_unit);
    struct Case {
        std::string id;
        int status;
        std::string code, cause;
    };
    // A foreign id and an unknown id get the same 404, so the reply does not tell that the row
    // exists elsewhere. A malformed id is refused differently, with 400 and code 310.
    const std::vector<Case> cases = {
        {"abc", 400, "310", "Invalid ingredient ID"},
        {id_text(util::new_uuid()), 404, "404", "Ingredient not found"},
        {foreign, 404, "404", "Ingredient not found"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.id);
        auto r = get(path(tc.id), token);
        EXPECT_EQ(r.status, tc.status);
        EXPECT_EQ(r.body, error_envelope(tc.code, "request", tc.cause));
    }
}

// ---- list ----

TEST_F(IngredientsApi, ListSearchesTheNameAndPages) {
    auto sugar = insert_ingredient(a.organization_id, "Brown Sugar", gram, 1, 1);
    auto salt = insert_ingredient(a.organization_id, "Salt_1", kg, 2, 2, true);
    auto flour = insert_ingredient(a.organization_id, "Flour 100%", gram, 3, 3);
    // Gives the outlet filter exactly one match. An UPDATE also writes a new row version, so an
    // unsorted scan could return Salt_1 last; the expected order sugar, salt, flour needs a real
    // sort.
    sql("UPDATE ingredients SET outlet_id = $1 WHERE id = $2", db::Params().add(a.outlet_id).add(salt));
    // Has the same name as one of ours: without the organization filter the plain list would total
    // 4 and the search for SUGAR 2.
    insert_ingredient(b.organization_id, "Brown Sugar", foreign_unit);
    struct Case {
        std::string query;
        std::vector<std::string> ids;
        int total, page, limit, pages;
    };
    // The numbers are total, page, limit and pages. With limit 2 the three rows make 2 pages, and
    // page 2 skips two rows and holds only flour. A limit or page of 0 falls back to 10 and 1, a
    // limit of 101 is cut to 100, and no match gives 0 pages. "w%25g" decodes to "w%g", which
    // finds "Brown Sugar" through "wn Sug".
    const std::vector<Case> cases = {
        {"", {sugar, salt, flour}, 3, 1, 10, 1},
        {"?search=SUGAR", {sugar}, 1, 1, 10, 1},
        {"?search=kg", {}, 0, 1, 10, 0},                         // the name only, not the unit
        {"?search=t_1", {salt}, 1, 1, 10, 1},                    // "_" is a wildcard
        {"?search=w%25g", {sugar}, 1, 1, 10, 1},                 // so is "%"
        {"?is_semi_finished=true", {sugar, salt, flour}, 3, 1, 10, 1},   // no such filter
        {"?outlet_id=" + id_text(a.outlet_id), {salt}, 1, 1, 10, 1},
        {"?limit=2&page=2", {flour}, 3, 2, 2, 2},
        {"?limit=0&page=0", {sugar, salt, flour}, 3, 1, 10, 1},
        {"?limit=101", {sugar, salt, flour}, 3, 1, 100, 1},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.query);
        auto r = get("/api/v1/ingredients" + tc.query, token);
        ASSERT_EQ(r.status, 200) << r.body;
        std::string items;
        // Joining in the order of ids makes the text comparison check the sorting too. With no ids
        // the expected data is [], so an empty page must be an array and not null.
        for (const auto& id : tc.ids) items += (items.empty() ? "" : ",") + ingredient_json(id);
        EXPECT_EQ(MaskVolatile(r.body),
                  success_envelope(R"({"data":[)" + items + R"(],"pagination":{"page":)" + std::to_string(tc.page) +
                              R"(,"limit":)" + std::to_string(tc.limit) + R"(,"total_count":)" +
                              std::to_string(tc.total) + R"(,"total_pages":)" + std::to_string(tc.pages) + "}}"));
    }
}

TEST_F(IngredientsApi, ListRefusesQueryValuesThatDoNotParse) {
    struct Case {
        std::string query, cause;
    };
    // Only text that cannot be parsed is refused; numbers out of range, such as limit=0, are
    // adjusted as the list test shows.
    const std::vector<Case> cases = {
        {"?page=one", "Invalid page parameter"},
        {"?limit=ten", "Invalid limit parameter"},
        {"?outlet_id=nope", "Invalid outlet ID"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.query);
        auto r = get("/api/v1/ingredients" + tc.query, token);
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.body, error_envelope("310", "request", tc.cause));
    }
}

// ---- update ----

TEST_F(IngredientsApi, UpdateReplacesEveryField) {
    auto id = insert_ingredient(a.organization_id, "Sugar", gram, 7);
    struct Case {
        std::string body;
        std::string row;   // organization|outlet|name|unit|cost|stock|semi|active|metadata
    };
    // Both cases write to the same row, in this order. The first sets outlet, stock, metadata and
    // the semi-finished flag, so the second proves that leaving them out clears them rather than
    // keeping old values. Its row ends in "null" because the metadata is a JSON null; an SQL NULL
    // would be skipped by concat_ws.
    const std::vector<Case> cases = {
        // A new unit of the organization; the reply shows it.
        {R"({"name":"Cane sugar","unit_id":")" + kg + R"(","cost":2,"stock":1.5,"is_semi_finished":true,)"
             R"("is_active":false,"metadata":{"k":"v"},"outlet_id":")" + id_text(a.outlet_id) + R"("})",
         org + "|" + id_text(a.outlet_id) + "|Cane sugar|" + kg + "|2.00|1.50|t|f|{\"k\": \"v\"}"},
        // Left out: stock 0, metadata the JSON null, flags false.
        {R"({"name":"Sugar","unit_id":")" + kg + R"("})", org + "|Sugar|" + kg + "|0.00|0.00|f|f|null"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.body);
        auto r = put(path(id), tc.body, token);
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(MaskVolatile(r.body), success_envelope(ingredient_json(id)));
        EXPECT_EQ(ingredient_row(id).substr(0, tc.row.size()), tc.row);
    }
    // Relies on the last case having left the JSON null in place, and checks that a separate read
    // shows it as null, not as {}.
    EXPECT_NE(get(path(id), token).body.find(R"("metadata":null)"), std::string::npos);
}

TEST_F(IngredientsApi, UpdateFailuresChangeNothing) {
    auto id = insert_ingredient(a.organization_id, "Sugar", gram, 7);
    auto foreign = insert_ingredient(b.organization_id, "Theirs", foreign_unit);
    struct Case {
        std::string id, body;
        int status;
        std::string code, cause;
    };
    // The first row has both a bad id and a bad body and must get 310, which fixes the order: the
    // id is checked before the body. Unlike create, every unreadable body gets one fixed cause.
    // The unknown and foreign ingredients are sent with a valid unit, and the foreign unit with a
    // valid ingredient, so each row has a single reason to fail.
    const std::vector<Case> cases = {
        {"abc", "{", 400, "310", "Invalid ingredient ID"},
        {id, "{", 400, "303", "Invalid request body"},
        {id, R"({"unit_id":"abc"})", 400, "303", "Invalid request body"},
        {id_text(util::new_uuid()), R"({"name":"x","unit_id":")" + gram + R"("})", 500, "900", "record not found"},
        {foreign, R"({"name":"x","unit_id":")" + gram + R"("})", 500, "900", "record not found"},
        {id, R"({"name":"x","unit_id":")" + foreign_unit + R"("})", 500, "900", "record not found"},
        {id, R"({"name":"x"})", 500, "900", "record not found"},   // the all-zero unit
    };
    // Taken before the loop and including updated_at, so even a refused update that only touched
    // the time would be caught.
    const auto before = ingredient_row(id);
    const auto before_foreign = ingredient_row(foreign);
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.id + " " + tc.body);
        auto r = put(path(tc.id), tc.body, token);
        EXPECT_EQ(r.status, tc.status);
        EXPECT_EQ(r.body, error_envelope(tc.code, "request", tc.cause));
    }
    EXPECT_EQ(ingredient_row(id), before);
    EXPECT_EQ(ingredient_row(foreign), before_foreign);
}

// ---- delete ----

TEST_F(IngredientsApi, DeleteRemovesTheRowOnce) {
    auto id = insert_ingredient(a.organization_id, "Sugar", gram);
    auto r = del(path(id), token);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, success_envelope(R"({"message":"Ingredient deleted successfully"})"));
    // The row is really gone from the table, not just marked as deleted. That is why the second
    // delete finds nothing to affect.
    EXPECT_EQ(count("ingredients"), 0);
    auto again = del(path(id), token);
    EXPECT_EQ(again.status, 500);
    EXPECT_EQ(again.body, error_envelope("900", "request", "no rows affected"));
    EXPECT_EQ(del(path("abc"), token).body, error_envelope("310", "request", "Invalid ingredient ID"));
}

// ---- stock ----

TEST_F(IngredientsApi, UpdateStockAddsInTheCarriedTransaction) {
    auto id = insert_ingredient(a.organization_id, "Sugar", gram, 1);
    auto foreign = insert_ingredient(b.organization_id, "Theirs", foreign_unit, 1);
    // Repository and transaction manager share one database handle, and ctx starts without a
    // transaction, so the first calls stand on their own.
    repository::IngredientRepositoryImpl repo(database());
    db::TxManager tx(database());
    appcontext::Context ctx;
    // Reads over the fixture's own autocommit connection, so it sees only what has been committed.
    auto stock = [&](const std::string& ing) {
        return scalar("SELECT stock FROM ingredients WHERE id = $1", db::Params().add(ing));
    };

    // 1 - 2.5 leaves -1.50: the amount is added to the level, which may go below zero, and the
    // call returns the earlier level 1 rather than the new one.
    auto first = repo.UpdateStock(ctx, *util::parse_uuid(id), -2.5, a.organization_id);
    ASSERT_TRUE(first);
    EXPECT_DOUBLE_EQ(*first, 1);   // the level the change started from
    EXPECT_EQ(stock(id), "-1.50");

    // Another organization's id changes nothing.
    auto st = repo.UpdateStock(ctx, *util::parse_uuid(foreign), 5, a.organization_id);
    // The organization is part of the match, so a foreign id is an error and not a silent success.
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().text(), "no rows affected");
    EXPECT_EQ(stock(foreign), "1.00");

    // Inside a unit of work that fails, the change is rolled back with it.
    auto work = tx.WithTransaction(ctx, [&](const appcontext::Context& txctx) -> Status {
        // txctx carries the transaction. Passing the outer ctx instead would put the change
        // outside the unit of work, and it would survive the rollback. Here 8.50 must never become
        // visible.
        if (auto s = repo.UpdateStock(txctx, *util::parse_uuid(id), 10, a.organization_id); !s) return fail(s.error());
        return fail(Error::internal("later step failed"));
    });
    EXPECT_FALSE(work);
    EXPECT_EQ(stock(id), "-1.50");
    // The same call with a successful end is committed: -1.50 + 0.25 = -1.25. The sum also
    // confirms that the 10 rolled back above left no trace.
    auto committed = tx.WithTransaction(ctx, [&](const appcontext::Context& txctx) -> Status {
        if (auto s = repo.UpdateStock(txctx, *util::parse_uuid(id), 0.25, a.organization_id); !s) return fail(s.error());
        return ok();
    });
    EXPECT_TRUE(committed);
    EXPECT_EQ(stock(id), "-1.25");
}

// ---- tenancy ----

TEST_F(IngredientsApi, AnotherOrganizationsIngredientAnswersAsAMissingOne) {
    auto foreign = insert_ingredient(b.organization_id, "Sugar", foreign_unit, 3);
    const auto missing = id_text(util::new_uuid());
    const auto before = ingredient_row(foreign);
    // Uses the caller's own live unit, so the update can fail only because of the ingredient.
    const std::string body = R"({"name":"Taken","unit_id":")" + gram + R"("})";
    for (const std::string method : {"GET", "PUT", "DELETE"}) {
        expect_answers_as_missing(method, path(foreign), path(missing), method == "PUT" ? body : "", token);
    }
    EXPECT_EQ(ingredient_row(foreign), before);
    // The foreign row is the only ingredient in the database, so the total of 0 shows that the
    // list leaves it out as well.
    EXPECT_EQ(json::parse(get("/api/v1/ingredients", token).body)["data"]["pagination"]["total_count"], 0);
}

}  // namespace
}  // namespace pos::apitest
