#pragma once
// The products and product_variants tables: the sellable items of an
// organization's catalogue and the variants they are sold in.

#include <optional>
#include <string>
#include <vector>

#include "internal/entities/category_entity.hpp"
#include "internal/entities/inventory_entity.hpp"
#include "internal/entities/order_entity.hpp"
#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::entities {

struct ProductVariant {
    util::Uuid id{};
    util::Uuid product_id{};          // the variant belongs to its product's organization
    std::string name;                 // unique within the product (checked by the rules)
    double price_modifier = 0;        // added to the product's price; may be negative
    double cost = 0;                  // 0: the product's cost applies
    Metadata metadata = Metadata::object();
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    static constexpr const char* TableName() { return "product_variants"; }

    void BeforeCreate() {
        if (util::is_nil(id)) id = util::new_uuid();
    }
};

struct Product {
    util::Uuid id{};
    util::Uuid organization_id{};
    util::Uuid category_id{};
    std::optional<std::string> sku;           // null when none was given
    std::string name;
    std::optional<std::string> description;
    double price = 0;
    double cost = 0;
    std::string business_type;                // the table's default is 'restaurant'
    std::optional<std::string> image_url;
    std::string printer_type;                 // the table's default is 'kitchen'
    std::optional<util::Uuid> unit_id;
    bool has_ingredients = false;
    Metadata metadata = Metadata::object();   // a NULL column reads as {}
    bool is_active = true;
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    // Relations, filled only by the reads that say so.
    std::optional<Category> category;
    std::vector<ProductVariant> variants;
    std::vector<Inventory> inventory;
    std::vector<OrderItem> order_items;

    static constexpr const char* TableName() { return "products"; }

    void BeforeCreate() {
        if (util::is_nil(id)) id = util::new_uuid();
    }
};

}  // namespace pos::entities
