#pragma once
// The quantity conversion rule of ingredient unit converters, over a lookup of
// the factor of the ingredient's active converter between two units:
//   - the same unit on both sides: the quantity as it is, nothing looked up;
//   - else the converter from -> to: quantity times its factor;
//   - else the converter to -> from: quantity divided by its factor;
//   - else no conversion (never chained through a third unit).
// A converter whose stored factor is 0 (a factor too small for the column's six
// decimals is stored as 0) counts as no converter, so no conversion ever divides
// by zero or answers infinity. Any other stored factor is used as it is.

#include <functional>
#include <optional>
#include <string>

#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::repository {

// The factor of the ingredient's active converter from -> to, or nothing when
// there is none (or the lookup failed).
using ConverterFactorLookup = std::function<std::optional<double>(const util::Uuid& from, const util::Uuid& to)>;

// Whether a stored factor can take part in a conversion: any finite factor but 0.
bool IsUsableConversionFactor(double factor);

// "no conversion found between units <from> and <to> for ingredient <ingredient>"
std::string NoConversionMessage(const util::Uuid& from, const util::Uuid& to, const util::Uuid& ingredient);

// The converted quantity, or the no-conversion error.
Result<double> ConvertQuantityWith(const ConverterFactorLookup& lookup, const util::Uuid& ingredient_id,
                                   const util::Uuid& from, const util::Uuid& to, double quantity);

// The factor a conversion reports: the direct converter's, else 1 divided by
// the reverse converter's, else 0 (also for the same unit on both sides unless a
// converter from that unit to itself exists).
double ReportedConversionFactor(const ConverterFactorLookup& lookup, const util::Uuid& from, const util::Uuid& to);

}  // namespace pos::repository
