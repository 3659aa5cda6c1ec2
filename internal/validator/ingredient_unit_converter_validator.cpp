/*
 * Tests unit conversion requests rule by rule and returns the first failure as a message with a
 * code, or nothing when the request passes. Converting and creating share one check of the three
 * ids; creating and updating share one lower bound for the factor. Missing ids carry the binding
 * code, the other failures the rule code.
 */
#include "internal/validator/ingredient_unit_converter_validator.hpp"

#include "internal/validator/paging.hpp"
#include "internal/util/text.hpp"

namespace pos::validator {

namespace {

// Rounded to six decimals, 0.0000005 becomes 0.000001 and is kept, while 0.0000004 would become 0
// and is refused.
constexpr double kSmallestStorableFactor = 0.0000005;

constexpr const char* kFactorMessage = "conversion_factor must be greater than 0";
constexpr const char* kSameUnitsMessage = "from_unit_id and to_unit_id must be different";

// The three ids every creation and conversion names.
std::optional<CheckFailure> check_ids(const util::Uuid& ingredient, const util::Uuid& from, const util::Uuid& to) {
    if (util::is_nil(ingredient)) return CheckFailed("ingredient_id is required", util::kCodeBinding);
    if (util::is_nil(from)) return CheckFailed("from_unit_id is required", util::kCodeBinding);
    if (util::is_nil(to)) return CheckFailed("to_unit_id is required", util::kCodeBinding);
    return std::nullopt;
}

}  // namespace

// Zero, negative numbers and NaN all compare false here, so one test covers them along with the
// too-small factors.
bool IsStorableConversionFactor(double factor) { return factor >= kSmallestStorableFactor; }

std::optional<CheckFailure> IngredientUnitConverterValidatorImpl::ValidateConvertUnitRequest(
    const contract::ConvertUnitRequest& req) const {
    if (auto bad = check_ids(req.ingredient_id, req.from_unit_id, req.to_unit_id)) return bad;
    // Equal units are accepted here, unlike on creation.
    if (req.quantity <= 0) return CheckFailed("quantity must be greater than 0", util::kCodeRule);
    return std::nullopt;
}

std::optional<CheckFailure> IngredientUnitConverterValidatorImpl::ValidateCreateIngredientUnitConverterRequest(
    const contract::CreateIngredientUnitConverterRequest& req) const {
    if (auto bad = check_ids(req.ingredient_id, req.from_unit_id, req.to_unit_id)) return bad;
    if (!IsStorableConversionFactor(req.conversion_factor)) return CheckFailed(kFactorMessage, util::kCodeRule);
    // Runs after the id checks, so two missing ids are reported as missing and not as equal units.
    if (req.from_unit_id == req.to_unit_id) return CheckFailed(kSameUnitsMessage, util::kCodeRule);
    return std::nullopt;
}

std::optional<CheckFailure> IngredientUnitConverterValidatorImpl::ValidateListIngredientUnitConvertersRequest(
    const contract::ListIngredientUnitConvertersRequest& req) const {
    if (auto bad = CheckPaging(req.page, req.limit, util::kCodeRule)) return bad;
    // An empty search means none was given, but a search of blanks only is refused: it is not
    // empty, yet trims to length 0.
    if (!req.search.empty() && util::TrimSpace(req.search).size() < 2) {
        return CheckFailed("search term must be at least 2 characters", util::kCodeRule);
    }
    return std::nullopt;
}

std::optional<CheckFailure> IngredientUnitConverterValidatorImpl::ValidateUpdateIngredientUnitConverterRequest(
    const contract::UpdateIngredientUnitConverterRequest& req) const {
    if (!req.from_unit_id && !req.to_unit_id && !req.conversion_factor && !req.is_active) {
        return CheckFailed("at least one field must be provided for update", util::kCodeRule);
    }
    if (req.conversion_factor && !IsStorableConversionFactor(*req.conversion_factor)) {
        return CheckFailed(kFactorMessage, util::kCodeRule);
    }
    // The units can be compared only when both are given; a request that changes one of them
    // passes this check.
    if (req.from_unit_id && req.to_unit_id && *req.from_unit_id == *req.to_unit_id) {
        return CheckFailed(kSameUnitsMessage, util::kCodeRule);
    }
    return std::nullopt;
}

}  // namespace pos::validator
