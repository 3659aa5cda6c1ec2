/*
 * Writes single test rows straight into the database, so a test can set up state without going
 * through the API. Each record lists its columns in an Insert, which gathers column names,
 * placeholders and bound values side by side and then runs one INSERT that returns the key.
 * Required columns go through set() and are always written, while optional ones go through
 * set_opt() or set_json() and are left out of the statement when unset. Rows that refer to each
 * other are written parent first, because the child needs the id that insert() returns.
 */
#pragma once
// One row builder per table for the API tests: a record of the columns a test
// may set (unset optionals take the column default, which is NULL where the
// schema gives none) and insert(), which writes the row with SQL and gives its id.
//
//   auto unit = seed(seed::Unit{.organization_id = org, .name = "Kilogram", .abbreviation = "kg"});
//   auto old = seed(seed::Unit{.organization_id = org, .name = "Gram", .age_s = 60});   // listed after newer rows
//
// seed() is a member of the test fixtures (ApiTest, DbTest). A new table gets
// its builder here, beside the others, in the same shape.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pqxx/pqxx>

#include "internal/db/database.hpp"
#include "internal/util/json.hpp"
#include "internal/util/uuid.hpp"

namespace pos::apitest::seed {

// Runs one statement with parameters on the test database.
using SqlFn = std::function<pqxx::result(std::string_view, const db::Params&)>;

// "INSERT INTO <table> (<columns>) VALUES (<values>) RETURNING id", built column by column.
class Insert {
public:
    // Table and column names are pasted into the SQL text as they are, so they should be literals
    // in the builders; test data belongs in the bound values.
    explicit Insert(std::string table) : table_(std::move(table)) {}

    // The column takes the value as a bound parameter (cast: an optional "::type").
    template <class V>
    Insert& set(std::string_view column, V&& value, std::string_view cast = "") {
        // The placeholder has to be taken before the value is added, since it names the position
        // that value is about to fill. For a second column with the cast "::jsonb" the expression
        // is $2::jsonb.
        add_column(column, params_.next_placeholder() + std::string(cast));
        params_.add(std::forward<V>(value));
        return *this;
    }
    // The same, leaving the column to its default when the value is unset.
    template <class V>
    Insert& set_opt(std::string_view column, const std::optional<V>& value, std::string_view cast = "") {
        // An unset value adds neither a column nor a parameter, so the numbering of later
        // placeholders stays unbroken. This differs from naming the column and binding NULL, which
        // would override the column's default.
        if (value) set(column, *value, cast);
        return *this;
    }
    // A jsonb column from a JSON text, unless unset.
    Insert& set_json(std::string_view column, const std::optional<std::string>& json_text) {
        // The cast makes PostgreSQL parse the text, so malformed JSON fails the insert instead of
        // being stored.
        return set_opt(column, json_text, "::jsonb");
    }
    // Each named time column: the given timestamptz text, or now() less age_s seconds.
    Insert& times(std::initializer_list<std::string_view> columns, int age_s,
                  const std::optional<std::string>& at = std::nullopt) {
        // Each column gets its own placeholder and its own copy of the value. When at is set it
        // wins and age_s is ignored for every column in the list.
        for (auto column : columns) {
            if (at) {
                set(column, *at, "::timestamptz");
            } else {
                // A placeholder cannot stand inside an interval literal, so the seconds multiply a
                // one-second interval. With age_s = 60 the row lies a minute back; a negative
                // age_s would put it in the future. now() is fixed for the statement, so
                // created_at and updated_at come out equal.
                add_column(column, "now() - " + params_.next_placeholder() + " * interval '1 second'");
                params_.add(age_s);
            }
        }
        return *this;
    }

    // Two calls, set("id", ...) and set("name", ...), on the table units give INSERT INTO units
    // (id, name) VALUES ($1, $2) RETURNING id. At least one column must have been added, as empty
    // lists are not valid here, and the table must have an id column.
    std::string sql() const {
        return "INSERT INTO " + table_ + " (" + columns_ + ") VALUES (" + values_ + ") RETURNING id";
    }
    // Writes the row; its id.
    util::Uuid run(const SqlFn& exec) const {
        // A successful insert of one VALUES list returns one row with one column, which is why the
        // first cell is read without a check. Nothing is caught here, so an exception from exec
        // reaches the test.
        auto rows = exec(sql(), params_);
        return util::parse_uuid_or_nil(rows[0][0].c_str());
    }
    // Writes the row of a table with a serial key; its id.
    std::int64_t run_serial(const SqlFn& exec) const {
        // Same statement as run(), but the returned key is a number made by the database, so it is
        // parsed as an integer and not as a UUID.
        auto rows = exec(sql(), params_);
        return std::stoll(rows[0][0].c_str());
    }

private:
    // value is an SQL expression such as a placeholder with its cast, never the data itself. Both
    // lists grow in this one place, which keeps the nth column beside the nth expression; testing
    // columns_ alone is therefore enough to decide on the comma.
    void add_column(std::string_view column, const std::string& value) {
        if (!columns_.empty()) {
            columns_ += ", ";
            values_ += ", ";
        }
        columns_ += column;
        values_ += value;
    }

