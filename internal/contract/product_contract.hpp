#pragma once
// Request and reply shapes of the product routes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "internal/contract/paged_list.hpp"
#include "internal/util/error.hpp"
#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::contract {

struct CreateProductVariantRequest {
    std::optional<util::Uuid> product_id;     // ignored: the variant belongs to the product being created
    std::string name;
    double price_modifier = 0;
    double cost = 0;
    std::optional<util::JsonMap> metadata;    // absent: an empty object
};

// The create body. Absent keys leave the zero values (absent texts are null).
struct CreateProductRequest {
    util::Uuid category_id{};
    std::optional<std::string> sku;
    std::string name;
    std::optional<std::string> description;
    double price = 0;
    double cost = 0;
    std::string business_type;
    std::optional<std::string> image_url;
    std::optional<std::string> printer_type;
    std::optional<util::JsonMap> metadata;
    std::optional<bool> is_active;            // read, never applied: a new product is active
    std::vector<CreateProductVariantRequest> variants;
    std::optional<std::int64_t> initial_stock;
    std::optional<std::int64_t> reorder_level;
    bool create_inventory = false;

    // Fails with the decoder's text (a "303").
    static Result<CreateProductRequest> FromJson(const nlohmann::json& body);
};

// The update body: a key that is absent or null leaves its field unset.
struct UpdateProductRequest {
    std::optional<util::Uuid> category_id;
    std::optional<std::string> sku;
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<double> price;
    std::optional<double> cost;
    std::optional<std::string> business_type;   // counts as given; never changes the product
    std::optional<std::string> image_url;
    std::optional<std::string> printer_type;
    std::optional<util::JsonMap> metadata;
    std::optional<bool> is_active;
    std::optional<std::int64_t> reorder_level;

    bool HasAnyField() const;
    static Result<UpdateProductRequest> FromJson(const nlohmann::json& body);
};

// Filled from the query string and the request context.
struct ListProductsRequest {
    util::Uuid organization_id{};
    std::int64_t page = 1;
    std::int64_t limit = 10;
    std::string search;
    std::string business_type;
    std::optional<util::Uuid> category_id;
    std::optional<bool> is_active;
    std::optional<double> min_price;
    std::optional<double> max_price;
};

struct ProductVariantResponse {
    util::Uuid id{};
    util::Uuid product_id{};
    std::string name;
    double price_modifier = 0;
    double cost = 0;
    util::JsonMap metadata = util::JsonMap::object();
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    util::Json to_json() const;
};

struct ProductResponse {
    util::Uuid id{};
    util::Uuid organization_id{};
    util::Uuid category_id{};
    std::optional<std::string> sku;
    std::string name;
    std::optional<std::string> description;
    double price = 0;
    double cost = 0;
    std::string business_type;
    std::optional<std::string> image_url;
    std::string printer_type;
    util::JsonMap metadata = util::JsonMap::object();
    bool is_active = true;
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
    std::vector<ProductVariantResponse> variants;   // "variants" is left out when empty

    util::Json to_json() const;
};

// {"products":[...],"total_count","page","limit","total_pages"}
struct ListProductsResponse : PagedList<ProductResponse> {
    util::Json to_json() const { return PagedList::to_json("products"); }
};

}  // namespace pos::contract
