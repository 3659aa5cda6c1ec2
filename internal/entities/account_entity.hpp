#pragma once
// The accounts table: a numbered money account of an organization (or of one of
// its outlets) filed under a chart-of-account entry, with an opening balance and
// a current balance that only a client's balance setting changes.

#include <optional>
#include <string>

#include "internal/entities/chart_of_account_entity.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::entities {

// The kinds of account clients use; the rules store any text given.
inline constexpr const char* kAccountTypes[] = {"cash",  "wallet",    "bank",   "credit",  "debit",
                                                "asset", "liability", "equity", "revenue", "expense"};

struct Account {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::optional<util::Uuid> outlet_id;         // null for an account of the whole organization
    util::Uuid chart_of_account_id{};
    std::string name;                            // at most 255 characters
    std::string number;                          // at most 50; unique within (organization, outlet or none)
    std::string account_type;                    // at most 20 characters
    double opening_balance = 0;                  // numeric(15,2)
    double current_balance = 0;                  // numeric(15,2)
    std::optional<std::string> description;
    bool is_active = true;
    bool is_system = false;                      // a system account cannot be deleted
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    // Loaded on request, with its type (no parent or children).
    std::optional<ChartOfAccount> chart_of_account;

    static constexpr const char* TableName() { return "accounts"; }

    void BeforeCreate() {
        if (util::is_nil(id)) id = util::new_uuid();
    }
};

}  // namespace pos::entities