    std::string table_;
    std::string columns_;
    std::string values_;
    // Held in the order the placeholders were handed out; adding a value without its column would
    // shift every later one.
    db::Params params_;
};

// Every builder: id (fresh unless given), the table's columns, and age_s (how
// many seconds before now its created_at/updated_at lie; newer rows list first).

struct Organization {
    // The initializer runs for each new record, so two records get different ids without the test
    // naming them. Tests fill these structs with designated initializers, which must follow
    // declaration order: moving a field can stop existing tests from compiling.
    util::Uuid id = util::new_uuid();
    std::string name = "Test Org";
    std::optional<std::string> email{};   // unset: "org-<id>@example.com"
    std::optional<std::string> phone_number{};
    std::string plan_type = "basic";
    int age_s = 0;

    util::Uuid insert(const SqlFn& exec) const {
        // The default address contains the whole id, so organizations seeded without an email do
        // not share one.
        return Insert("organizations")
            .set("id", id)
            .set("name", name)
            .set("email", email.value_or("org-" + util::to_string(id) + "@example.com"))
            .set_opt("phone_number", phone_number)
            .set("plan_type", plan_type)
            .times({"created_at", "updated_at"}, age_s)
            .run(exec);
    }
};

// The test has to name organization_id, for which no id is generated. Time zone, currency, tax
// rate and the active flag are left to the schema unless set, so a test that depends on one of
// them should state it.
struct Outlet {
    util::Uuid id = util::new_uuid();
    util::Uuid organization_id{};
    std::string name = "Main Outlet";
    std::optional<std::string> address{};
    std::optional<std::string> timezone{};
    std::optional<std::string> currency{};
    std::optional<double> tax_rate{};
    std::optional<bool> is_active{};
    int age_s = 0;

    util::Uuid insert(const SqlFn& exec) const {
        return Insert("outlets")
            .set("id", id)
            .set("organization_id", organization_id)
            .set("name", name)
            .set_opt("address", address)
            .set_opt("timezone", timezone)
            .set_opt("currency", currency)
            .set_opt("tax_rate", tax_rate)
            .set_opt("is_active", is_active)
            .times({"created_at", "updated_at"}, age_s)
            .run(exec);
    }
};

// One key and value pair of an outlet. An unset value leaves the column out, whereas an empty
// string is written as an empty string; a test of missing values needs the first.
struct OutletSetting {
    util::Uuid id = util::new_uuid();
    util::Uuid outlet_id{};
    std::string key{};
    std::optional<std::string> value{};
    int age_s = 0;

    util::Uuid insert(const SqlFn& exec) const {
        return Insert("outlet_settings")
            .set("id", id)
            .set("outlet_id", outlet_id)
            .set("key", key)
            .set_opt("value", value)
            .times({"created_at", "updated_at"}, age_s)
            .run(exec);
    }
};

// A user row written without the API's own checks. The defaults describe an active admin with an
// empty permissions object.
struct User {
    util::Uuid id = util::new_uuid();
    util::Uuid organization_id{};
    std::optional<util::Uuid> outlet_id{};
    std::string name = "user";
    std::string email{};                // empty: "<role>-<first 8 of id>@example.com"
    // Stored as given: the builder does no hashing, so a user who must log in needs a ready hash
    // here.
    std::string password_hash{};        // a bcrypt hash
    std::string role = "admin";
    std::string permissions = "{}";     // JSON text
    bool is_active = true;
    int age_s = 0;

    std::string email_or_default() const {
        return email.empty() ? role + "-" + util::to_string(id).substr(0, 8) + "@example.com" : email;
    }
    // outlet_id goes through set() although it is optional, so the column is named in the
    // statement even for a user without an outlet. permissions is a plain string with its own
    // cast, since set_json() takes an optional.
    util::Uuid insert(const SqlFn& exec) const {
        return Insert("users")
            .set("id", id)
            .set("organization_id", organization_id)
            .set("outlet_id", outlet_id)
            .set("name", name)
            .set("email", email_or_default())
            .set("password_hash", password_hash)
            .set("role", role)
            .set("permissions", permissions, "::jsonb")
            .set("is_active", is_active)
            .times({"created_at", "updated_at"}, age_s)
            .run(exec);
    }
};

// Describes an uploaded file without creating one: no content is stored, and the size, type and
// URL are plain values that nothing here compares with a real object. A test that downloads the
// file must put it there itself.
struct File {
    util::Uuid id = util::new_uuid();
    util::Uuid organization_id{};
    util::Uuid user_id{};
    std::string file_name = "file.png";
    std::string original_name = "file.png";
    std::string file_url = "http://localhost/file.png";
    std::int64_t file_size = 1;
    std::string mime_type = "image/png";
    std::string file_type = "image";
    std::string upload_path = "uploads/file.png";
    std::optional<bool> is_public{};
    std::optional<std::string> metadata{};   // JSON text
    int age_s = 0;

