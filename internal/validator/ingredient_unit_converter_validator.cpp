#include "internal/validator/ingredient_unit_converter_validator.hpp"

#include "internal/util/text.hpp"

namespace pos::validator {

namespace {

constexpr double kSmallestStorableFactor = 0.0000005;

constexpr const char* kFactorMessage = "conversion_factor must be greater than 0";
constexpr const char* kSameUnitsMessage = "from_unit_id and to_unit_id must be different";

// The three ids every creation and conversion names.
std::optional<CheckFailure> check_ids(const util::Uuid& ingredient, const util::Uuid& from, const util::Uuid& to) {
    if (util::is_nil(ingredient)) return CheckFailure{"ingredient_id is required", "303"};
    if (util::is_nil(from)) return CheckFailure{"from_unit_id is required", "303"};
    if (util::is_nil(to)) return CheckFailure{"to_unit_id is required", "303"};
    return std::nullopt;
}

}  // namespace

bool IsStorableConversionFactor(double factor) { return factor >= kSmallestStorableFactor; }

std::optional<CheckFailure> IngredientUnitConverterValidatorImpl::ValidateConvertUnitRequest(
    const contract::ConvertUnitRequest& req) const {
    if (auto bad = check_ids(req.ingredient_id, req.from_unit_id, req.to_unit_id)) return bad;
    if (req.quantity <= 0) return CheckFailure{"quantity must be greater than 0", "304"};
    return std::nullopt;
}

std::optional<CheckFailure> IngredientUnitConverterValidatorImpl::ValidateCreateIngredientUnitConverterRequest(
    const contract::CreateIngredientUnitConverterRequest& req) const {
    if (auto bad = check_ids(req.ingredient_id, req.from_unit_id, req.to_unit_id)) return bad;
    if (!IsStorableConversionFactor(req.conversion_factor)) return CheckFailure{kFactorMessage, "304"};
    if (req.from_unit_id == req.to_unit_id) return CheckFailure{kSameUnitsMessage, "304"};
    return std::nullopt;
}

std::optional<CheckFailure> IngredientUnitConverterValidatorImpl::ValidateListIngredientUnitConvertersRequest(
    const contract::ListIngredientUnitConvertersRequest& req) const {
    if (req.page < 1) return CheckFailure{"page must be at least 1", "304"};
    if (req.limit < 1 || req.limit > 100) return CheckFailure{"limit must be between 1 and 100", "304"};
    if (!req.search.empty() && util::TrimSpace(req.search).size() < 2) {
        return CheckFailure{"search term must be at least 2 characters", "304"};
    }
    return std::nullopt;
}

std::optional<CheckFailure> IngredientUnitConverterValidatorImpl::ValidateUpdateIngredientUnitConverterRequest(
    const contract::UpdateIngredientUnitConverterRequest& req) const {
    if (!req.from_unit_id && !req.to_unit_id && !req.conversion_factor && !req.is_active) {
        return CheckFailure{"at least one field must be provided for update", "304"};
    }
    if (req.conversion_factor && !IsStorableConversionFactor(*req.conversion_factor)) {
        return CheckFailure{kFactorMessage, "304"};
    }
    if (req.from_unit_id && req.to_unit_id && *req.from_unit_id == *req.to_unit_id) {
        return CheckFailure{kSameUnitsMessage, "304"};
    }
    return std::nullopt;
}

}  // namespace pos::validator
