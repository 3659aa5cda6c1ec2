/*
 * Declares two independent pairs of abstract validator and implementation, one for products and
 * one for their variants, so code can depend on the abstract type alone. The product checks take
 * request types from contract, the variant checks take theirs from models. None of the classes has
 * fields, so calls need no order and an instance can be reused.
 */
#pragma once
// Request checks of the product routes (and of the variant operations, which
// no route reaches). Each gives the first failure, or nothing when the request
// passes. Lengths are counted in bytes.

#include <optional>

#include "internal/contract/product_contract.hpp"
#include "internal/models/product_model.hpp"
#include "internal/validator/check_failure.hpp"

namespace pos::validator {

class ProductValidator {
public:
    // Lets an implementation be destroyed through a pointer to this base.
    virtual ~ProductValidator() = default;
    virtual std::optional<CheckFailure> ValidateCreateProductRequest(const contract::CreateProductRequest& req) const = 0;
    virtual std::optional<CheckFailure> ValidateUpdateProductRequest(const contract::UpdateProductRequest& req) const = 0;
    // Unlike the other two, this one judges query values: paging first, then the price bounds and
    // their order.
    virtual std::optional<CheckFailure> ValidateListProductsRequest(const contract::ListProductsRequest& req) const = 0;
};

class ProductValidatorImpl : public ProductValidator {
public:
    std::optional<CheckFailure> ValidateCreateProductRequest(const contract::CreateProductRequest& req) const override;
    std::optional<CheckFailure> ValidateUpdateProductRequest(const contract::UpdateProductRequest& req) const override;
    std::optional<CheckFailure> ValidateListProductsRequest(const contract::ListProductsRequest& req) const override;
};

class ProductVariantValidator {
public:
    virtual ~ProductVariantValidator() = default;
    virtual std::optional<CheckFailure> ValidateCreateProductVariantRequest(
        const models::CreateProductVariantRequest& req) const = 0;
    // A request with none of its fields set is refused, so callers must send at least one change.
    virtual std::optional<CheckFailure> ValidateUpdateProductVariantRequest(
        const models::UpdateProductVariantRequest& req) const = 0;
};

class ProductVariantValidatorImpl : public ProductVariantValidator {
public:
    std::optional<CheckFailure> ValidateCreateProductVariantRequest(
        const models::CreateProductVariantRequest& req) const override;
    std::optional<CheckFailure> ValidateUpdateProductVariantRequest(
        const models::UpdateProductVariantRequest& req) const override;
};

}  // namespace pos::validator
