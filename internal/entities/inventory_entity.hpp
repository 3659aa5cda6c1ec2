#pragma once
// The inventory table: the stock of one product at one outlet, in whole units.
// A row belongs to a tenant through its outlet (it has no organization column).

#include <cstdint>
#include <memory>
#include <optional>

#include "internal/entities/outlet_entity.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::entities {

struct Product;  // product_entity.hpp

struct Inventory {
    util::Uuid id{};
    util::Uuid outlet_id{};
    util::Uuid product_id{};
    std::int64_t quantity = 0;
    std::int64_t reorder_level = 0;
    util::Timestamp updated_at{};

    // Relations, filled only by the reads that say so. The product carries its
    // category when attached.
    std::optional<Outlet> outlet;
    std::shared_ptr<Product> product;

    static constexpr const char* TableName() { return "inventory"; }

    void BeforeCreate() {
        if (util::is_nil(id)) id = util::new_uuid();
    }

    // At or below the reorder level (a row at 0 with level 0 is low).
    bool IsLowStock() const { return quantity <= reorder_level; }
    // Adds delta, storing 0 in place of a negative result.
    void UpdateQuantity(std::int64_t delta) {
        quantity += delta;
        if (quantity < 0) quantity = 0;
    }
};

}  // namespace pos::entities
