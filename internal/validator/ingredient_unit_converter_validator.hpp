#pragma once
// Checks of the unit converter requests; each answers the first rule broken.

#include <memory>
#include <optional>

#include "internal/contract/ingredient_unit_converter_contract.hpp"
#include "internal/validator/check_failure.hpp"

namespace pos::validator {

// The factor column keeps six decimals, so a factor below half a millionth
// would be stored as 0; such a factor is refused like a factor of 0.
bool IsStorableConversionFactor(double factor);

class IngredientUnitConverterValidator {
public:
    virtual ~IngredientUnitConverterValidator() = default;
    virtual std::optional<CheckFailure> ValidateConvertUnitRequest(const contract::ConvertUnitRequest& req) const = 0;
    virtual std::optional<CheckFailure> ValidateCreateIngredientUnitConverterRequest(
        const contract::CreateIngredientUnitConverterRequest& req) const = 0;
    virtual std::optional<CheckFailure> ValidateListIngredientUnitConvertersRequest(
        const contract::ListIngredientUnitConvertersRequest& req) const = 0;
    virtual std::optional<CheckFailure> ValidateUpdateIngredientUnitConverterRequest(
        const contract::UpdateIngredientUnitConverterRequest& req) const = 0;
};

class IngredientUnitConverterValidatorImpl : public IngredientUnitConverterValidator {
public:
    std::optional<CheckFailure> ValidateConvertUnitRequest(const contract::ConvertUnitRequest& req) const override;
    std::optional<CheckFailure> ValidateCreateIngredientUnitConverterRequest(
        const contract::CreateIngredientUnitConverterRequest& req) const override;
    std::optional<CheckFailure> ValidateListIngredientUnitConvertersRequest(
        const contract::ListIngredientUnitConvertersRequest& req) const override;
    std::optional<CheckFailure> ValidateUpdateIngredientUnitConverterRequest(
        const contract::UpdateIngredientUnitConverterRequest& req) const override;
};

}  // namespace pos::validator
