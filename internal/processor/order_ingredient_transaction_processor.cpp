/*
 * Writes, reads and lists ingredient ledger rows through the repositories, and works out from a
 * product's recipe which rows a sale would need. The create and update paths check the three
 * quantities first, then write, then read the row back and map it, so the caller gets the stored
 * state and not its own input. A failed ledger call comes back as an error prefixed with the step
 * that failed. List and summary requests share one conversion into store filters. Nothing is kept
 * between calls except the repositories, so the context and organization id travel with each call.
 */
#include "internal/processor/order_ingredient_transaction_processor.hpp"

#include <string>

#include "internal/mappers/order_ingredient_transaction_mapper.hpp"
#include "internal/util/dates.hpp"
#include "internal/util/time.hpp"

namespace pos::processor {

namespace {

// Decimals kept in the quantities that CalculateWasteQuantities proposes: a net of 0.12345 becomes
// 0.123. Quantities that arrive in a create or update request are stored without this rounding.
constexpr int kQuantityDecimals = 3;
// Text that filter_date hands to the store for a zero timestamp, in place of running the formatter
// on it.
constexpr const char* kZeroTimeText = "0001-01-01T00:00:00Z";
// Unit name for a proposed row when the ingredient has no unit id or its unit can't be read.
constexpr const char* kDefaultUnit = "unit";

// Turns the first broken quantity rule into an invalid-input error carrying the rule's text. The
// single create and the update use it; the bulk create calls BrokenQuantityRule itself because its
// message must also name the request's position.
Status check_quantities(double gross, double net, double waste) {
    const auto rule = models::BrokenQuantityRule(gross, net, waste);
    if (rule == models::QuantityRule::None) return ok();
    return fail(Error::invalid(std::string(models::QuantityRuleText(rule))));
}

// The record of a new row: its own id, the caller's organization, outlet (the
// all-zero id when the caller has none) and user, the request's date or now.
entities::OrderIngredientTransaction new_record(const models::CreateOrderIngredientTransactionRequest& req,
                                                const util::Uuid& organization_id, const util::Uuid& outlet_id,
                                                const util::Uuid& created_by) {
    entities::OrderIngredientTransaction t;
    // The id is made here and not by the store, which lets the create paths read a row back by
    // record.id straight after the insert.
    t.id = util::new_uuid();
    t.organization_id = organization_id;
    t.outlet_id = outlet_id;
    t.order_id = req.order_id;
    t.order_item_id = req.order_item_id;
    t.product_id = req.product_id;
    t.product_variant_id = req.product_variant_id;
    t.ingredient_id = req.ingredient_id;
    t.gross_qty = req.gross_qty;
    t.net_qty = req.net_qty;
    t.waste_qty = req.waste_qty;
    t.unit = req.unit;
    // A date in the request is kept as it is. Without one the row gets its own clock reading, so
    // undated rows of one bulk call may carry slightly different times.
    t.transaction_date = req.transaction_date ? *req.transaction_date : util::now_in_jakarta();
    t.created_by = created_by;
    return t;
}

std::string filter_date(const util::Timestamp& t) {
    return t.is_zero() ? std::string(kZeroTimeText) : util::format_rfc3339_seconds(t);
}

// Shared ending of the lookups by ingredient, order and order item: a failed read is passed on
// under the caller's prefix, and rows are mapped as one list. Finding no rows is not treated as an
// error here.
Result<std::vector<models::OrderIngredientTransactionResponse>> converted(
    Result<std::vector<entities::OrderIngredientTransaction>> rows, const char* prefix) {
    if (!rows) return fail(rows.error().wrap(prefix));
    return mappers::MapOrderIngredientTransactionEntitiesToResponses(*rows);
}

}  // namespace

repository::OrderIngredientTransactionFilters OrderIngredientTransactionFiltersOf(
    const models::ListOrderIngredientTransactionsRequest& req) {
    // Page and limit are not part of the filters. The list passes them separately, and the summary
    // therefore covers the matching rows whatever page the request names.
    repository::OrderIngredientTransactionFilters f;
    f.order_id = req.order_id;
    f.order_item_id = req.order_item_id;
    f.product_id = req.product_id;
    f.product_variant_id = req.product_variant_id;
    f.ingredient_id = req.ingredient_id;
    // The dates are optional, so each is tested before it is dereferenced. An absent date leaves
    // its filter unset, which differs from a zero date: that one is sent as text.
    if (req.start_date) f.start_date = filter_date(*req.start_date);
    if (req.end_date) f.end_date = filter_date(*req.end_date);
    return f;
}

Result<std::vector<models::OrderIngredientTransactionResponse>>
OrderIngredientTransactionProcessorImpl::BulkCreateOrderIngredientTransactions(
    const appcontext::Context& ctx, const std::vector<models::CreateOrderIngredientTransactionRequest>& transactions,
    const util::Uuid& organization_id, const util::Uuid& outlet_id, const util::Uuid& created_by) {
    // An empty request succeeds with an empty list and never reaches the repository.
    if (transactions.empty()) return std::vector<models::OrderIngredientTransactionResponse>{};

    std::vector<entities::OrderIngredientTransaction> records;
    records.reserve(transactions.size());
    // Checks and builds in one pass with no store call inside it, so a bad request late in the
    // list still leaves nothing written. The position is counted from 0: a fault in the third
    // request is reported as transaction 2.
    for (std::size_t i = 0; i < transactions.size(); ++i) {
        const auto& req = transactions[i];
        const auto rule = models::BrokenQuantityRule(req.gross_qty, req.net_qty, req.waste_qty);
        if (rule != models::QuantityRule::None) {
            return fail(Error::invalid(std::string(models::QuantityRuleText(rule)) + " for transaction " +
                                       std::to_string(i)));
        }
        records.push_back(new_record(req, organization_id, outlet_id, created_by));
    }

    if (auto st = orderIngredientTransactionRepo_->BulkCreate(ctx, records); !st) {
        return fail(st.error().wrap("failed to bulk create order ingredient transactions"));
    }

    // The rows are read back in one round trip (with the inserts, in a unit of work).
    std::vector<db::Pending<entities::OrderIngredientTransaction>> pending;
    // All reads are queued before the first get() below. Calling get() inside this loop would wait
    // for each answer before the next read is queued and lose the single round trip.
    pending.reserve(records.size());
    for (const auto& record : records) {
        pending.push_back(orderIngredientTransactionRepo_->QueueGetByID(ctx, record.id, organization_id));
    }
    std::vector<models::OrderIngredientTransactionResponse> out;
    out.reserve(records.size());
    // pending[i] belongs to records[i], which was built from transactions[i], so the responses
    // come out in the order of the requests. One failed read fails the call as a whole, even
    // though the insert before it succeeded.
    for (std::size_t i = 0; i < records.size(); ++i) {
        auto stored = pending[i].get();
        if (!stored) {
            return fail(stored.error().wrap("failed to get created order ingredient transaction " + std::to_string(i)));
        }
        out.push_back(mappers::MapOrderIngredientTransactionEntityToResponse(*stored));
    }
    return out;
}

Result<std::vector<models::CreateOrderIngredientTransactionRequest>>
OrderIngredientTransactionProcessorImpl::CalculateWasteQuantities(const appcontext::Context& ctx,
                                                                  const util::Uuid& product_id, double quantity,
                                                                  const util::Uuid& organization_id) {
    // Only proposes rows and writes none: the result has the type the create methods accept, with
    // order and product ids left for the caller to fill in. A product without recipe lines gives
    // an empty list.
    auto recipes = productRecipeRepo_->GetByProductID(ctx, product_id, organization_id);
    if (!recipes) return fail(recipes.error().wrap("failed to get product recipes"));

    // Kept parallel to the recipe lines, so ingredients[i] is the ingredient of recipe i in the
    // loop below. An ingredient that can't be read ends the call before a row is calculated,
    // because its unit would be unknown.
    std::vector<entities::Ingredient> ingredients;
    ingredients.reserve(recipes->size());
    for (const auto& recipe : *recipes) {
        auto ingredient = ingredientRepo_->GetByID(ctx, recipe.ingredient_id, organization_id);
        if (!ingredient) {
            return fail(ingredient.error().wrap("failed to get ingredient " + util::to_string(recipe.ingredient_id)));
        }
        ingredients.push_back(std::move(*ingredient));
    }

    std::vector<models::CreateOrderIngredientTransactionRequest> out;
    out.reserve(recipes->size());
    for (std::size_t i = 0; i < recipes->size(); ++i) {
        const auto& recipe = (*recipes)[i];
        // The waste percentage is added on top of the net amount, not taken out of the gross. With
        // 0.2 per unit, 3 units sold and 10 percent waste, net is 0.6, gross is 0.6 * 1.1 = 0.66
        // and waste is 0.06.
        const double net = recipe.quantity * quantity;
        const double gross = net * (1 + recipe.waste_percentage / 100);
        const double waste = gross - net;
        models::CreateOrderIngredientTransactionRequest req;
        req.ingredient_id = recipe.ingredient_id;
        // Each figure is rounded from its own unrounded value. The waste was taken from the
        // unrounded gross and net above, so rounding errors don't build up from one figure to the
        // next.
        req.gross_qty = util::RoundToDecimalPlaces(gross, kQuantityDecimals);
        req.net_qty = util::RoundToDecimalPlaces(net, kQuantityDecimals);
        req.waste_qty = util::RoundToDecimalPlaces(waste, kQuantityDecimals);
        req.unit = kDefaultUnit;
        // A missing unit is not a reason to fail: a nil id skips the lookup, and a failed lookup
        // leaves the default name in place. This is the one repository error here that the caller
        // does not get to see.
        if (!util::is_nil(ingredients[i].unit_id)) {
            if (auto unit = unitRepo_->GetByID(ctx, ingredients[i].unit_id, organization_id)) req.unit = unit->name;
        }
        out.push_back(std::move(req));
    }
    return out;
}

Result<models::OrderIngredientTransactionResponse> OrderIngredientTransactionProcessorImpl::CreateOrderIngredientTransaction(
    const appcontext::Context& ctx, const models::CreateOrderIngredientTransactionRequest& request,
    const util::Uuid& organization_id, const util::Uuid& outlet_id, const util::Uuid& created_by) {
    // The rules are checked before a record is built, so a refused request causes no store call.
    if (auto st = check_quantities(request.gross_qty, request.net_qty, request.waste_qty); !st) {
        return fail(st.error());
    }
    auto record = new_record(request, organization_id, outlet_id, created_by);
    if (auto st = orderIngredientTransactionRepo_->Create(ctx, record); !st) {
        return fail(st.error().wrap("failed to create order ingredient transaction"));
    }
    // Reads by the id generated in new_record and within the same organization, so the response
    // shows the row as the store holds it.
    auto stored = orderIngredientTransactionRepo_->GetByID(ctx, record.id, organization_id);
    if (!stored) return fail(stored.error().wrap("failed to get created order ingredient transaction"));
    return mappers::MapOrderIngredientTransactionEntityToResponse(*stored);
}

Status OrderIngredientTransactionProcessorImpl::DeleteOrderIngredientTransaction(const appcontext::Context& ctx,
                                                                                 const util::Uuid& id,
                                                                                 const util::Uuid& organization_id) {
    if (auto st = orderIngredientTransactionRepo_->Delete(ctx, id, organization_id); !st) {
        return fail(st.error().wrap("failed to delete order ingredient transaction"));
    }
    return ok();
}

Result<models::OrderIngredientTransactionResponse> OrderIngredientTransactionProcessorImpl::GetOrderIngredientTransactionByID(
    const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) {
    auto stored = orderIngredientTransactionRepo_->GetByID(ctx, id, organization_id);
    if (!stored) return fail(stored.error().wrap("failed to get order ingredient transaction"));
    return mappers::MapOrderIngredientTransactionEntityToResponse(*stored);
}

Result<std::optional<std::vector<models::OrderIngredientTransactionSummary>>>
OrderIngredientTransactionProcessorImpl::GetOrderIngredientTransactionSummary(
    const appcontext::Context& ctx, const models::ListOrderIngredientTransactionsRequest& request,
    const util::Uuid& organization_id) {
    // Uses the same filters as the list, so one request describes the same selection for both.
    auto rows = orderIngredientTransactionRepo_->GetSummary(ctx, organization_id,
                                                            OrderIngredientTransactionFiltersOf(request));
    if (!rows) return fail(rows.error().wrap("failed to get order ingredient transaction summary"));
    return mappers::MapOrderIngredientTransactionSummary(*rows);
}

Result<std::vector<models::OrderIngredientTransactionResponse>>
OrderIngredientTransactionProcessorImpl::GetOrderIngredientTransactionsByIngredient(const appcontext::Context& ctx,
                                                                                    const util::Uuid& ingredient_id,
                                                                                    const util::Uuid& organization_id) {
    return converted(orderIngredientTransactionRepo_->GetByIngredientID(ctx, ingredient_id, organization_id),
                     "failed to get order ingredient transactions by ingredient");
}

Result<std::vector<models::OrderIngredientTransactionResponse>>
OrderIngredientTransactionProcessorImpl::GetOrderIngredientTransactionsByOrder(const appcontext::Context& ctx,
                                                                               const util::Uuid& order_id,
                                                                               const util::Uuid& organization_id) {
    return converted(orderIngredientTransactionRepo_->GetByOrderID(ctx, order_id, organization_id),
                     "failed to get order ingredient transactions by order");
}

Result<std::vector<models::OrderIngredientTransactionResponse>>
OrderIngredientTransactionProcessorImpl::GetOrderIngredientTransactionsByOrderItem(const appcontext::Context& ctx,
                                                                                   const util::Uuid& order_item_id,
                                                                                   const util::Uuid& organization_id) {
    return converted(orderIngredientTransactionRepo_->GetByOrderItemID(ctx, order_item_id, organization_id),
                     "failed to get order ingredient transactions by order item");
}

Result<std::pair<std::vector<models::OrderIngredientTransactionResponse>, std::int64_t>>
OrderIngredientTransactionProcessorImpl::ListOrderIngredientTransactions(
    const appcontext::Context& ctx, const models::ListOrderIngredientTransactionsRequest& request,
    const util::Uuid& organization_id) {
    // A page or limit of zero or below counts as not given: page -2 with limit 0 reads page 1 with
    // 10 rows. The store is thus never handed a non-positive value.
    const std::int64_t page = request.page > 0 ? request.page : 1;
    const std::int64_t limit = request.limit > 0 ? request.limit : 10;
    auto rows = orderIngredientTransactionRepo_->List(ctx, organization_id, OrderIngredientTransactionFiltersOf(request),
                                                      page, limit);
    if (!rows) return fail(rows.error().wrap("failed to list order ingredient transactions"));
    return std::pair{mappers::MapOrderIngredientTransactionEntitiesToResponses(rows->rows), rows->total};
}

Result<models::OrderIngredientTransactionResponse> OrderIngredientTransactionProcessorImpl::UpdateOrderIngredientTransaction(
    const appcontext::Context& ctx, const util::Uuid& id, const models::UpdateOrderIngredientTransactionRequest& request,
    const util::Uuid& organization_id) {
    // The stored row is loaded first because a request may hold only some of the fields. The merge
    // happens on this copy, and the copy is what gets checked and written.
    auto row = orderIngredientTransactionRepo_->GetByID(ctx, id, organization_id);
    if (!row) return fail(row.error().wrap("failed to get order ingredient transaction"));

    // Presence decides, not the value: a given 0 replaces the stored quantity, while an absent
    // field leaves it alone.
    if (request.gross_qty) row->gross_qty = *request.gross_qty;
    if (request.net_qty) row->net_qty = *request.net_qty;
    if (request.waste_qty) row->waste_qty = *request.waste_qty;
    if (request.unit) row->unit = *request.unit;
    if (request.transaction_date) row->transaction_date = *request.transaction_date;
    // A request that changes one quantity must still leave the three consistent.
    if (auto st = check_quantities(row->gross_qty, row->net_qty, row->waste_qty); !st) return fail(st.error());

    // Reached only when the merged quantities passed the check, so a refused change leaves the
    // stored row as it was.
    if (auto st = orderIngredientTransactionRepo_->Update(ctx, *row); !st) {
        return fail(st.error().wrap("failed to update order ingredient transaction"));
    }
    auto stored = orderIngredientTransactionRepo_->GetByID(ctx, id, organization_id);
    if (!stored) return fail(stored.error().wrap("failed to get updated order ingredient transaction"));
    return mappers::MapOrderIngredientTransactionEntityToResponse(*stored);
}

}  // namespace pos::processor