    util::Uuid insert(const SqlFn& exec) const {
        return Insert("files")
            .set("id", id)
            .set("organization_id", organization_id)
            .set("user_id", user_id)
            .set("file_name", file_name)
            .set("original_name", original_name)
            .set("file_url", file_url)
            .set("file_size", file_size)
            .set("mime_type", mime_type)
            .set("file_type", file_type)
            .set("upload_path", upload_path)
            .set_opt("is_public", is_public)
            .set_json("metadata", metadata)
            .times({"created_at", "updated_at"}, age_s)
            .run(exec);
    }
};

// The name is the same for every record by default, so tests that list or search several
// categories should name them.
struct Category {
    util::Uuid id = util::new_uuid();
    util::Uuid organization_id{};
    std::string name = "Drinks";
    std::optional<std::string> description{};
    std::optional<std::string> business_type{};
    std::optional<std::string> metadata{};   // JSON text
    int age_s = 0;

    util::Uuid insert(const SqlFn& exec) const {
        return Insert("categories")
            .set("id", id)
            .set("organization_id", organization_id)
            .set("name", name)
            .set_opt("description", description)
            .set_opt("business_type", business_type)
            .set_json("metadata", metadata)
            .times({"created_at", "updated_at"}, age_s)
            .run(exec);
    }
};

// Price is always written, 10 unless given, while cost is left to the schema; a test of margins
// should set both.
struct Product {
    util::Uuid id = util::new_uuid();
    util::Uuid organization_id{};
    // A random id that belongs to no seeded category, which is enough where the category plays no
    // part. Tests that join or filter by category must pass a real one.
    util::Uuid category_id = util::new_uuid();   // not checked against the categories
    std::optional<std::string> sku{};
    std::string name = "Product";
    std::optional<std::string> description{};
    double price = 10;
    std::optional<double> cost{};
    std::optional<std::string> business_type{};
    std::optional<std::string> image_url{};
    std::optional<std::string> printer_type{};
    std::optional<util::Uuid> unit_id{};
    std::optional<bool> has_ingredients{};
    std::optional<std::string> metadata{};   // JSON text
    std::optional<bool> is_active{};
    int age_s = 0;

    util::Uuid insert(const SqlFn& exec) const {
        return Insert("products")
            .set("id", id)
            .set("organization_id", organization_id)
            .set("category_id", category_id)
            .set_opt("sku", sku)
            .set("name", name)
            .set_opt("description", description)
            .set("price", price)
            .set_opt("cost", cost)
            .set_opt("business_type", business_type)
            .set_opt("image_url", image_url)
            .set_opt("printer_type", printer_type)
            .set_opt("unit_id", unit_id)
            .set_opt("has_ingredients", has_ingredients)
            .set_json("metadata", metadata)
            .set_opt("is_active", is_active)
            .times({"created_at", "updated_at"}, age_s)
            .run(exec);
    }
};

// A variant carries no organization of its own; it is tied to one through product_id, so the
// product is seeded first.
struct ProductVariant {
    util::Uuid id = util::new_uuid();
    util::Uuid product_id{};
    std::string name = "Regular";
    std::optional<double> price_modifier{};
    std::optional<double> cost{};
    std::optional<std::string> metadata{};   // JSON text
    int age_s = 0;

    util::Uuid insert(const SqlFn& exec) const {
        return Insert("product_variants")
            .set("id", id)
            .set("product_id", product_id)
            .set("name", name)
            .set_opt("price_modifier", price_modifier)
            .set_opt("cost", cost)
            .set_json("metadata", metadata)
            .times({"created_at", "updated_at"}, age_s)
            .run(exec);
    }
};

// A stock row (the table has no created_at).
struct Inventory {
    util::Uuid id = util::new_uuid();
    util::Uuid outlet_id{};
    util::Uuid product_id{};
    std::int64_t quantity = 0;
    std::optional<std::int64_t> reorder_level{};
    int age_s = 0;

