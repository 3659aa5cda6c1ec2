/*
 * Turns a quantity from one unit into another with factors fetched through a caller-supplied
 * lookup, so the rule itself touches no database. Both public calculations try from -> to before
 * to -> from and pass each answer through the same usability test.
 */
#include "internal/repository/unit_conversion.hpp"

#include <cmath>

namespace pos::repository {

namespace {

std::optional<double> usable(const ConverterFactorLookup& lookup, const util::Uuid& from, const util::Uuid& to) {
    auto factor = lookup(from, to);
    // A missing factor and an unusable one both come out as nothing, which lets callers move on to
    // the other direction.
    if (factor && IsUsableConversionFactor(*factor)) return factor;
    return std::nullopt;
}

}  // namespace

// NaN compares unequal to 0, so the finite test is what rejects it. Negative factors pass.
bool IsUsableConversionFactor(double factor) { return std::isfinite(factor) && factor != 0; }

std::string NoConversionMessage(const util::Uuid& from, const util::Uuid& to, const util::Uuid& ingredient) {
    return "no conversion found between units " + util::to_string(from) + " and " + util::to_string(to) +
           " for ingredient " + util::to_string(ingredient);
}

Result<double> ConvertQuantityWith(const ConverterFactorLookup& lookup, const util::Uuid& ingredient_id,
                                   const util::Uuid& from, const util::Uuid& to, double quantity) {
    if (from == to) return quantity;
    if (auto direct = usable(lookup, from, to)) return quantity * *direct;
    // With a stored kg -> g factor of 1000, 500 g to kg has only this converter and gives 500 /
    // 1000 = 0.5.
    if (auto reverse = usable(lookup, to, from)) return quantity / *reverse;
    return fail(Error::invalid(NoConversionMessage(from, to, ingredient_id)));
}

double ReportedConversionFactor(const ConverterFactorLookup& lookup, const util::Uuid& from, const util::Uuid& to) {
    if (auto direct = usable(lookup, from, to)) return *direct;
    if (auto reverse = usable(lookup, to, from)) return 1 / *reverse;
    // 0 can't be mistaken for a real direct factor, since usable never lets 0 through.
    return 0;
}

}  // namespace pos::repository
