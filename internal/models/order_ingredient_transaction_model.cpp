/*
 * Checks the three quantities of a ledger row and puts the outcome into words: BrokenQuantityRule
 * picks one rule, and QuantityRuleText turns that value into its message.
 */
#include "internal/models/order_ingredient_transaction_model.hpp"

#include "internal/util/dates.hpp"

namespace pos::models {

namespace {
constexpr int kStoredDecimals = 3;
}

QuantityRule BrokenQuantityRule(double gross, double net, double waste) {
    // Tested first, so gross 1, net 2, waste 0 gives GrossBelowNet, though the waste differs from
    // -1 as well.
    if (gross < net) return QuantityRule::GrossBelowNet;
    if (util::RoundToDecimalPlaces(waste, kStoredDecimals) !=
        util::RoundToDecimalPlaces(gross - net, kStoredDecimals)) {
        return QuantityRule::WasteMismatch;
    }
    return QuantityRule::None;
}

std::string_view QuantityRuleText(QuantityRule rule) {
    switch (rule) {
        case QuantityRule::GrossBelowNet: return "gross quantity must be greater than or equal to net quantity";
        case QuantityRule::WasteMismatch: return "waste quantity must equal gross quantity minus net quantity";
        case QuantityRule::None: break;
    }
    return "";
}

}  // namespace pos::models