    // Just updated_at is aged, because naming created_at would make the statement fail on this
    // table. quantity is always written, so an unspecified stock is an explicit 0 and not a column
    // default.
    util::Uuid insert(const SqlFn& exec) const {
        return Insert("inventory")
            .set("id", id)
            .set("outlet_id", outlet_id)
            .set("product_id", product_id)
            .set("quantity", quantity)
            .set_opt("reorder_level", reorder_level)
            .times({"updated_at"}, age_s)
            .run(exec);
    }
};

// Ties an ingredient to a product, with product_id and ingredient_id both expected from earlier
// inserts. Leaving outlet_id or variant_id unset keeps that column out of the statement, so the
// row names no particular outlet or variant.
struct ProductRecipe {
    util::Uuid id = util::new_uuid();
    util::Uuid organization_id{};
    std::optional<util::Uuid> outlet_id{};
    util::Uuid product_id{};
    std::optional<util::Uuid> variant_id{};
    util::Uuid ingredient_id{};
    double quantity = 1;
    std::optional<double> waste_percentage{};
    int age_s = 0;

    // quantity is written as given; waste_percentage is stored beside it and not worked into it.
    util::Uuid insert(const SqlFn& exec) const {
        return Insert("product_recipes")
            .set("id", id)
            .set("organization_id", organization_id)
            .set_opt("outlet_id", outlet_id)
            .set("product_id", product_id)
            .set_opt("variant_id", variant_id)
            .set("ingredient_id", ingredient_id)
            .set("quantity", quantity)
            .set_opt("waste_percentage", waste_percentage)
            .times({"created_at", "updated_at"}, age_s)
            .run(exec);
    }
};

// age_s moves created_at and updated_at but not deleted_at, which has to be given as its own time
// text. A test can so write a row that already carries a deletion time.
struct Unit {
    util::Uuid id = util::new_uuid();
    util::Uuid organization_id{};
    std::optional<util::Uuid> outlet_id{};
    std::string name = "gram";
    std::optional<std::string> abbreviation{};
    std::optional<bool> is_active{};
    std::optional<std::string> deleted_at{};   // timestamptz text
    int age_s = 0;

    util::Uuid insert(const SqlFn& exec) const {
        return Insert("units")
            .set("id", id)
            .set("organization_id", organization_id)
            .set_opt("outlet_id", outlet_id)
            .set("name", name)
            .set_opt("abbreviation", abbreviation)
            .set_opt("is_active", is_active)
            .set_opt("deleted_at", deleted_at, "::timestamptz")
            .times({"created_at", "updated_at"}, age_s)
            .run(exec);
    }
};

// The stock level is a column of this row, while a product's level lives in a separate Inventory
// row per outlet. Seeding stock = 5 writes the level alone and adds no ledger row to explain it.
struct Ingredient {
    util::Uuid id = util::new_uuid();
    util::Uuid organization_id{};
    std::optional<util::Uuid> outlet_id{};
    std::string name = "Sugar";
    util::Uuid unit_id = util::new_uuid();   // not checked against the units
    std::optional<double> cost{};
    std::optional<double> stock{};
    std::optional<bool> is_semi_finished{};
    std::optional<bool> is_active{};
    std::optional<std::string> metadata{};   // JSON text
    int age_s = 0;

    util::Uuid insert(const SqlFn& exec) const {
        return Insert("ingredients")
            .set("id", id)
            .set("organization_id", organization_id)
            .set_opt("outlet_id", outlet_id)
            .set("name", name)
            .set("unit_id", unit_id)
            .set_opt("cost", cost)
            .set_opt("stock", stock)
            .set_opt("is_semi_finished", is_semi_finished)
            .set_opt("is_active", is_active)
            .set_json("metadata", metadata)
            .times({"created_at", "updated_at"}, age_s)
            .run(exec);
    }
};

// Links two units for one ingredient. The ingredient, both units and created_by have no generated
// ids, so the test must supply all four.
struct IngredientUnitConverter {
    util::Uuid id = util::new_uuid();
    util::Uuid organization_id{};
    util::Uuid ingredient_id{};
    util::Uuid from_unit_id{};
    util::Uuid to_unit_id{};
    // Kept as text and cast to numeric in SQL, so a factor such as "0.001" never passes through a
    // double, which cannot hold it exactly.
    std::string conversion_factor = "1";   // numeric text, exact
    std::optional<bool> is_active{};
    util::Uuid created_by{};
    std::optional<util::Uuid> updated_by{};   // unset: created_by
    int age_s = 0;

