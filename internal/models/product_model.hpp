#pragma once
// Domain shapes of products and their variants.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "internal/constants/business_type.hpp"
#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::models {

struct ProductVariant {
    util::Uuid id{};
    util::Uuid product_id{};
    std::string name;
    double price_modifier = 0;
    double cost = 0;
    util::JsonMap metadata = util::JsonMap::object();
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
};

struct Product {
    util::Uuid id{};
    util::Uuid organization_id{};
    util::Uuid category_id{};
    std::optional<std::string> sku;
    std::string name;
    std::optional<std::string> description;
    double price = 0;
    double cost = 0;
    constants::BusinessType business_type;
    std::optional<std::string> image_url;
    std::string printer_type;
    std::optional<util::Uuid> unit_id;
    bool has_ingredients = false;
    util::JsonMap metadata = util::JsonMap::object();
    bool is_active = true;
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    // The price plus the variant's modifier, or the price alone without a variant.
    double GetFinalPrice(const ProductVariant* variant = nullptr) const {
        return variant ? price + variant->price_modifier : price;
    }
    // (price - cost) / price as a percentage; 0 for a price of exactly 0.
    double GetProfitMargin() const { return price == 0 ? 0 : (price - cost) / price * 100; }
    // A price above 0 and a cost from 0 up to below the price.
    bool IsValidPrice() const { return price > 0 && cost >= 0 && cost < price; }
};

using ProductVariantResponse = ProductVariant;

// A product as the product rules hand it on: its columns and its variants.
struct ProductResponse {
    Product product;
    std::vector<ProductVariantResponse> variants;
};

struct CreateProductVariantRequest {
    util::Uuid product_id{};
    std::string name;
    double price_modifier = 0;
    double cost = 0;
    util::JsonMap metadata = util::JsonMap::object();
};

struct UpdateProductVariantRequest {
    std::optional<std::string> name;
    std::optional<double> price_modifier;
    std::optional<double> cost;
    std::optional<util::JsonMap> metadata;
};

struct CreateProductRequest {
    util::Uuid category_id{};
    std::optional<std::string> sku;
    std::string name;
    std::optional<std::string> description;
    double price = 0;
    double cost = 0;
    constants::BusinessType business_type;
    std::optional<std::string> image_url;
    std::optional<std::string> printer_type;
    util::JsonMap metadata = util::JsonMap::object();
    std::vector<CreateProductVariantRequest> variants;
    std::optional<std::int64_t> initial_stock;
    std::optional<std::int64_t> reorder_level;
    bool create_inventory = false;
};

struct UpdateProductRequest {
    std::optional<util::Uuid> category_id;
    std::optional<std::string> sku;
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<double> price;
    std::optional<double> cost;
    std::optional<std::string> image_url;
    std::optional<std::string> printer_type;
    util::JsonMap metadata = util::JsonMap::object();   // merged key by key; empty changes nothing
    std::optional<bool> is_active;
    std::optional<std::int64_t> reorder_level;
};

}  // namespace pos::models
