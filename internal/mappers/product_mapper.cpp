#include "internal/mappers/product_mapper.hpp"

namespace pos::mappers {

namespace {

util::JsonMap object_or_empty(const std::optional<util::JsonMap>& m) {
    return m ? *m : util::JsonMap::object();
}

}  // namespace

models::Product ProductEntityToModel(const entities::Product& p) {
    models::Product m;
    m.id = p.id;
    m.organization_id = p.organization_id;
    m.category_id = p.category_id;
    m.sku = p.sku;
    m.name = p.name;
    m.description = p.description;
    m.price = p.price;
    m.cost = p.cost;
    m.business_type = p.business_type;
    m.image_url = p.image_url;
    m.printer_type = p.printer_type;
    m.unit_id = p.unit_id;
    m.has_ingredients = p.has_ingredients;
    m.metadata = p.metadata;
    m.is_active = p.is_active;
    m.created_at = p.created_at;
    m.updated_at = p.updated_at;
    return m;
}

models::ProductVariant ProductVariantEntityToModel(const entities::ProductVariant& v) {
    models::ProductVariant m;
    m.id = v.id;
    m.product_id = v.product_id;
    m.name = v.name;
    m.price_modifier = v.price_modifier;
    m.cost = v.cost;
    m.metadata = v.metadata;
    m.created_at = v.created_at;
    m.updated_at = v.updated_at;
    return m;
}

models::ProductResponse ProductEntityToResponse(const entities::Product& p) {
    models::ProductResponse r;
    r.product = ProductEntityToModel(p);
    r.variants.reserve(p.variants.size());
    for (const auto& v : p.variants) r.variants.push_back(ProductVariantEntityToModel(v));
    return r;
}

contract::ProductVariantResponse ProductVariantToContract(const models::ProductVariant& v) {
    contract::ProductVariantResponse c;
    c.id = v.id;
    c.product_id = v.product_id;
    c.name = v.name;
    c.price_modifier = v.price_modifier;
    c.cost = v.cost;
    c.metadata = v.metadata;
    c.created_at = v.created_at;
    c.updated_at = v.updated_at;
    return c;
}

contract::ProductResponse ProductResponseToContract(const models::ProductResponse& r) {
    const auto& p = r.product;
    contract::ProductResponse c;
    c.id = p.id;
    c.organization_id = p.organization_id;
    c.category_id = p.category_id;
    c.sku = p.sku;
    c.name = p.name;
    c.description = p.description;
    c.price = p.price;
    c.cost = p.cost;
    c.business_type = p.business_type;
    c.image_url = p.image_url;
    c.printer_type = p.printer_type;
    c.metadata = p.metadata;
    c.is_active = p.is_active;
    c.created_at = p.created_at;
    c.updated_at = p.updated_at;
    c.variants.reserve(r.variants.size());
    for (const auto& v : r.variants) c.variants.push_back(ProductVariantToContract(v));
    return c;
}

contract::ProductResponse ProductEntityToContract(const entities::Product& p) {
    models::ProductResponse r;
    r.product = ProductEntityToModel(p);
    return ProductResponseToContract(r);
}

contract::ProductVariantResponse ProductVariantEntityToContract(const entities::ProductVariant& v) {
    return ProductVariantToContract(ProductVariantEntityToModel(v));
}

models::CreateProductRequest CreateProductRequestToModel(const contract::CreateProductRequest& r,
                                                         const util::Uuid& organization_id) {
    models::CreateProductRequest m;
    m.organization_id = organization_id;
    m.category_id = r.category_id;
    m.sku = r.sku;
    m.name = r.name;
    m.description = r.description;
    m.price = r.price;
    m.cost = r.cost;
    m.business_type = r.business_type.empty() ? std::string("restaurant") : r.business_type;
    m.image_url = r.image_url;
    m.printer_type = r.printer_type;
    m.metadata = object_or_empty(r.metadata);
    m.variants.reserve(r.variants.size());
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