    // updated_by is never left to a column default: without a value it repeats created_by, as for
    // a row nobody has edited since.
    util::Uuid insert(const SqlFn& exec) const {
        return Insert("ingredient_unit_converters")
            .set("id", id)
            .set("organization_id", organization_id)
            .set("ingredient_id", ingredient_id)
            .set("from_unit_id", from_unit_id)
            .set("to_unit_id", to_unit_id)
            .set("conversion_factor", conversion_factor, "::numeric")
            .set_opt("is_active", is_active)
            .set("created_by", created_by)
            .set("updated_by", updated_by.value_or(created_by))
            .times({"created_at", "updated_at"}, age_s)
            .run(exec);
    }
};

// A ledger row; created_at is the given timestamptz text, or now() less age_s.
struct InventoryMovement {
    // Movements are written as they stand and do not change the stock of the item they name; a
    // test that needs both to agree seeds both.
    util::Uuid id = util::new_uuid();
    util::Uuid organization_id{};
    util::Uuid outlet_id{};
    // Together with item_type this tells what moved. The default type is "product", so a movement
    // of an ingredient must set item_type as well as the id.
    util::Uuid item_id{};
    std::string item_type = "product";
    std::string movement_type = "in";
    double quantity = 0;
    // Neither level is worked out from quantity: a movement of 3 from a level of 5 needs
    // previous_quantity = 5 and new_quantity = 8 spelled out.
    std::optional<double> previous_quantity{};
    std::optional<double> new_quantity{};
    std::optional<double> unit_cost{};
    std::optional<double> total_cost{};
    std::optional<std::string> reference_type{};
    std::optional<util::Uuid> reference_id{};
    std::optional<util::Uuid> order_id{};
    std::optional<util::Uuid> payment_id{};
    util::Uuid user_id = util::new_uuid();
    std::optional<std::string> reason{};
    std::optional<std::string> notes{};
    std::optional<std::string> metadata{};   // JSON text
    std::optional<std::string> created_at{};
    int age_s = 0;

    // created_at is the one time column passed to times(), and a given text takes precedence over
    // age_s. That lets a test place movements at exact moments around a period's edge.
    util::Uuid insert(const SqlFn& exec) const {
        return Insert("inventory_movements")
            .set("id", id)
            .set("organization_id", organization_id)
            .set("outlet_id", outlet_id)
            .set("item_id", item_id)
            .set("item_type", item_type)
            .set("movement_type", movement_type)
            .set("quantity", quantity)
            .set_opt("previous_quantity", previous_quantity)
            .set_opt("new_quantity", new_quantity)
            .set_opt("unit_cost", unit_cost)
            .set_opt("total_cost", total_cost)
            .set_opt("reference_type", reference_type)
            .set_opt("reference_id", reference_id)
            .set_opt("order_id", order_id)
            .set_opt("payment_id", payment_id)
            .set("user_id", user_id)
            .set_opt("reason", reason)
            .set_opt("notes", notes)
            .set_json("metadata", metadata)
            .times({"created_at"}, age_s, created_at)
            .run(exec);
    }
};

// An order header alone; its lines are separate OrderItem rows. Amounts are not added up: a
// subtotal of 50000 with 5000 tax needs total_amount = 55000 from the test, or the total stays 0.
struct Order {
    util::Uuid id = util::new_uuid();
    util::Uuid organization_id{};
    util::Uuid outlet_id{};
    util::Uuid user_id = util::new_uuid();
    std::optional<util::Uuid> customer_id{};
    std::string order_number{};            // empty: "ORD-<first 8 of id>"
    std::optional<std::string> table_number{};
    std::string order_type = "dine_in";
    std::optional<std::string> status{};
    double subtotal = 0;
    double tax_amount = 0;
    std::optional<double> discount_amount{};
    double total_amount = 0;
    std::optional<double> total_cost{};
    std::optional<double> remaining_amount{};
    std::optional<std::string> payment_status{};
    std::optional<std::string> metadata{};   // JSON text
    // When given, this text is used for updated_at too, so a backdated order does not look
    // recently edited.
    std::optional<std::string> created_at{};
    int age_s = 0;

