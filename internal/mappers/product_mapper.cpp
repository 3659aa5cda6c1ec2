/*
 * Converts products and their variants from records to domain shapes to replies, and create and
 * update requests to domain shapes. The record conversions own their by-value input and move texts
 * and metadata out of it, so the order of steps matters wherever one source feeds several
 * conversions. The request conversions read const input, so they copy, and they fill in defaults
 * for what was left out.
 */
#include "internal/mappers/product_mapper.hpp"

#include <utility>

namespace pos::mappers {

namespace {

// A present map is copied as it is; only an absent one is replaced, so later code receives a value
// rather than an optional.
util::JsonMap object_or_empty(const std::optional<util::JsonMap>& m) {
    return m ? *m : util::JsonMap::object();
}

}  // namespace

// Variants are not part of this shape: a caller that needs them must take them from the record
// first, as ProductEntityToResponse does.
models::Product ProductEntityToModel(entities::Product p) {
    models::Product m;
    m.id = p.id;
    m.organization_id = p.organization_id;
    m.category_id = p.category_id;
    m.sku = std::move(p.sku);
    m.name = std::move(p.name);
    m.description = std::move(p.description);
    m.price = p.price;
    m.cost = p.cost;
    m.business_type = std::move(p.business_type);
    m.image_url = std::move(p.image_url);
    m.printer_type = std::move(p.printer_type);
    m.unit_id = p.unit_id;
    m.has_ingredients = p.has_ingredients;
    m.metadata = std::move(p.metadata);
    m.is_active = p.is_active;
    m.created_at = p.created_at;
    m.updated_at = p.updated_at;
    return m;
}

models::ProductVariant ProductVariantEntityToModel(entities::ProductVariant v) {
    models::ProductVariant m;
    m.id = v.id;
    m.product_id = v.product_id;
    m.name = std::move(v.name);
    m.price_modifier = v.price_modifier;
    m.cost = v.cost;
    m.metadata = std::move(v.metadata);
    m.created_at = v.created_at;
    m.updated_at = v.updated_at;
    return m;
}

models::ProductResponse ProductEntityToResponse(entities::Product p) {
    models::ProductResponse r;
    r.variants.reserve(p.variants.size());
    // Variants are taken out before the product is moved on the next line; after that move,
    // p.variants could no longer be relied on to hold them.
    for (auto& v : p.variants) r.variants.push_back(ProductVariantEntityToModel(std::move(v)));
    r.product = ProductEntityToModel(std::move(p));
    return r;
}

contract::ProductVariantResponse ProductVariantToContract(models::ProductVariant v) {
    contract::ProductVariantResponse c;
    c.id = v.id;
    c.product_id = v.product_id;
    c.name = std::move(v.name);
    c.price_modifier = v.price_modifier;
    c.cost = v.cost;
    c.metadata = std::move(v.metadata);
    c.created_at = v.created_at;
    c.updated_at = v.updated_at;
    return c;
}

contract::ProductResponse ProductResponseToContract(models::ProductResponse r) {
    // A reference, so the moves below empty the parameter's own product instead of a copy. The
    // variants sit beside it in r and stay usable until the loop at the end.
    auto& p = r.product;
    contract::ProductResponse c;
    c.id = p.id;
    c.organization_id = p.organization_id;
    c.category_id = p.category_id;
    c.sku = std::move(p.sku);
    c.name = std::move(p.name);
    c.description = std::move(p.description);
    c.price = p.price;
    c.cost = p.cost;
    c.business_type = std::move(p.business_type);
    c.image_url = std::move(p.image_url);
    c.printer_type = std::move(p.printer_type);
    c.metadata = std::move(p.metadata);
    c.is_active = p.is_active;
    c.created_at = p.created_at;
    c.updated_at = p.updated_at;
    c.variants.reserve(r.variants.size());
    for (auto& v : r.variants) c.variants.push_back(ProductVariantToContract(std::move(v)));
    return c;
}

// Reuses the two-step path through the domain shape so that columns are mapped as in the product
// routes. r.variants is never filled, so the reply's variant list is empty even if the record had
// variants loaded.
contract::ProductResponse ProductEntityToContract(entities::Product p) {
    models::ProductResponse r;
    r.product = ProductEntityToModel(std::move(p));
    return ProductResponseToContract(std::move(r));
}

contract::ProductVariantResponse ProductVariantEntityToContract(entities::ProductVariant v) {
    return ProductVariantToContract(ProductVariantEntityToModel(std::move(v)));
}

models::CreateProductRequest CreateProductRequestToModel(const contract::CreateProductRequest& r) {
    models::CreateProductRequest m;
    m.category_id = r.category_id;
    m.sku = r.sku;
    m.name = r.name;
    m.description = r.description;
    m.price = r.price;
    m.cost = r.cost;
    // Only an empty type gets the default: "" becomes "restaurant", while "cafe" is kept as sent.
    m.business_type = r.business_type.empty() ? std::string("restaurant") : r.business_type;
    m.image_url = r.image_url;
    m.printer_type = r.printer_type;
    m.metadata = object_or_empty(r.metadata);
    m.variants.reserve(r.variants.size());
    // Variants keep the order of the request. Each gets its own metadata default, independent of
    // the product's, and none gets a product id here.
    for (const auto& v : r.variants) {
        models::CreateProductVariantRequest mv;
        mv.name = v.name;
        mv.price_modifier = v.price_modifier;
        mv.cost = v.cost;
        mv.metadata = object_or_empty(v.metadata);
        m.variants.push_back(std::move(mv));
    }
    m.initial_stock = r.initial_stock;
    m.reorder_level = r.reorder_level;
    m.create_inventory = r.create_inventory;
    return m;
}

// Besides metadata, the values pass on exactly as the request holds them, with no create defaults:
// an update gets no "restaurant" filled in. Variants, business type and initial stock are not
// carried.
models::UpdateProductRequest UpdateProductRequestToModel(const contract::UpdateProductRequest& r) {
    models::UpdateProductRequest m;
    m.category_id = r.category_id;
    m.sku = r.sku;
    m.name = r.name;
    m.description = r.description;
    m.price = r.price;
    m.cost = r.cost;
    m.image_url = r.image_url;
    m.printer_type = r.printer_type;
    m.metadata = object_or_empty(r.metadata);
    m.is_active = r.is_active;
    m.reorder_level = r.reorder_level;
    return m;
}

}  // namespace pos::mappers
