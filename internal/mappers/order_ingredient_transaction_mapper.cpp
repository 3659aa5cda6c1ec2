/*
 * Copies ingredient-use rows into replies and folds them into totals per ingredient. The summary
 * takes two passes: the first adds each row to its ingredient's entry, found through a map from
 * ingredient id to position, and the second works out the waste percentages from the finished
 * sums.
 */
#include "internal/mappers/order_ingredient_transaction_mapper.hpp"

#include <cstddef>
#include <map>

namespace pos::mappers {

models::OrderIngredientTransactionResponse MapOrderIngredientTransactionEntityToResponse(
    const entities::OrderIngredientTransaction& t) {
    models::OrderIngredientTransactionResponse r;
    r.id = t.id;
    r.organization_id = t.organization_id;
    r.outlet_id = t.outlet_id;
    r.order_id = t.order_id;
    r.order_item_id = t.order_item_id;
    r.product_id = t.product_id;
    r.product_variant_id = t.product_variant_id;
    r.ingredient_id = t.ingredient_id;
    r.gross_qty = t.gross_qty;
    r.net_qty = t.net_qty;
    r.waste_qty = t.waste_qty;
    r.unit = t.unit;
    r.transaction_date = t.transaction_date;
    r.created_by = t.created_by;
    r.created_at = t.created_at;
    r.updated_at = t.updated_at;
    return r;
}

std::vector<models::OrderIngredientTransactionResponse> MapOrderIngredientTransactionEntitiesToResponses(
    const std::vector<entities::OrderIngredientTransaction>& transactions) {
    std::vector<models::OrderIngredientTransactionResponse> out;
    out.reserve(transactions.size());
    for (const auto& t : transactions) out.push_back(MapOrderIngredientTransactionEntityToResponse(t));
    return out;
}

std::optional<std::vector<models::OrderIngredientTransactionSummary>> MapOrderIngredientTransactionSummary(
    const std::vector<entities::OrderIngredientTransaction>& transactions) {
    if (transactions.empty()) return std::nullopt;
    std::vector<models::OrderIngredientTransactionSummary> out;
    // Positions are kept instead of pointers, because push_back may move the elements of out. The
    // map serves lookup only; the order of the result comes from out.
    std::map<util::Uuid, std::size_t> index;   // ingredient id -> position in out
    for (const auto& t : transactions) {
        // The current size is the position the new entry will take, which holds only because an
        // insert is followed by exactly one push_back. For a known id, try_emplace changes nothing
        // and returns the stored position.
        auto [it, inserted] = index.try_emplace(t.ingredient_id, out.size());
        if (inserted) {
            models::OrderIngredientTransactionSummary s;
            s.ingredient_id = t.ingredient_id;
            // The name and unit are taken from the first row alone. Later rows add their
            // quantities without comparing or converting units, so the rows of one ingredient are
            // expected to share a unit.
            if (t.ingredient) s.ingredient_name = t.ingredient->name;
            s.total_gross_qty = t.gross_qty;
            s.total_net_qty = t.net_qty;
            s.total_waste_qty = t.waste_qty;
            s.unit = t.unit;
            out.push_back(std::move(s));
            continue;
        }
        auto& s = out[it->second];
        s.total_gross_qty += t.gross_qty;
        s.total_net_qty += t.net_qty;
        s.total_waste_qty += t.waste_qty;
    }
    for (auto& s : out) {
        // Computed from the sums, not averaged over rows: gross 10 and 30 with waste 1 and 5 give
        // 6 / 40 * 100 = 15, while the mean of the row percentages would be about 13.3. The test
        // also keeps a zero gross sum from being a divisor.
        if (s.total_gross_qty > 0) s.waste_percentage = s.total_waste_qty / s.total_gross_qty * 100;
    }
    return out;
}

}  // namespace pos::mappers