    // The fallback number is cut from the id, so orders seeded without one get different numbers
    // unless their ids share the first 8 characters. An order_number that is set is written
    // unchanged.
    util::Uuid insert(const SqlFn& exec) const {
        return Insert("orders")
            .set("id", id)
            .set("organization_id", organization_id)
            .set("outlet_id", outlet_id)
            .set("user_id", user_id)
            .set_opt("customer_id", customer_id)
            .set("order_number", order_number.empty() ? "ORD-" + util::to_string(id).substr(0, 8) : order_number)
            .set_opt("table_number", table_number)
            .set("order_type", order_type)
            .set_opt("status", status)
            .set("subtotal", subtotal)
            .set("tax_amount", tax_amount)
            .set_opt("discount_amount", discount_amount)
            .set("total_amount", total_amount)
            .set_opt("total_cost", total_cost)
            .set_opt("remaining_amount", remaining_amount)
            .set_opt("payment_status", payment_status)
            .set_json("metadata", metadata)
            .times({"created_at", "updated_at"}, age_s, created_at)
            .run(exec);
    }
};

// Prices and costs are independent fields: quantity 3 at unit_price 10 stores total_price 0 unless
// the test passes 30. There is no field for an exact time, so lines of a backdated order still
// carry times near now unless age_s is raised.
struct OrderItem {
    util::Uuid id = util::new_uuid();
    util::Uuid order_id{};
    util::Uuid product_id{};
    std::optional<util::Uuid> product_variant_id{};
    std::int64_t quantity = 1;
    double unit_price = 0;
    double total_price = 0;
    std::optional<double> unit_cost{};
    std::optional<double> total_cost{};
    std::optional<std::string> modifiers{};  // JSON text
    std::optional<std::string> notes{};
    std::optional<std::string> metadata{};   // JSON text
    std::optional<std::string> status{};
    int age_s = 0;

    util::Uuid insert(const SqlFn& exec) const {
        return Insert("order_items")
            .set("id", id)
            .set("order_id", order_id)
            .set("product_id", product_id)
            .set_opt("product_variant_id", product_variant_id)
            .set("quantity", quantity)
            .set("unit_price", unit_price)
            .set("total_price", total_price)
            .set_opt("unit_cost", unit_cost)
            .set_opt("total_cost", total_cost)
            .set_json("modifiers", modifiers)
            .set_opt("notes", notes)
            .set_json("metadata", metadata)
            .set_opt("status", status)
            .times({"created_at", "updated_at"}, age_s)
            .run(exec);
    }
};

// Records how much of an ingredient an order line used. The order, product and creator default to
// random ids, so a test about ingredient totals can name just the organization and the ingredient;
// one that joins to orders must pass real ids.
struct OrderIngredientTransaction {
    util::Uuid id = util::new_uuid();
    util::Uuid organization_id{};
    std::optional<util::Uuid> outlet_id{};
    util::Uuid order_id = util::new_uuid();
    std::optional<util::Uuid> order_item_id{};
    util::Uuid product_id = util::new_uuid();
    std::optional<util::Uuid> product_variant_id{};
    util::Uuid ingredient_id{};
    // The three quantities are stored separately and nothing checks them against each other.
    double gross_qty = 0;
    double net_qty = 0;
    double waste_qty = 0;
    std::string unit = "gram";
    // A fixed day, unrelated to age_s: a default row is dated 1 January 2024 even though its
    // created_at is now. Tests that filter by period must set it or ask for a range covering that
    // day.
    std::string transaction_date = "2024-01-01T00:00:00Z";   // timestamptz text
    util::Uuid created_by = util::new_uuid();
    int age_s = 0;

    util::Uuid insert(const SqlFn& exec) const {
        return Insert("order_ingredients_transactions")
            .set("id", id)
            .set("organization_id", organization_id)
            .set_opt("outlet_id", outlet_id)
            .set("order_id", order_id)
            .set_opt("order_item_id", order_item_id)
            .set("product_id", product_id)
            .set_opt("product_variant_id", product_variant_id)
            .set("ingredient_id", ingredient_id)
            .set("gross_qty", gross_qty)
            .set("net_qty", net_qty)
            .set("waste_qty", waste_qty)
            .set("unit", unit)
            .set("transaction_date", transaction_date, "::timestamptz")
            .set("created_by", created_by)
            .times({"created_at", "updated_at"}, age_s)
            .run(exec);
    }
};

// Seeded before the payments that should point at it. configuration is JSON text, so a plain word
// without quotes is rejected by the cast.
struct PaymentMethod {
    util::Uuid id = util::new_uuid();
    util::Uuid organization_id{};
    std::string name = "Cash";
    std::string type = "cash";
    std::optional<std::string> processor{};
    std::optional<std::string> configuration{};   // JSON text
    std::optional<bool> is_active{};
    int age_s = 0;

    util::Uuid insert(const SqlFn& exec) const {
        return Insert("payment_methods")
            .set("id", id)
            .set("organization_id", organization_id)
            .set("name", name)
            .set("type", type)
            .set_opt("processor", processor)
            .set_json("configuration", configuration)
            .set_opt("is_active", is_active)
            .times({"created_at", "updated_at"}, age_s)
            .run(exec);
    }
};

// Contact fields stay out of the statement unless set, so customers without an email or phone can
// be tested directly. Setting is_default writes the flag on this row and clears it on no other.
struct Customer {
    util::Uuid id = util::new_uuid();
    util::Uuid organization_id{};
    std::string name = "Customer";
    std::optional<std::string> email{};
    std::optional<std::string> phone{};
    std::optional<std::string> address{};
    std::optional<bool> is_default{};
    std::optional<bool> is_active{};
    int age_s = 0;

