#pragma once
// The vouchers table: entries of the lucky draw, shared by every organization
// (no organization or outlet column). Rows come into the table from outside;
// the system only sets is_winner.

#include <cstdint>
#include <string>

namespace pos::entities {

struct Voucher {
    std::int64_t id = 0;              // bigserial
    std::string name;                 // at most 100 characters
    std::string email;                // at most 255 characters
    std::string phone_number;         // at most 20 characters
    std::string voucher_code;         // at most 50 characters; not unique
    std::int64_t winner_number = 0;   // the group a rows draw selects by; 0 is the fallback group
    bool is_winner = false;

    static constexpr const char* TableName() { return "vouchers"; }
};

}  // namespace pos::entities
