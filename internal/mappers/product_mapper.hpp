#pragma once
// Conversions between product rows, domain shapes and reply shapes. Each takes
// its input by value: pass an rvalue to move the texts and metadata along
// instead of copying them (the product list converts whole pages).

#include "internal/contract/product_contract.hpp"
#include "internal/entities/product_entity.hpp"
#include "internal/models/product_model.hpp"
#include "internal/util/uuid.hpp"

namespace pos::mappers {

models::Product ProductEntityToModel(entities::Product p);
models::ProductVariant ProductVariantEntityToModel(entities::ProductVariant v);
// The product with the variants loaded on it.
models::ProductResponse ProductEntityToResponse(entities::Product p);

contract::ProductVariantResponse ProductVariantToContract(models::ProductVariant v);
contract::ProductResponse ProductResponseToContract(models::ProductResponse p);
// The product's columns alone (no variants), as other replies embed a product.
contract::ProductResponse ProductEntityToContract(entities::Product p);
contract::ProductVariantResponse ProductVariantEntityToContract(entities::ProductVariant v);

// The domain request with the create defaults: cost 0, business type
// "restaurant", metadata {} (also for each variant).
models::CreateProductRequest CreateProductRequestToModel(const contract::CreateProductRequest& r);
// The given keys; absent metadata becomes {} (which changes nothing).
models::UpdateProductRequest UpdateProductRequestToModel(const contract::UpdateProductRequest& r);

}  // namespace pos::mappers
