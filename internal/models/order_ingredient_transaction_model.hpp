#pragma once
// Domain shapes of the ingredient-use ledger and its quantity rules.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::models {

struct CreateOrderIngredientTransactionRequest {
    util::Uuid order_id{};
    std::optional<util::Uuid> order_item_id;
    util::Uuid product_id{};
    std::optional<util::Uuid> product_variant_id;
    util::Uuid ingredient_id{};
    double gross_qty = 0;
    double net_qty = 0;
    double waste_qty = 0;
    std::string unit;
    std::optional<util::Timestamp> transaction_date;   // none: the time of recording
};

// Every field optional: an empty one leaves the stored value.
struct UpdateOrderIngredientTransactionRequest {
    std::optional<double> gross_qty;
    std::optional<double> net_qty;
    std::optional<double> waste_qty;
    std::optional<std::string> unit;
    std::optional<util::Timestamp> transaction_date;
};

// Filters of the list and the summary, and the list's paging. A date given
// empty is the zero time (util::Timestamp{}), which still counts as given.
struct ListOrderIngredientTransactionsRequest {
    std::optional<util::Uuid> order_id;
    std::optional<util::Uuid> order_item_id;
    std::optional<util::Uuid> product_id;
    std::optional<util::Uuid> product_variant_id;
    std::optional<util::Uuid> ingredient_id;
    std::optional<util::Timestamp> start_date;
    std::optional<util::Timestamp> end_date;
    std::int64_t page = 0;    // 0 or less: page 1
    std::int64_t limit = 0;   // 0 or less: 10 rows
};

// The stored row. Replies also carry the keys of the eight rows it names
// (organization, outlet, order, order line, product, variant, ingredient, user),
// always null: the domain row holds none of them.
struct OrderIngredientTransactionResponse {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::optional<util::Uuid> outlet_id;
    util::Uuid order_id{};
    std::optional<util::Uuid> order_item_id;
    util::Uuid product_id{};
    std::optional<util::Uuid> product_variant_id;
    util::Uuid ingredient_id{};
    double gross_qty = 0;
    double net_qty = 0;
    double waste_qty = 0;
    std::string unit;
    util::Timestamp transaction_date{};
    util::Uuid created_by{};
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
};

// Use and waste of one ingredient summed over rows.
struct OrderIngredientTransactionSummary {
    util::Uuid ingredient_id{};
    std::string ingredient_name;
    double total_gross_qty = 0;
    double total_net_qty = 0;
    double total_waste_qty = 0;
    double waste_percentage = 0;   // total waste / total gross * 100; 0 when gross is not positive
    std::string unit;              // the unit of the ingredient's oldest row
};

// ---- quantity rules ----

enum class QuantityRule {
    None,             // the three quantities are consistent
    GrossBelowNet,    // gross < net
    WasteMismatch,    // waste != gross - net
};

// The first rule the quantities break. Gross and net compare exactly; waste and
// gross - net compare after rounding both to three decimals, the precision rows
// are stored with, so 0.3 / 0.1 / 0.2 passes although 0.3 - 0.1 is not exactly
// 0.2 in binary floating point.
QuantityRule BrokenQuantityRule(double gross, double net, double waste);
// "gross quantity must be greater than or equal to net quantity",
// "waste quantity must equal gross quantity minus net quantity"; "" for None.
std::string_view QuantityRuleText(QuantityRule rule);

}  // namespace pos::models
