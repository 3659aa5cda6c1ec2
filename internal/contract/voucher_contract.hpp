#pragma once
// Request and reply shapes of the voucher routes. The requests are filled from
// the query string; the replies write their keys in declaration order.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "internal/util/json.hpp"

namespace pos::contract {

struct ListVouchersForSpinRequest {
    std::int64_t limit = 10;
};

struct ListVouchersByRowsRequest {
    std::int64_t rows = 4;
    std::optional<std::int64_t> winner_number;
};

// {"voucher_code","name","phone_number" (masked),"is_winner"}
struct VoucherSpinResponse {
    std::string voucher_code;
    std::string name;
    std::string phone_number;
    bool is_winner = false;
    util::Json to_json() const;
};

// {"vouchers" ([] when none),"count"}
struct ListVouchersForSpinResponse {
    std::vector<VoucherSpinResponse> vouchers;
    std::int64_t count = 0;
    util::Json to_json() const;
};

// {"row_number","vouchers" ([] for an empty row)}
struct VoucherRow {
    std::int64_t row_number = 0;
    std::vector<VoucherSpinResponse> vouchers;
    util::Json to_json() const;
};

// {"rows","total_rows","total_vouchers"}
struct ListVouchersByRowsResponse {
    std::vector<VoucherRow> rows;
    std::int64_t total_rows = 0;
    std::int64_t total_vouchers = 0;
    util::Json to_json() const;
};

// {"id","name","email","phone_number","voucher_code","winner_number","is_winner"}
struct VoucherResponse {
    std::int64_t id = 0;
    std::string name;
    std::string email;
    std::string phone_number;
    std::string voucher_code;
    std::int64_t winner_number = 0;
    bool is_winner = false;
    util::Json to_json() const;
};

// {"data" ([] when none),"total_count","page","limit","total_pages"}
struct PaginatedVoucherResponse {
    std::vector<VoucherResponse> data;
    std::int64_t total_count = 0;
    std::int64_t page = 0;
    std::int64_t limit = 0;
    std::int64_t total_pages = 0;
    util::Json to_json() const;
};

}  // namespace pos::contract
