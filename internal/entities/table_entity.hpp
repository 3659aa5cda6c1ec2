#pragma once
// The tables table: a dining table of an outlet, its place on the floor plan and
// its state. An occupied table names the order at it and when it sat down.

#include <cstdint>
#include <optional>
#include <string>

#include "internal/constants/table_status.hpp"
#include "internal/entities/order_entity.hpp"
#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::entities {

struct Table {
    util::Uuid id{};
    util::Uuid organization_id{};
    util::Uuid outlet_id{};
    std::string table_name;                 // not unique
    std::optional<util::Timestamp> start_time;
    constants::TableStatus status = std::string(constants::TableStatusAvailable);
    std::optional<util::Uuid> order_id;
    double payment_amount = 0;              // the amount given at the last release
    double position_x = 0;
    double position_y = 0;
    std::int64_t capacity = 4;
    bool is_active = true;
    util::JsonMap metadata = util::JsonMap::object();
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    // The order occupying the table, when the read loaded it (only an order of
    // the table's own organization is ever loaded).
    std::optional<Order> order;

    static constexpr const char* TableName() { return "tables"; }

    void BeforeCreate() {
        if (util::is_nil(id)) id = util::new_uuid();
    }

    bool IsAvailable() const { return status == constants::TableStatusAvailable; }
    bool IsOccupied() const { return status == constants::TableStatusOccupied; }
    bool CanBeOccupied() const {
        return status == constants::TableStatusAvailable || status == constants::TableStatusCleaning;
    }
};

}  // namespace pos::entities
