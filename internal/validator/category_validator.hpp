/*
 * Declares the category checks as an abstract interface with one stateless implementation, so
 * callers can depend on the interface alone. Requests come in by const reference, and an empty
 * optional means that the request passed.
 */
#pragma once
// Checks of the category requests; each answers the first rule broken
// ("303" for a missing value, "310" for an invalid one).

#include <optional>

#include "internal/contract/category_contract.hpp"
#include "internal/validator/check_failure.hpp"

namespace pos::validator {

class CategoryValidator {
public:
    // Virtual so that an implementation can be deleted through a pointer to this interface.
    virtual ~CategoryValidator() = default;
    virtual std::optional<CheckFailure> ValidateCreateCategoryRequest(const contract::CreateCategoryRequest& req) const = 0;
    virtual std::optional<CheckFailure> ValidateListCategoriesRequest(const contract::ListCategoriesRequest& req) const = 0;
    virtual std::optional<CheckFailure> ValidateUpdateCategoryRequest(const contract::UpdateCategoryRequest& req) const = 0;
};

class CategoryValidatorImpl : public CategoryValidator {
public:
    std::optional<CheckFailure> ValidateCreateCategoryRequest(const contract::CreateCategoryRequest& req) const override;
    std::optional<CheckFailure> ValidateListCategoriesRequest(const contract::ListCategoriesRequest& req) const override;
    std::optional<CheckFailure> ValidateUpdateCategoryRequest(const contract::UpdateCategoryRequest& req) const override;
};

}  // namespace pos::validator
