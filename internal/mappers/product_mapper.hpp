#pragma once
// Conversions between product rows, domain shapes and reply shapes.

#include <vector>

#include "internal/contract/product_contract.hpp"
#include "internal/entities/product_entity.hpp"
#include "internal/models/product_model.hpp"
#include "internal/util/uuid.hpp"

namespace pos::mappers {

models::Product ProductEntityToModel(const entities::Product& p);
models::ProductVariant ProductVariantEntityToModel(const entities::ProductVariant& v);
// The product with the variants loaded on it.
models::ProductResponse ProductEntityToResponse(const entities::Product& p);

contract::ProductVariantResponse ProductVariantToContract(const models::ProductVariant& v);
contract::ProductResponse ProductResponseToContract(const models::ProductResponse& p);
// The product's columns alone (no variants), as other replies embed a product.
contract::ProductResponse ProductEntityToContract(const entities::Product& p);
contract::ProductVariantResponse ProductVariantEntityToContract(const entities::ProductVariant& v);

// The domain request with the caller's organization and the create defaults:
// cost 0, business type "restaurant", metadata {} (also for each variant).
models::CreateProductRequest CreateProductRequestToModel(const contract::CreateProductRequest& r,
                                                         const util::Uuid& organization_id);
// The given keys; absent metadata becomes {} (which changes nothing).
models::UpdateProductRequest UpdateProductRequestToModel(const contract::UpdateProductRequest& r);

}  // namespace pos::mappers
