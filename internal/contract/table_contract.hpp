#pragma once
// Request and reply shapes of the table routes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "internal/util/error.hpp"
#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::contract {

// A missing key leaves its field at zero (the checks refuse what they must).
struct CreateTableRequest {
    util::Uuid outlet_id{};
    std::string table_name;
    double position_x = 0;
    double position_y = 0;
    std::int64_t capacity = 0;
    std::optional<util::JsonMap> metadata;

    static Result<CreateTableRequest> FromJson(const nlohmann::json& body);
};

// A key that is missing or null leaves its field unchanged.
struct UpdateTableRequest {
    std::optional<std::string> table_name{};
    std::optional<std::string> status{};
    std::optional<double> position_x{};
    std::optional<double> position_y{};
    std::optional<std::int64_t> capacity{};
    std::optional<bool> is_active{};
    std::optional<util::JsonMap> metadata{};

    static Result<UpdateTableRequest> FromJson(const nlohmann::json& body);
};

struct OccupyTableRequest {
    util::Uuid order_id{};
    util::Timestamp start_time{};   // zero when absent

    static Result<OccupyTableRequest> FromJson(const nlohmann::json& body);
};

struct ReleaseTableRequest {
    double payment_amount = 0;

    static Result<ReleaseTableRequest> FromJson(const nlohmann::json& body);
};

// The list's query string as sent; organization_id is the caller's.
struct ListTablesQuery {
    util::Uuid organization_id{};
    std::string outlet_id{};
    std::string status{};
    std::string is_active{};
    std::string search{};
    std::int64_t page = 1;
    std::int64_t limit = 100;
};

// The order at a table: the order's shape with only its own columns filled.
struct TableOrderResponse {
    util::Uuid id{};
    std::string order_number;
    util::Uuid outlet_id{};
    util::Uuid user_id{};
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

    util::Json to_json() const;
};

struct TableResponse {
    util::Uuid id{};
    util::Uuid organization_id{};
    util::Uuid outlet_id{};
    std::string table_name;
    std::optional<util::Timestamp> start_time;   // left out when empty
    std::string status;
    std::optional<util::Uuid> order_id;          // left out when empty
    double payment_amount = 0;
    double position_x = 0;
    double position_y = 0;
    std::int64_t capacity = 0;
    bool is_active = true;
    util::JsonMap metadata = util::JsonMap::object();   // left out when empty
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
    std::optional<TableOrderResponse> order;     // left out when not loaded

    util::Json to_json() const;
};


// A list of tables as the outlet routes answer it ([] when none).
util::Json TablesToJson(const std::vector<TableResponse>& tables);

}  // namespace pos::contract
