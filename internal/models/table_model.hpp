#pragma once
// Domain shapes of dining tables: the requests of the table rules and their
// replies. A table's reply carries the order occupying it, cut down to the
// order's own columns (its lines and payments are never loaded with a table).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "internal/constants/table_status.hpp"
#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::models {

struct CreateTableRequest {
    util::Uuid outlet_id{};
    std::string table_name;
    double position_x = 0;
    double position_y = 0;
    std::int64_t capacity = 0;
    std::optional<util::JsonMap> metadata;
};

// Each field given replaces the stored one; a metadata map, even an empty one,
// replaces the stored map whole.
struct UpdateTableRequest {
    std::optional<std::string> table_name;
    std::optional<constants::TableStatus> status;
    std::optional<double> position_x;
    std::optional<double> position_y;
    std::optional<std::int64_t> capacity;
    std::optional<bool> is_active;
    std::optional<util::JsonMap> metadata;
};

struct ListTablesRequest {
    std::optional<util::Uuid> organization_id;
    std::optional<util::Uuid> outlet_id;
    std::optional<constants::TableStatus> status;
    std::optional<bool> is_active;
    std::string search;
    std::int64_t page = 1;
    std::int64_t limit = 100;
};

struct OccupyTableRequest {
    util::Uuid order_id{};
    util::Timestamp start_time{};
};

struct ReleaseTableRequest {
    double payment_amount = 0;
};

// The occupying order as a table shows it.
struct TableOrderResponse {
    util::Uuid id{};
    util::Uuid organization_id{};
    util::Uuid outlet_id{};
    util::Uuid user_id{};
    std::optional<util::Uuid> customer_id;
    std::string order_number;
    std::optional<std::string> table_number;
    std::string order_type;
    std::string status;
    double subtotal = 0;
    double tax_amount = 0;
    double discount_amount = 0;
    double total_amount = 0;
    util::JsonMap metadata = util::JsonMap::object();
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
};

struct TableResponse {
    util::Uuid id{};
    util::Uuid organization_id{};
    util::Uuid outlet_id{};
    std::string table_name;
    std::optional<util::Timestamp> start_time;
    constants::TableStatus status;
    std::optional<util::Uuid> order_id;
    double payment_amount = 0;
    double position_x = 0;
    double position_y = 0;
    std::int64_t capacity = 0;
    bool is_active = true;
    util::JsonMap metadata = util::JsonMap::object();
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
    std::optional<TableOrderResponse> order;   // empty when not loaded
};

struct ListTablesResponse {
    std::vector<TableResponse> tables;
    std::int64_t total_count = 0;
    std::int64_t page = 1;
    std::int64_t limit = 100;
    std::int64_t total_pages = 0;
};

}  // namespace pos::models
