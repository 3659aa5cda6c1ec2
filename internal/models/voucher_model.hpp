#pragma once
// Domain records of the voucher lucky draw.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pos::models {

struct ListVouchersForSpinRequest {
    std::int64_t limit = 0;
};

// A voucher as a draw shows it: no e-mail, the phone number masked.
struct VoucherSpinResponse {
    std::string voucher_code;
    std::string name;
    std::string phone_number;
    bool is_winner = false;
};

struct ListVouchersForSpinResponse {
    std::vector<VoucherSpinResponse> vouchers;
    std::int64_t count = 0;
};

struct ListVouchersByRowsRequest {
    std::int64_t rows = 0;
    std::optional<std::int64_t> winner_number;
};

struct VoucherRow {
    std::int64_t row_number = 0;   // from 1
    std::vector<VoucherSpinResponse> vouchers;
};

struct ListVouchersByRowsResponse {
    std::vector<VoucherRow> rows;
    std::int64_t total_rows = 0;
    std::int64_t total_vouchers = 0;
};

// Every column, the phone number as stored.
struct VoucherResponse {
    std::int64_t id = 0;
    std::string name;
    std::string email;
    std::string phone_number;
    std::string voucher_code;
    std::int64_t winner_number = 0;
    bool is_winner = false;
};

struct PaginatedVoucherResponse {
    std::vector<VoucherResponse> data;
    std::int64_t total_count = 0;
    std::int64_t page = 0;
    std::int64_t limit = 0;
    std::int64_t total_pages = 0;
};

}  // namespace pos::models
