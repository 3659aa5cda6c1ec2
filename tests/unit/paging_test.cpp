// The shared mechanics of lists: clamping a page request, assembling a paged
// query from fixed fragments and filter rules, and the cache of statements
// built at run time.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "internal/db/statement_cache.hpp"
#include "internal/models/paginated_response.hpp"
#include "internal/repository/filters.hpp"
#include "internal/repository/paged_query.hpp"

namespace pos {
namespace {

using models::ClampPageRequest;
using models::LimitClamp;

// A page below 1 becomes 1. The three clamps differ in the limit: kClampLimit turns 0 into 10 and
// 101 into 100, kClampLimitToMax turns both into 100, and kClampLimitToDefault turns values on
// either side of the range into 10.
TEST(PageClamp, CorrectsPageAndLimitAsEachListSays) {
    struct Case {
        const char* name;
        std::int64_t page, limit;
        LimitClamp clamp;
        std::int64_t want_page, want_limit;
    };
    const std::vector<Case> cases = {
        {"in range", 3, 25, models::kClampLimit, 3, 25},
        {"page 0", 0, 25, models::kClampLimit, 1, 25},
        {"negative page", -4, 25, models::kClampLimit, 1, 25},
        {"limit 0", 1, 0, models::kClampLimit, 1, 10},
        {"limit 100", 1, 100, models::kClampLimit, 1, 100},
        {"limit 101", 1, 101, models::kClampLimit, 1, 100},
        {"to max, limit 0", 1, 0, models::kClampLimitToMax, 1, 100},
        {"to max, limit 101", 1, 101, models::kClampLimitToMax, 1, 100},
        {"to default, limit -1", 1, -1, models::kClampLimitToDefault, 1, 10},
        {"to default, limit 101", 1, 101, models::kClampLimitToDefault, 1, 10},
        {"to default, limit 100", 1, 100, models::kClampLimitToDefault, 1, 100},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        const auto r = ClampPageRequest(tc.page, tc.limit, tc.clamp);
        EXPECT_EQ(r.page, tc.want_page);
        EXPECT_EQ(r.limit, tc.want_limit);
    }
    // A limit below 1 takes fallback and one over max takes above_max, so 51 gives 50 and 0 gives
    // 4.
    EXPECT_EQ(models::ClampLimit(51, {.fallback = 10, .max = 50, .above_max = 50}), 50);
    EXPECT_EQ(models::ClampLimit(0, {.fallback = 4, .max = 10, .above_max = 10}), 4);
}

// Conditions are joined by AND in call order, and each where takes one number for all its {p}
// marks: the first uses $1 twice, the one without a value uses none, the next gets $2.
TEST(PagedQuery, AssemblesCountPageAndRows) {
    repository::PagedQuery q("inventory", "inventory.id");
    q.join("JOIN products ON inventory.product_id = products.id");
    q.where("(products.name ILIKE {p} OR products.sku ILIKE {p})", "%tea%").where("inventory.quantity = 0");
    q.join("JOIN products ON inventory.product_id = products.id");  // kept once
    q.where("inventory.outlet_id = {p}", "o1").order_by("inventory.id");

    // The count leaves out ORDER BY, which cannot change the number of rows.
    EXPECT_EQ(q.count_sql(),
              "SELECT count(*) FROM inventory JOIN products ON inventory.product_id = products.id "
              "WHERE (products.name ILIKE $1 OR products.sku ILIKE $1) AND inventory.quantity = 0 "
              "AND inventory.outlet_id = $2");
    EXPECT_EQ(q.params().values().size(), 2u);

    const std::string select =
        "SELECT inventory.id FROM inventory JOIN products ON inventory.product_id = products.id "
        "WHERE (products.name ILIKE $1 OR products.sku ILIKE $1) AND inventory.quantity = 0 "
        "AND inventory.outlet_id = $2 ORDER BY inventory.id";
    // page_sql appends limit and offset to the parameters it is given, so a copy is passed and q
    // keeps its own two values for the next query.
    db::Params page = q.params();
    EXPECT_EQ(q.page_sql(10, 20, page), select + " LIMIT $3 OFFSET $4");
    ASSERT_EQ(page.values().size(), 4u);
    EXPECT_EQ(page.values()[2], "10");
    EXPECT_EQ(page.values()[3], "20");

    struct Bounds {
        std::optional<std::int64_t> limit, offset;
        std::string tail;
    };
    // An absent bound takes no number: OFFSET alone becomes $3, not $4, since numbering follows
    // the parameters already there.
    for (const auto& b : std::vector<Bounds>{{std::nullopt, std::nullopt, ""},
                                             {5, std::nullopt, " LIMIT $3"},
                                             {std::nullopt, 7, " OFFSET $3"},
                                             {5, 7, " LIMIT $3 OFFSET $4"}}) {
        SCOPED_TRACE(b.tail);
        db::Params rows = q.params();
        EXPECT_EQ(q.rows_sql(b.limit, b.offset, rows), select + b.tail);
    }
}

// The order of conditions does not depend on how the filters are written: x is listed before
// search, yet search comes first and takes $1. The same filters thus give the same SQL text, which
// suits a cache keyed by text.
TEST(Filters, RulesAddTheirConditionsInKeyOrder) {
    // A Flag rule adds its condition without a parameter, and just when the value reads as true;
    // false and maybe add nothing. Contains wraps the value in percent signs, ab becoming %ab%. A
    // join text shared by two rules is kept once.
    constexpr std::array<repository::FilterRule, 4> rules = {{
        {"flag", "t.done", repository::FilterValue::Flag},
        {"name", "t.name = {p}"},
        {"search", "(o.name ILIKE {p} OR t.note ILIKE {p})", repository::FilterValue::Contains, "JOIN o ON o.id = t.o"},
        {"x", "t.x >= {p}::int", repository::FilterValue::Exact, "JOIN o ON o.id = t.o"},
    }};
    struct Case {
        const char* name;
        repository::Filters filters;
        std::string count_sql;
        std::vector<std::optional<std::string>> values;
    };
    const std::vector<Case> cases = {
        {"none", {}, "SELECT count(*) FROM t", {}},
        {"flag true", {{"flag", "true"}, {"name", "a"}}, "SELECT count(*) FROM t WHERE t.done AND t.name = $1", {"a"}},
        {"flag false", {{"flag", "false"}, {"name", "a"}}, "SELECT count(*) FROM t WHERE t.name = $1", {"a"}},
        {"flag not a bool", {{"flag", "maybe"}}, "SELECT count(*) FROM t", {}},
        {"join once",
         {{"x", "3"}, {"search", "ab"}},
         "SELECT count(*) FROM t JOIN o ON o.id = t.o WHERE (o.name ILIKE $1 OR t.note ILIKE $1) AND t.x >= $2::int",
         {"%ab%", "3"}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        repository::PagedQuery q("t", "t.*");
        ASSERT_TRUE(repository::AddFilters(q, tc.filters, rules).has_value());
        EXPECT_EQ(q.count_sql(), tc.count_sql);
        EXPECT_EQ(q.params().values(), tc.values);
    }

    repository::PagedQuery q("t", "t.*");
    // A key without a rule makes AddFilters fail, even beside a known one. The last argument is
    // the start of the error text and has a default when left out.
    auto st = repository::AddFilters(q, {{"name", "a"}, {"t.name; DROP", "b"}}, rules, "unknown t filter: ");
    ASSERT_FALSE(st.has_value());
    EXPECT_EQ(st.error().text(), "unknown t filter: t.name; DROP");
    EXPECT_EQ(repository::AddFilters(q, {{"nope", "b"}}, rules).error().text(), "unknown filter column: nope");
}

// Texts are numbered from 1 within each prefix, so the same SQL under another prefix is a separate
// statement. The expected numbers hold only while nothing else in the process uses these two
// prefixes.
TEST(StatementCache, OneStatementPerTextNumberedByPrefix) {
    const auto& a = db::CachedStatement("test_cache_shape", "SELECT 1 FROM t WHERE a = $1");
    const auto& b = db::CachedStatement("test_cache_shape", "SELECT 1 FROM t WHERE b = $1");
    const auto& again = db::CachedStatement("test_cache_shape", "SELECT 1 FROM t WHERE a = $1");
    const auto& other = db::CachedStatement("test_cache_other", "SELECT 1 FROM t WHERE a = $1");
    // Addresses are compared: a repeated text gets the same object back, and earlier references
    // must stay valid as the cache grows.
    EXPECT_EQ(&a, &again);
    EXPECT_EQ(a.name(), "test_cache_shape_1");
    EXPECT_EQ(b.name(), "test_cache_shape_2");
    EXPECT_EQ(other.name(), "test_cache_other_1");
    EXPECT_EQ(b.sql(), "SELECT 1 FROM t WHERE b = $1");
}

}  // namespace
}  // namespace pos