    util::Uuid insert(const SqlFn& exec) const {
        return Insert("customers")
            .set("id", id)
            .set("organization_id", organization_id)
            .set("name", name)
            .set_opt("email", email)
            .set_opt("phone", phone)
            .set_opt("address", address)
            .set_opt("is_default", is_default)
            .set_opt("is_active", is_active)
            .times({"created_at", "updated_at"}, age_s)
            .run(exec);
    }
};

// A table in an outlet, with the order it is serving where there is one. Status, order_id,
// start_time and payment_amount are independent, so an occupied table needs each of them set to
// match.
struct Table {
    util::Uuid id = util::new_uuid();
    util::Uuid organization_id{};
    util::Uuid outlet_id{};
    std::string table_name = "T1";
    std::optional<std::string> status{};
    std::optional<util::Uuid> order_id{};
    std::optional<std::string> start_time{};   // timestamptz text
    std::optional<double> payment_amount{};
    std::optional<std::int64_t> capacity{};
    std::optional<bool> is_active{};
    std::optional<std::string> metadata{};   // JSON text
    int age_s = 0;

    util::Uuid insert(const SqlFn& exec) const {
        return Insert("tables")
            .set("id", id)
            .set("organization_id", organization_id)
            .set("outlet_id", outlet_id)
            .set("table_name", table_name)
            .set_opt("status", status)
            .set_opt("order_id", order_id)
            .set_opt("start_time", start_time, "::timestamptz")
            .set_opt("payment_amount", payment_amount)
            .set_opt("capacity", capacity)
            .set_opt("is_active", is_active)
            .set_json("metadata", metadata)
            .times({"created_at", "updated_at"}, age_s)
            .run(exec);
    }
};

// Stores one payment without updating the order: payment_status and remaining_amount there keep
// what the Order record was given. The method id is random by default, which suits tests that do
// not look up the method.
struct Payment {
    util::Uuid id = util::new_uuid();
    util::Uuid order_id{};
    util::Uuid payment_method_id = util::new_uuid();
    double amount = 0;
    std::optional<std::string> status{};
    std::optional<std::string> split_type{};
    // Plain numbers with no check between them; the second of three parts is split_number = 2 and
    // split_total = 3.
    std::optional<std::int64_t> split_number{};
    std::optional<std::int64_t> split_total{};
    std::optional<std::string> created_at{};   // timestamptz text; else now() less age_s
    int age_s = 0;

    util::Uuid insert(const SqlFn& exec) const {
        return Insert("payments")
            .set("id", id)
            .set("order_id", order_id)
            .set("payment_method_id", payment_method_id)
            .set("amount", amount)
            .set_opt("status", status)
            .set_opt("split_type", split_type)
            .set_opt("split_number", split_number)
            .set_opt("split_total", split_total)
            .times({"created_at", "updated_at"}, age_s, created_at)
            .run(exec);
    }
};

// Accounting.
struct ChartOfAccountType {
    // This record names no organization, unlike ChartOfAccount and Account. It comes first in the
    // accounting chain: its id goes into ChartOfAccount, whose id in turn goes into Account.
    util::Uuid id = util::new_uuid();
    std::string name = "Assets";
    // The same for every record unless set, so a test that seeds several types should give each
    // its own code.
    std::string code = "AST";
    std::optional<std::string> description{};
    std::optional<bool> is_active{};
    int age_s = 0;
    std::optional<std::string> at{};   // timestamptz text of both times, instead of age_s

    util::Uuid insert(const SqlFn& exec) const {
        return Insert("chart_of_account_types")
            .set("id", id)
            .set("name", name)
            .set("code", code)
            .set_opt("description", description)
            .set_opt("is_active", is_active)
            .times({"created_at", "updated_at"}, age_s, at)
            .run(exec);
    }
};

// parent_id takes the id of a row seeded earlier and builds a tree; unset, the column is left out
// and the row names no parent. Code and name have fixed defaults, so siblings need their own.
struct ChartOfAccount {
    util::Uuid id = util::new_uuid();
    util::Uuid organization_id{};
    std::optional<util::Uuid> outlet_id{};
    util::Uuid chart_of_account_type_id{};
    std::optional<util::Uuid> parent_id{};
    std::string name = "Cash";
    std::string code = "1000";
    std::optional<std::string> description{};
    std::optional<bool> is_active{};
    std::optional<bool> is_system{};
    int age_s = 0;

