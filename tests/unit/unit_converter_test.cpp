// The quantity conversion rule of ingredient unit converters, and the factors
// the converter checks accept.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "internal/repository/unit_conversion.hpp"
#include "internal/validator/ingredient_unit_converter_validator.hpp"

namespace pos {
namespace {

using util::Uuid;

// Exercises unit conversion against an in-memory set of factors in place of stored converters.
// Each test makes fresh unit ids, fills the fake with factors keyed by (from, to), and hands its
// lookup to the conversion functions. The fake also keeps the pairs it was asked for, which lets a
// test check how many reads a conversion needs. A last test covers which factors may be stored at
// all.
struct Units {
    Uuid kg = util::new_uuid(), g = util::new_uuid(), mg = util::new_uuid(), ingredient = util::new_uuid();
};

// A lookup over a fixed set of converters that records every pair it was asked for.
struct FakeConverters {
    std::map<std::pair<Uuid, Uuid>, double> factors;
    std::vector<std::pair<Uuid, Uuid>> asked;
    repository::ConverterFactorLookup lookup() {
        // Captures this, so the fake must outlive the lookup, and all lookups taken from one fake
        // add to the same record.
        return [this](const Uuid& from, const Uuid& to) -> std::optional<double> {
            asked.emplace_back(from, to);
            auto it = factors.find({from, to});
            if (it == factors.end()) return std::nullopt;
            return it->second;
        };
    }
};

TEST(UnitConvertersConversion, Rules) {
    Units u;
    struct Case {
        const char* name;
        std::map<std::pair<Uuid, Uuid>, double> factors;
        Uuid from, to;
        double quantity;
        std::optional<double> expected;   // nothing: no conversion
        // Factor expected from the reporting function, where 0 means there is none to show.
        double reported;
    };
    // The direct factor is tried first and multiplies; otherwise the opposite one divides, so 500
    // g with kg to g at 1000 gives 0.5 kg. When both exist the direct one decides: 500 * 0.002 is
    // 1, not 0.5. Two steps are never combined, so kg to mg fails even with g between them.
    const std::vector<Case> cases = {
        {"direct multiplies", {{{u.kg, u.g}, 1000}}, u.kg, u.g, 2.5, 2500, 1000},
        {"reverse divides", {{{u.kg, u.g}, 1000}}, u.g, u.kg, 500, 0.5, 0.001},
        {"direct wins over reverse", {{{u.kg, u.g}, 1000}, {{u.g, u.kg}, 0.002}}, u.g, u.kg, 500, 1, 0.002},
        {"same unit without converters", {}, u.g, u.g, 7.25, 7.25, 0},
        {"never chained", {{{u.kg, u.g}, 1000}, {{u.g, u.mg}, 1000}}, u.kg, u.mg, 1, std::nullopt, 0},
        {"no converter", {}, u.kg, u.g, 1, std::nullopt, 0},
        {"zero direct falls back to reverse", {{{u.kg, u.g}, 0}, {{u.g, u.kg}, 0.001}}, u.kg, u.g, 2, 2000, 1000},
        {"zero reverse is no converter", {{{u.g, u.kg}, 0}}, u.kg, u.g, 2, std::nullopt, 0},
        // Only a factor stored as 0 is passed over; any other stored factor is used as it is.
        {"negative direct factor multiplies", {{{u.kg, u.g}, -5}}, u.kg, u.g, 2, -10, -5},
        {"negative reverse factor divides", {{{u.kg, u.g}, -4}}, u.g, u.kg, 2, -0.5, -0.25},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        FakeConverters fake{tc.factors, {}};
        auto got = repository::ConvertQuantityWith(fake.lookup(), u.ingredient, tc.from, tc.to, tc.quantity);
        if (tc.expected) {
            ASSERT_TRUE(got.has_value()) << got.error().text();
            EXPECT_DOUBLE_EQ(*got, *tc.expected);
        } else {
            ASSERT_FALSE(got.has_value());
            EXPECT_EQ(got.error().text(), "no conversion found between units " + util::to_string(tc.from) + " and " +
                                              util::to_string(tc.to) + " for ingredient " +
                                              util::to_string(u.ingredient));
        }
        const double reported = repository::ReportedConversionFactor(fake.lookup(), tc.from, tc.to);
        // A reverse factor is reported as its reciprocal, 1 / 1000 being 0.001, so a stored 0 must
        // give 0 and not infinity.
        EXPECT_TRUE(std::isfinite(reported));
        EXPECT_DOUBLE_EQ(reported, tc.reported);
    }
}

TEST(UnitConvertersConversion, TheSameUnitReadsNothingAndTheDirectOneStops) {
    Units u;
    FakeConverters fake{{{{u.kg, u.g}, 1000}}, {}};
    ASSERT_TRUE(repository::ConvertQuantityWith(fake.lookup(), u.ingredient, u.g, u.g, 3));
    // Equal units return the quantity before any lookup is made.
    EXPECT_TRUE(fake.asked.empty());
    ASSERT_TRUE(repository::ConvertQuantityWith(fake.lookup(), u.ingredient, u.kg, u.g, 3));
    // The record is still empty before this conversion, so the single entry is the direct pair;
    // finding it means the reverse is not read.
    EXPECT_EQ(fake.asked.size(), 1u);
}

TEST(UnitConvertersConversion, FactorsStoredAsZeroAreRefused) {
    struct Case {
        double factor;
        bool storable;
    };
    // The limit lies where rounding to six decimals reaches zero: 0.0000005 rounds up to 0.000001,
    // but 0.00000049999 rounds to 0. Extra decimals alone are no reason to refuse, as 0.1234567
    // shows, and negative factors are refused here even though the conversion would use them.
    const std::vector<Case> cases = {
        {1000, true}, {0.1234567, true}, {0.000001, true}, {0.0000005, true},   // stored as 0.000001
        {0.00000049999, false}, {1e-9, false}, {0, false}, {-1, false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.factor);
        EXPECT_EQ(validator::IsStorableConversionFactor(tc.factor), tc.storable);
    }
}

}  // namespace
}  // namespace pos
