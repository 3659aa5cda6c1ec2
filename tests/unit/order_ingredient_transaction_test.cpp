// The pure rules of the ingredient-use ledger: the quantity rules, the sum per
// ingredient, the list filters' date texts and the request checks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/mappers/order_ingredient_transaction_mapper.hpp"
#include "internal/models/order_ingredient_transaction_model.hpp"
#include "internal/processor/order_ingredient_transaction_processor.hpp"
#include "internal/validator/order_ingredient_transaction_validator.hpp"

namespace pos {
namespace {

using models::QuantityRule;

// Two rules are tested in order: net must not exceed gross, then waste must equal their difference
// once both are rounded to three decimals. The first does not round: 0.1 against 0.1000001 breaks
// it though both would round to 0.100.
TEST(OrderIngredientTransactionsQuantityRules, GrossCoversNetAndWasteIsTheDifferenceAtStoredPrecision) {
    struct Case {
        double gross, net, waste;
        QuantityRule want;
    };
    // For gross 1 and net 0.5 the difference is 0.500: waste 0.4996 rounds to 0.500 and passes,
    // 0.499 stays 0.499 and fails. An exact comparison of doubles would already refuse 0.3, 0.1
    // and 0.2.
    const Case cases[] = {
        {5, 5, 0, QuantityRule::None},
        {2, 1.5, 0.5, QuantityRule::None},
        {0.3, 0.1, 0.2, QuantityRule::None},       // 0.3 - 0.1 is 0.19999999999999998 in binary
        {0.11, 0.1, 0.01, QuantityRule::None},     // 0.11 - 0.1 is 0.009999999999999995
        {1.001, 0.7, 0.301, QuantityRule::None},
        {1, 0.5, 0.4996, QuantityRule::None},      // equal once both are kept to three decimals
        {0, 0, 0, QuantityRule::None},             // zero and negative quantities are not refused here
        {-1, -2, 1, QuantityRule::None},
        {4, 5, 0, QuantityRule::GrossBelowNet},
        {4, 5, -1, QuantityRule::GrossBelowNet},   // the first rule is reported first
        {0.1, 0.1000001, 0, QuantityRule::GrossBelowNet},
        {5, 3, 1, QuantityRule::WasteMismatch},
        {1, 0.5, 0.499, QuantityRule::WasteMismatch},   // off by one in the last kept decimal
        {0.3, 0.1, 0.21, QuantityRule::WasteMismatch},
        {2, 1, 0, QuantityRule::WasteMismatch},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(models::BrokenQuantityRule(c.gross, c.net, c.waste), c.want)
            << c.gross << " / " << c.net << " / " << c.waste;
    }
    // The request validator's tests below expect these same texts, so a change of wording touches
    // both places.
    EXPECT_EQ(models::QuantityRuleText(QuantityRule::GrossBelowNet),
              "gross quantity must be greater than or equal to net quantity");
    EXPECT_EQ(models::QuantityRuleText(QuantityRule::WasteMismatch),
              "waste quantity must equal gross quantity minus net quantity");
}

entities::OrderIngredientTransaction row(const util::Uuid& ingredient, double gross, double net, double waste,
                                         const std::string& unit, const std::optional<std::string>& name) {
    entities::OrderIngredientTransaction t;
    t.ingredient_id = ingredient;
    t.gross_qty = gross;
    t.net_qty = net;
    t.waste_qty = waste;
    t.unit = unit;
    // Without a name the relation stays unset, which stands for a row whose ingredient no longer
    // exists; with one, the stub shares the row's ingredient id.
    if (name) {
        entities::Ingredient i;
        i.id = ingredient;
        i.name = *name;
        t.ingredient = i;
    }
    return t;
}

// Quantities are added as they stand, with no conversion between g and kg; the unit is taken from
// the ingredient's first row. Sugar gives gross 2 + 3 = 5, net 1.5 + 2.5 = 4 and waste 0.5 + 0.5 =
// 1, which is 1 / 5 = 20 percent of gross.
TEST(OrderIngredientTransactionsSummary, SumsPerIngredientWithTheOldestRowsUnit) {
    const auto sugar = util::new_uuid();
    const auto milk = util::new_uuid();
    const auto gone = util::new_uuid();
    // In the store's order: by ingredient, oldest first.
    const std::vector<entities::OrderIngredientTransaction> rows = {
        row(sugar, 2, 1.5, 0.5, "g", "Sugar"),
        row(sugar, 3, 2.5, 0.5, "kg", "Sugar"),
        row(milk, 0, 0, 0, "ml", "Milk"),
        row(gone, 1, 0.75, 0.25, "pcs", std::nullopt),
    };
    auto got = mappers::MapOrderIngredientTransactionSummary(rows);
    ASSERT_TRUE(got.has_value());
    ASSERT_EQ(got->size(), 3u);
    const auto& s = (*got)[0];
    EXPECT_EQ(s.ingredient_id, sugar);
    EXPECT_EQ(s.ingredient_name, "Sugar");
    EXPECT_EQ(s.total_gross_qty, 5);
    EXPECT_EQ(s.total_net_qty, 4);
    EXPECT_EQ(s.total_waste_qty, 1);
    EXPECT_EQ(s.waste_percentage, 20);
    EXPECT_EQ(s.unit, "g");
    EXPECT_EQ((*got)[1].ingredient_name, "Milk");
    EXPECT_EQ((*got)[1].waste_percentage, 0);   // no gross: no percentage
    EXPECT_EQ((*got)[2].ingredient_name, "");   // the ingredient row is gone
    // The percentage comes from the quantities alone, 0.25 / 1, so a missing ingredient does not
    // affect it.
    EXPECT_EQ((*got)[2].waste_percentage, 25);

    // Having no rows is an error to the caller, not an empty summary.
    EXPECT_FALSE(mappers::MapOrderIngredientTransactionSummary({}).has_value());
}

// The fraction is cut, not rounded: 07.9 seconds becomes 07. The +07:00 offset is kept rather than
// turned into UTC.
TEST(OrderIngredientTransactionsFilters, DatesAreWholeSecondsInTheirOwnOffset) {
    models::ListOrderIngredientTransactionsRequest req;
    req.start_date = *util::parse_rfc3339("2024-05-01T14:03:07.9+07:00");
    req.end_date = *util::parse_rfc3339("2024-05-02T01:00:00.123Z");
    req.ingredient_id = util::new_uuid();
    auto f = processor::OrderIngredientTransactionFiltersOf(req);
    EXPECT_EQ(f.start_date, "2024-05-01T14:03:07+07:00");
    EXPECT_EQ(f.end_date, "2024-05-02T01:00:00Z");
    EXPECT_EQ(f.ingredient_id, req.ingredient_id);
    EXPECT_FALSE(f.order_id.has_value());

    req.start_date = util::Timestamp{};   // a date given empty
    req.end_date.reset();
    f = processor::OrderIngredientTransactionFiltersOf(req);
    // A date that is present but empty still becomes a filter, with the year 1 text; an absent one
    // gives no filter.
    EXPECT_EQ(f.start_date, "0001-01-01T00:00:00Z");
    EXPECT_FALSE(f.end_date.has_value());
}

// Field rules run first and their failures are joined in one message; the quantity rules are
// reached once the fields pass. A gross of -1 with net 2 breaks the gross rule too, yet the
// expected text lists field failures alone.
TEST(OrderIngredientTransactionsValidator, FieldRulesThenQuantityRules) {
    validator::OrderIngredientTransactionValidatorImpl v;
    auto text = [](const Status& st) { return st ? std::string("ok") : st.error().text(); };

    // WasteQty is not in the list: an untouched waste passes, while gross and net have to be set.
    models::CreateOrderIngredientTransactionRequest create;
    EXPECT_EQ(text(v.ValidateCreateOrderIngredientTransactionRequest(create)),
              "validation failed: OrderID: is required, ProductID: is required, IngredientID: is required, "
              "GrossQty: is required, NetQty: is required, Unit: is required");
    // One id serves three fields; the validator checks that each is given, not that they differ.
    create.order_id = create.product_id = create.ingredient_id = util::new_uuid();
    create.gross_qty = -1;
    create.net_qty = 2;
    create.waste_qty = -0.5;
    create.unit = std::string(51, 'u');
    EXPECT_EQ(text(v.ValidateCreateOrderIngredientTransactionRequest(create)),
              "validation failed: GrossQty: must be greater than 0, WasteQty: must be greater than or equal to 0, "
              "Unit: must be at most 50");
    create.gross_qty = 0.3;
    create.net_qty = 0.1;
    create.waste_qty = 0.2;
    create.unit = "g";
    EXPECT_EQ(text(v.ValidateCreateOrderIngredientTransactionRequest(create)), "ok");
    // Waste 0.2 no longer matches 0.3 - 0.4 either, but the gross rule is reported first.
    create.net_qty = 0.4;
    EXPECT_EQ(text(v.ValidateCreateOrderIngredientTransactionRequest(create)),
              "gross quantity must be greater than or equal to net quantity");

    // An update carries just what changes, so an empty one passes, and a quantity rule applies
    // when each quantity it compares is in the request.
    models::UpdateOrderIngredientTransactionRequest update;
    EXPECT_EQ(text(v.ValidateUpdateOrderIngredientTransactionRequest(update)), "ok");
    update.net_qty = 3;   // alone: no quantity rule applies
    EXPECT_EQ(text(v.ValidateUpdateOrderIngredientTransactionRequest(update)), "ok");
    update.gross_qty = 2;
    EXPECT_EQ(text(v.ValidateUpdateOrderIngredientTransactionRequest(update)),
              "gross quantity must be greater than or equal to net quantity");
    update.gross_qty = 4;   // waste not given: the second rule does not apply
    EXPECT_EQ(text(v.ValidateUpdateOrderIngredientTransactionRequest(update)), "ok");
    // 4 - 3 = 1, so a waste of 2 is refused.
    update.waste_qty = 2;
    EXPECT_EQ(text(v.ValidateUpdateOrderIngredientTransactionRequest(update)),
              "waste quantity must equal gross quantity minus net quantity");
    update.waste_qty = -1;
    EXPECT_EQ(text(v.ValidateUpdateOrderIngredientTransactionRequest(update)),
              "validation failed: WasteQty: must be greater than or equal to 0");

    // Page and limit out of range are refused here, not corrected as ClampPageRequest does.
    models::ListOrderIngredientTransactionsRequest list;
    EXPECT_EQ(text(v.ValidateListOrderIngredientTransactionsRequest(list)),
              "validation failed: Page: must be at least 1, Limit: must be at least 1");
    list.page = 1;
    list.limit = 101;
    EXPECT_EQ(text(v.ValidateListOrderIngredientTransactionsRequest(list)),
              "validation failed: Limit: must be at most 100");
    list.limit = 100;
    // Midnight at +07:00 is 17:00 UTC on the day before, and dates are compared as instants:
    // 16:59:59Z is one second too early, while 17:00:00Z is equal and accepted.
    list.start_date = *util::parse_rfc3339("2024-05-02T00:00:00+07:00");
    list.end_date = *util::parse_rfc3339("2024-05-01T16:59:59Z");   // one second before the start
    EXPECT_EQ(text(v.ValidateListOrderIngredientTransactionsRequest(list)), "start date must be before end date");
    list.end_date = *util::parse_rfc3339("2024-05-01T17:00:00Z");   // the same instant
    EXPECT_EQ(text(v.ValidateListOrderIngredientTransactionsRequest(list)), "ok");
}

// min and gte both state a lower bound but are worded differently, and oneof gives just "is
// invalid", without listing its allowed values.
TEST(OrderIngredientTransactionsValidator, MessagesByTag) {
    const std::vector<std::pair<validator::FieldError, std::string>> cases = {
        {{"F", "required", ""}, "is required"},
        {{"F", "email", ""}, "must be a valid email address"},
        {{"F", "uuid", ""}, "must be a valid UUID"},
        {{"F", "min", "1"}, "must be at least 1"},
        {{"F", "max", "50"}, "must be at most 50"},
        {{"F", "len", "3"}, "must be exactly 3 characters long"},
        {{"F", "gt", "0"}, "must be greater than 0"},
        {{"F", "gte", "0"}, "must be greater than or equal to 0"},
        {{"F", "lt", "9"}, "must be less than 9"},
        {{"F", "lte", "9"}, "must be less than or equal to 9"},
        {{"F", "oneof", "a b"}, "is invalid"},
    };
    for (const auto& [err, want] : cases) EXPECT_EQ(validator::getValidationMessage(err), want) << err.tag;
}

}  // namespace
}  // namespace pos