    util::Uuid insert(const SqlFn& exec) const {
        return Insert("chart_of_accounts")
            .set("id", id)
            .set("organization_id", organization_id)
            .set_opt("outlet_id", outlet_id)
            .set("chart_of_account_type_id", chart_of_account_type_id)
            .set_opt("parent_id", parent_id)
            .set("name", name)
            .set("code", code)
            .set_opt("description", description)
            .set_opt("is_active", is_active)
            .set_opt("is_system", is_system)
            .times({"created_at", "updated_at"}, age_s)
            .run(exec);
    }
};

// A concrete account under a chart entry. The two balances are separate: an opening_balance of 100
// does not make current_balance 100, so a test that reads the current figure sets it directly.
struct Account {
    util::Uuid id = util::new_uuid();
    util::Uuid organization_id{};
    std::optional<util::Uuid> outlet_id{};
    util::Uuid chart_of_account_id{};
    std::string name = "Till";
    std::string number = "001";
    std::string account_type = "cash";
    std::optional<double> opening_balance{};
    std::optional<double> current_balance{};
    std::optional<std::string> description{};
    std::optional<bool> is_active{};
    std::optional<bool> is_system{};
    int age_s = 0;

    util::Uuid insert(const SqlFn& exec) const {
        return Insert("accounts")
            .set("id", id)
            .set("organization_id", organization_id)
            .set_opt("outlet_id", outlet_id)
            .set("chart_of_account_id", chart_of_account_id)
            .set("name", name)
            .set("number", number)
            .set("account_type", account_type)
            .set_opt("opening_balance", opening_balance)
            .set_opt("current_balance", current_balance)
            .set_opt("description", description)
            .set_opt("is_active", is_active)
            .set_opt("is_system", is_system)
            .times({"created_at", "updated_at"}, age_s)
            .run(exec);
    }
};

// Supplies the vendor_id for purchase orders that need a vendor that really exists. Two vendors
// made with defaults share the name "Vendor" and differ in id alone.
struct Vendor {
    util::Uuid id = util::new_uuid();
    util::Uuid organization_id{};
    std::string name = "Vendor";
    std::optional<std::string> email{};
    std::optional<std::string> contact_person{};
    std::optional<bool> is_active{};
    int age_s = 0;

    util::Uuid insert(const SqlFn& exec) const {
        return Insert("vendors")
            .set("id", id)
            .set("organization_id", organization_id)
            .set("name", name)
            .set_opt("email", email)
            .set_opt("contact_person", contact_person)
            .set_opt("is_active", is_active)
            .times({"created_at", "updated_at"}, age_s)
            .run(exec);
    }
};

// A purchase order without lines; dates are YYYY-MM-DD texts.
struct PurchaseOrder {
    util::Uuid id = util::new_uuid();
    util::Uuid organization_id{};
    util::Uuid vendor_id = util::new_uuid();   // not checked against the vendors
    // A constant, not drawn from the id, so a test with several purchase orders should number them
    // itself.
    std::string po_number = "PO-1";
    std::string transaction_date = "2024-01-01";
    std::string due_date = "2024-01-10";
    std::optional<std::string> reference{};
    std::optional<std::string> status{};
    std::optional<double> total_amount{};
    int age_s = 0;

    // The dates are cast to date, so a text that is no calendar day, such as 2024-02-30, fails the
    // insert. total_amount is stored as given, because the row has no lines to add up.
    util::Uuid insert(const SqlFn& exec) const {
        return Insert("purchase_orders")
            .set("id", id)
            .set("organization_id", organization_id)
            .set("vendor_id", vendor_id)
            .set("po_number", po_number)
            .set("transaction_date", transaction_date, "::date")
            .set("due_date", due_date, "::date")
            .set_opt("reference", reference)
            .set_opt("status", status)
            .set_opt("total_amount", total_amount)
            .times({"created_at", "updated_at"}, age_s)
            .run(exec);
    }
};

// Vouchers have a serial key (no id to give) and no times.
struct Voucher {
    std::string name = "Holder";
    std::string email = "holder@example.com";
    std::string phone_number = "0812345678";
    std::string voucher_code = "V1";
    std::optional<std::int64_t> winner_number{};
    std::optional<bool> is_winner{};

    // Returns the number the database assigned, not a UUID as the other builders do, so code that
    // handles builders in general must deduce the return type. Without times or an age_s, the age
    // of a voucher cannot be set here; order among vouchers can rest on the key or on
    // winner_number.
    std::int64_t insert(const SqlFn& exec) const {
        return Insert("vouchers")
            .set("name", name)
            .set("email", email)
            .set("phone_number", phone_number)
            .set("voucher_code", voucher_code)
            .set_opt("winner_number", winner_number)
            .set_opt("is_winner", is_winner)
            .run_serial(exec);
    }
};

}  // namespace pos::apitest::seed
