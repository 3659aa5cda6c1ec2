/*
 * Requests pass through hand-written checks first, and the first broken rule ends the call before
 * the order processor is reached. CreateOrder and AddToOrder then run the processor and
 * recordIngredientUse in one transaction, because the use records need the line ids the processor
 * returns and must stand or fall with those lines. CreatePayment and SplitBill go to the processor
 * first and then to releaseTableOfPaidOrder, which reads the order again to see whether it is now
 * paid. Table work that follows a successful step is best effort: its failures become warning
 * lines and leave the result unchanged. The remaining operations check, delegate and prefix the
 * error.
 */
#include "internal/service/order_service.hpp"

#include <iostream>

#include "internal/util/dates.hpp"
#include "internal/util/error_codes.hpp"
#include "internal/util/money.hpp"
#include "internal/validator/paging.hpp"

namespace pos::service {

namespace {

// Net, gross and waste share this precision, so the rounded figures can be added and compared with
// one another.
constexpr int kQuantityDecimals = 3;
// Stands in when a recipe's ingredient has no unit or the unit can't be read, so a record never
// goes out with an empty unit for those reasons.
constexpr const char* kDefaultUnit = "unit";

// Gives the bare text with no prefix. The std::unexpected converts to both Result and Status, so
// one helper serves every return type here.
std::unexpected<Error> invalid(std::string text) { return fail(Error::invalid(std::move(text))); }
// The order list's own wording of the paging rules.
constexpr validator::PagingWording kOrderPaging{"page must be greater than zero", "limit must be between 1 and 100",
                                                "limit must be between 1 and 100"};

// Same error as invalid() but with the "validation error" prefix. The two are not interchangeable:
// callers see different texts, and mostly ids passed as separate arguments use the bare form while
// rules on the request body use this one.
std::unexpected<Error> validation(std::string text) {
    return fail(Error::invalid(std::move(text)).wrap("validation error"));
}

// Passes a success through untouched and puts the prefix on a failure, which lets a delegating
// operation be a single return.
template <class T>
Result<T> wrapped(Result<T> r, std::string_view prefix) {
    if (!r) return fail(r.error().wrap(prefix));
    return r;
}

// The warning lines of the best-effort table steps go to standard output as plain lines.
void warn(const std::string& line) { std::cout << line << std::endl; }

// The line rules shared by the creation and the addition.
std::optional<std::string> check_lines(const std::vector<models::CreateOrderItemRequest>& lines) {
    // Stops at the first bad line. The position in the text counts from 1, so a fault in lines[0]
    // is reported as "item 1".
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto n = std::to_string(i + 1);
        if (util::is_nil(lines[i].product_id)) return "product ID is required for item " + n;
        if (lines[i].quantity <= 0) return "quantity must be greater than zero for item " + n;
        // An absent price is accepted, and so is a price of exactly zero; only a negative one is
        // refused.
        if (lines[i].unit_price && *lines[i].unit_price < 0) return "unit price cannot be negative for item " + n;
    }
    return std::nullopt;
}

// Returns the first broken rule, or nothing when the request passes. The organization comes in
// separately because it is taken from the caller's context and not from the request.
std::optional<std::string> check_create(const models::CreateOrderRequest& req, const util::Uuid& organization_id) {
    if (util::is_nil(organization_id)) return "organization ID is required";
    if (util::is_nil(req.outlet_id)) return "outlet ID is required";
    if (util::is_nil(req.user_id)) return "user ID is required";
    // No table at all is fine, but a table id that is present must be a real one, since its
    // presence is what later triggers the table lookup and occupation.
    if (req.table_id && util::is_nil(*req.table_id)) return "table ID cannot be nil if provided";
    if (req.order_items.empty()) return "order must have at least one item";
    return check_lines(req.order_items);
}

// The split over order items is optional: without it the checks end at the amount. With it, the
// item amounts must add up to the payment exactly.
std::optional<std::string> check_payment(const models::CreatePaymentRequest& req) {
    if (util::is_nil(req.order_id)) return "order ID is required";
    if (util::is_nil(req.payment_method_id)) return "payment method ID is required";
    if (req.amount <= 0) return "payment amount must be greater than zero";
    if (req.payment_order_items.empty()) return std::nullopt;
    // The sum is kept in whole cents because doubles don't add exactly: 0.1 + 0.2 is not equal to
    // 0.3, while 10 + 20 cents equals 30.
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < req.payment_order_items.size(); ++i) {
        const auto n = std::to_string(i + 1);
        const auto& item = req.payment_order_items[i];
        if (util::is_nil(item.order_item_id)) return "order item ID is required for payment item " + n;
        if (item.amount <= 0) return "payment item amount must be greater than zero for item " + n;
        sum += util::ToCents(item.amount);
    }
    if (sum != util::ToCents(req.amount)) return "sum of payment item amounts must equal total payment amount";
    return std::nullopt;
}

}  // namespace

// Worked example: recipe 0.3333, waste 10 percent, quantity 2. Net is 0.6666, stored as 0.667;
// gross is 0.73326, stored as 0.733; waste is 0.733 - 0.667 = 0.066.
IngredientUse CalculateIngredientUse(double recipe_quantity, double waste_percentage, std::int64_t quantity) {
    const double net = recipe_quantity * static_cast<double>(quantity);
    // Built on the unrounded net, so rounding happens once. From the rounded 0.667 in the example
    // above, gross would come out as 0.734 instead of 0.733.
    const double gross = net * (1 + waste_percentage / 100);
    IngredientUse use;
    use.net = util::RoundToDecimalPlaces(net, kQuantityDecimals);
    use.gross = util::RoundToDecimalPlaces(gross, kQuantityDecimals);
    // Taken from the stored figures so that net plus waste gives gross to three decimals; rounding
    // the raw waste of 0.06666 would give 0.067 and break that. The outer rounding removes the
    // binary residue a subtraction of doubles can leave.
    use.waste = util::RoundToDecimalPlaces(use.gross - use.net, kQuantityDecimals);
    return use;
}

// Builds the records without storing them; recordIngredientUse does that. The lines must already
// have been created, because their ids go into the records.
Result<std::vector<models::CreateOrderIngredientTransactionRequest>> OrderServiceImpl::createIngredientTransactions(
    const appcontext::Context& ctx, const std::vector<models::OrderItemResponse>& lines, const util::Uuid& order_id) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    // Three round trips whatever the number of lines: every line's recipe, the
    // recipes' relations, the ingredients' units. Answers are looked at in the
    // order of the lines.
    std::vector<db::Pending<std::vector<entities::ProductRecipe>>> pending;
    pending.reserve(lines.size());
    // All lookups are queued before any answer is taken. Calling get() inside this loop would
    // bring back a round trip per line.
    for (const auto& line : lines) {
        pending.push_back(
            recipeRepo_->QueueLinesOfProductAndVariant(ctx, line.product_id, line.product_variant_id, organization_id));
    }
    std::vector<entities::ProductRecipe> recipes;      // every line's, in line order
    std::vector<std::size_t> line_of;                  // the line of each
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Taking the answers in line order means that, if several lookups fail, the error names
        // the product of the earliest line.
        auto found = pending[i].get();
        if (!found) {
            return fail(found.error().wrap("failed to get product recipes for product " +
                                           util::to_string(lines[i].product_id)));
        }
        // Flattens the answers into one list while line_of remembers where each recipe came from.
        // Three lines with 2, 0 and 1 recipes give line_of = {0, 0, 2}. Both vectors must grow
        // together.
        for (auto& recipe : *found) {
            recipes.push_back(std::move(recipe));
            line_of.push_back(i);
        }
    }
    // Products without recipes are no error; they simply use no ingredients. Leaving here also
    // guarantees that line_of.front() below has an element to read.
    if (recipes.empty()) return std::vector<models::CreateOrderIngredientTransactionRequest>{};
    // One call covers the recipes of all lines, so a failure belongs to no single product; the
    // text names the product of the first line that has a recipe. It must come before the unit
    // lookups, which read recipe.ingredient.
    if (auto st = recipeRepo_->LoadRelations(ctx, recipes); !st) {
        return fail(st.error().wrap("failed to get product recipes for product " +
                                    util::to_string(lines[line_of.front()].product_id)));
    }

    // Runs parallel to recipes. An empty slot marks a recipe with no loaded ingredient or with a
    // nil unit id, for which nothing is queued.
    std::vector<std::optional<db::Pending<entities::Unit>>> units(recipes.size());
    for (std::size_t k = 0; k < recipes.size(); ++k) {
        const auto& recipe = recipes[k];
        if (recipe.ingredient && !util::is_nil(recipe.ingredient->unit_id)) {
            units[k].emplace(unitRepo_->QueueGetByID(ctx, recipe.ingredient->unit_id, organization_id));
        }
    }
    std::vector<models::CreateOrderIngredientTransactionRequest> out;
    out.reserve(recipes.size());
    for (std::size_t k = 0; k < recipes.size(); ++k) {
        const auto& recipe = recipes[k];
        // Goes back through line_of to the sold line, whose quantity scales the recipe and whose
        // ids tie the record to the order item.
        const auto& line = lines[line_of[k]];
        const auto use = CalculateIngredientUse(recipe.quantity, recipe.waste_percentage, line.quantity);
        models::CreateOrderIngredientTransactionRequest r;
        r.order_id = order_id;
        r.order_item_id = line.id;
        r.product_id = line.product_id;
        r.product_variant_id = line.product_variant_id;
        r.ingredient_id = recipe.ingredient_id;
        r.net_qty = use.net;
        r.gross_qty = use.gross;
        r.waste_qty = use.waste;
        r.unit = kDefaultUnit;
        if (units[k]) {
            // A failed unit lookup is not passed on: the record keeps the default unit and the
            // sale goes ahead.
            if (auto unit = units[k]->get()) r.unit = unit->name;
        }
        out.push_back(std::move(r));
    }
    return out;
}

// Shared by creation and addition. Call it with the transaction's context; the failure it returns
// is what makes the surrounding unit of work give up the new lines.
Status OrderServiceImpl::recordIngredientUse(const appcontext::Context& ctx,
                                             const std::vector<models::OrderItemResponse>& lines,
                                             const util::Uuid& order_id) {
    auto records = createIngredientTransactions(ctx, lines, order_id);
    if (!records) return fail(records.error().wrap("failed to create ingredient transactions"));
    // With no recipes there is nothing to store, so the ingredient service is not called with an
    // empty list.
    if (records->empty()) return ok();
    auto stored = ingredientTransactionService_->BulkCreateOrderIngredientTransactions(ctx, *records);
    if (!stored) return fail(stored.error().wrap("failed to bulk create ingredient transactions"));
    return ok();
}

// Checks run first, then the table check, the number, and the unit of work. A failure in the order
// or its ingredient records undoes both, whereas a failed table occupation does not.
Result<models::OrderResponse> OrderServiceImpl::CreateOrder(const appcontext::Context& ctx,
                                                            const models::CreateOrderRequest& req) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    if (auto bad = check_create(req, organization_id)) return validation(*bad);
    if (req.table_id) {
        // Run on the spot as a lambda so that its three different failures leave by one path and
        // share the "table validation failed" prefix.
        auto check = [&]() -> Status {
            auto table = tableRepo_->GetByID(ctx, *req.table_id, organization_id);
            if (!table) return fail(table.error().wrap("table not found"));
            // Belonging to the caller's organization is not enough: the table must stand in the
            // very outlet the order is for.
            if (table->outlet_id != req.outlet_id) return invalid("table does not belong to the specified outlet");
            if (!table->CanBeOccupied()) {
                return invalid("table is not available for occupation (current status: " + table->status + ")");
            }
            return ok();
        }();
        if (!check) return fail(check.error().wrap("table validation failed"));
    }

    // The number is drawn and committed before the unit of work begins (a failed
    // creation uses it up), so a creation never holds two connections at once.
    auto number = orderProcessor_->DrawOrderNumber(ctx, organization_id, req.outlet_id);
    // Carries the same prefix as a failure of the creation itself, so the caller sees one text for
    // both steps.
    if (!number) return fail(number.error().wrap("failed to create order"));

    // Lives outside the lambda because the unit of work hands back only a Status; it is returned
    // only after that Status has been found good.
    models::OrderResponse created;
    // Everything inside must use tx, not ctx. A call made with ctx would work outside this
    // transaction and would not be undone with it.
    auto st = txManager_->WithTransaction(ctx, [&](const appcontext::Context& tx) -> Status {
        auto order = orderProcessor_->CreateOrder(tx, req, organization_id, *number);
        if (!order) return fail(order.error().wrap("failed to create order"));
        created = std::move(*order);
        // Needs created filled in first, as it reads the new lines and their ids. Its error
        // already has its own text and is returned as it is.
        if (auto used = recordIngredientUse(tx, created.order_items, created.id); !used) return used;
        if (req.table_id) {
            // In a savepoint of its own: a failed occupation leaves the creation intact.
            auto occupied = txManager_->WithTransaction(tx, [&](const appcontext::Context& sp) -> Status {
                // Uses sp, the inner context, so that only the occupation is rolled back if it
                // fails.
                auto r = tableRepo_->OccupyTable(sp, *req.table_id, organization_id, created.id, util::now_local());
                if (!r) return fail(r.error().wrap("failed to occupy table"));
                return ok();
            });
            // The failure is logged and not returned, so the outer work still commits and the
            // caller gets an order whose table was not marked as occupied.
            if (!occupied) {
                warn("Warning: failed to occupy table " + util::to_string(*req.table_id) + " with order " +
                     util::to_string(created.id) + ": " + occupied.error().text());
            }
        }
        return ok();
    });
    // No further prefix here: the steps inside have already added theirs.
    if (!st) return fail(st.error());
    return created;
}

// Same unit of work as CreateOrder, but with no number to draw and no table to occupy. Whether the
// order can take more lines is left to the processor.
Result<models::AddToOrderResponse> OrderServiceImpl::AddToOrder(const appcontext::Context& ctx,
                                                                const util::Uuid& order_id,
                                                                const models::AddToOrderRequest& req) {
    if (util::is_nil(order_id)) return invalid("invalid order ID");
    if (req.order_items.empty()) return validation("must add at least one item");
    if (auto bad = check_lines(req.order_items)) return validation(*bad);
    const auto organization_id = appcontext::CallerOrganizationID(ctx);

    models::AddToOrderResponse added;
    auto st = txManager_->WithTransaction(ctx, [&](const appcontext::Context& tx) -> Status {
        auto result = orderProcessor_->AddToOrder(tx, order_id, req, organization_id);
        if (!result) return fail(result.error().wrap("failed to add items to order"));
        added = std::move(*result);
        // Passes just the newly added lines. Handing over the whole order would record the use of
        // the earlier lines a second time.
        return recordIngredientUse(tx, added.added_items, order_id);
    });
    if (!st) return fail(st.error());
    return added;
}

Result<models::OrderResponse> OrderServiceImpl::UpdateOrder(const appcontext::Context& ctx,
                                                            const util::Uuid& order_id,
                                                            const models::UpdateOrderRequest& req) {
    // An absent discount passes, and so does zero.
    if (req.discount_amount && *req.discount_amount < 0) return validation("discount amount cannot be negative");
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    return wrapped(orderProcessor_->UpdateOrder(ctx, order_id, req, organization_id), "failed to update order");
}

Result<models::OrderResponse> OrderServiceImpl::GetOrderByID(const appcontext::Context& ctx,
                                                             const util::Uuid& order_id) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    return wrapped(orderProcessor_->GetOrderByID(ctx, order_id, organization_id), "failed to get order");
}

Result<models::ListOrdersResponse> OrderServiceImpl::ListOrders(const appcontext::Context& ctx,
                                                                const models::ListOrdersRequest& req) {
    // Only the message of the paging error is kept; validation() builds a new error around it so
    // that it reads like the other request failures.
    if (auto bad = validator::CheckPaging(req.page, req.limit, util::kCodeInvalid, kOrderPaging)) {
        return validation(bad->message);
    }
    return wrapped(orderProcessor_->ListOrders(ctx, req, appcontext::CallerOrganizationID(ctx)),
                   "failed to list orders");
}

// The payment is the result that counts: once the processor has accepted it, it is returned even
// if the table can't be released.
Result<models::PaymentResponse> OrderServiceImpl::CreatePayment(const appcontext::Context& ctx,
                                                                const models::CreatePaymentRequest& req) {
    if (auto bad = check_payment(req)) return validation(*bad);
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    auto payment = wrapped(orderProcessor_->CreatePayment(ctx, req, organization_id), "failed to create payment");
    if (!payment) return payment;
    // Has to follow the payment, because the release depends on the payment status as read back
    // afterwards.
    releaseTableOfPaidOrder(ctx, req.order_id);
    return payment;
}

// A table that holds the order is released with the order's total once the
// order's payment is completed; failures are only warnings.
void OrderServiceImpl::releaseTableOfPaidOrder(const appcontext::Context& ctx, const util::Uuid& order_id,
                                               const std::string& warning_suffix) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    auto table = tableRepo_->GetByOrderID(ctx, order_id, organization_id);
    if (!table) {
        // Not found just means that no table holds this order, which is normal, so it passes
        // without a warning. Other errors are logged.
        if (!table.error().is_not_found()) {
            warn("Warning: failed to handle table release for order " + util::to_string(order_id) + warning_suffix + ": " +
                 table.error().text());
        }
        return;
    }
    // Read afresh so that the status and total reflect the payment just made, not what the caller
    // knew before it.
    auto order = GetOrderByID(ctx, order_id);
    if (!order) {
        warn("Warning: failed to handle table release for order " + util::to_string(order_id) + warning_suffix + ": " +
             order.error().text());
        return;
    }
    // With any other payment status the table stays with the order; a later payment or split comes
    // through here again.
    if (order->payment_status != models::PaymentStatusCompleted) return;
    if (auto st = tableRepo_->ReleaseTable(ctx, table->id, organization_id, order->total_amount); !st) {
        warn("Warning: failed to handle table release for order " + util::to_string(order_id) + warning_suffix +
             ": failed to release table: " + st.error().text());
    }
}

// Checks its arguments and delegates. The reason is passed on unchecked, so it may be empty, and
// the order's table is not touched.
Status OrderServiceImpl::RefundPayment(const appcontext::Context& ctx, const util::Uuid& payment_id,
                                       double refund_amount, const std::string& reason,
                                       const util::Uuid& refunded_by) {
    if (util::is_nil(payment_id)) return invalid("invalid payment ID");
    if (refund_amount <= 0) return invalid("refund amount must be greater than zero");
    if (util::is_nil(refunded_by)) return invalid("invalid user ID");
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    if (auto st = orderProcessor_->RefundPayment(ctx, payment_id, refund_amount, reason, refunded_by, organization_id);
        !st) {
        return fail(st.error().wrap("failed to refund payment"));
    }
    return ok();
}

Status OrderServiceImpl::VoidOrder(const appcontext::Context& ctx, const models::VoidOrderRequest& req,
                                   const util::Uuid& voided_by) {
    if (util::is_nil(req.order_id)) return invalid("invalid order ID");
    if (util::is_nil(voided_by)) return invalid("invalid user ID");
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    // The void comes first: if it fails, the method leaves before the table is looked up, and an
    // order that still stands keeps its table.
    if (auto st = orderProcessor_->VoidOrder(ctx, req, voided_by, organization_id); !st) {
        return fail(st.error().wrap("failed to void order"));
    }
    // Every void frees the order's table, with nothing paid.
    auto table = tableRepo_->GetByOrderID(ctx, req.order_id, organization_id);
    // Unlike releaseTableOfPaidOrder, this does not look at the payment status. The order is
    // already void at this point, so a failure to free the table is only logged and the call still
    // succeeds.
    if (table) {
        if (auto st = tableRepo_->ReleaseTable(ctx, table->id, organization_id, 0); !st) {
            warn("Warning: failed to handle table release for voided order " + util::to_string(req.order_id) +
                 ": failed to release table: " + st.error().text());
        }
    } else if (!table.error().is_not_found()) {
        warn("Warning: failed to handle table release for voided order " + util::to_string(req.order_id) + ": " +
             table.error().text());
    }
    return ok();
}

// A refund takes exactly one of two forms, an amount for the order or a list of items. The two
// checks below refuse neither and both, so the processor never has to choose between them.
Status OrderServiceImpl::RefundOrder(const appcontext::Context& ctx, const util::Uuid& order_id,
                                     const models::RefundOrderRequest& req, const util::Uuid& refunded_by) {
    if (util::is_nil(order_id)) return invalid("invalid order ID");
    if (util::is_nil(refunded_by)) return invalid("invalid user ID");
    if (!req.refund_amount && req.order_items.empty()) {
        return validation("must specify either refund amount or order items to refund");
    }
    if (req.refund_amount && !req.order_items.empty()) {
        return validation("cannot specify both refund amount and order items");
    }
    if (req.refund_amount && *req.refund_amount <= 0) return validation("refund amount must be greater than zero");
    // Does nothing in the amount form, where the list is empty.
    for (std::size_t i = 0; i < req.order_items.size(); ++i) {
        const auto n = std::to_string(i + 1);
        const auto& item = req.order_items[i];
        if (util::is_nil(item.order_item_id)) return validation("order item ID is required for item " + n);
        // Zero is let through here, both for the quantity and for an item's optional amount; only
        // negative values are refused. The order-level amount above is stricter and must be
        // positive.
        if (item.refund_quantity < 0) return validation("refund quantity cannot be negative for item " + n);
        if (item.refund_amount && *item.refund_amount < 0) {
            return validation("refund amount cannot be negative for item " + n);
        }
    }
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    if (auto st = orderProcessor_->RefundOrder(ctx, order_id, req, refunded_by, organization_id); !st) {
        return fail(st.error().wrap("failed to refund order"));
    }
    return ok();
}

Result<models::SetOrderCustomerResponse> OrderServiceImpl::SetOrderCustomer(const appcontext::Context& ctx,
                                                                            const util::Uuid& order_id,
                                                                            const models::SetOrderCustomerRequest& req) {
    if (util::is_nil(order_id)) return invalid("invalid order ID");
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    // The organization is checked here by hand, after the order id and before the customer, which
    // settles the message when several are missing.
    if (util::is_nil(organization_id)) return invalid("invalid organization ID");
    if (util::is_nil(req.customer_id)) return validation("customer ID is required");
    return wrapped(orderProcessor_->SetOrderCustomer(ctx, order_id, req, organization_id),
                   "failed to set customer for order");
}

// Checks depend on the kind of split: ITEM needs a list of items with positive quantities, AMOUNT
// needs a positive amount. Fields of the form not chosen are not checked.
Result<models::SplitBillResponse> OrderServiceImpl::SplitBill(const appcontext::Context& ctx,
                                                              const models::SplitBillRequest& req) {
    if (util::is_nil(req.order_id)) return validation("order ID is required");
    if (util::is_nil(req.payment_method_id)) return validation("payment ID is required");
    // Must precede the two branches below, since a request of neither kind would skip both and
    // reach the processor unchecked.
    if (!req.IsItem() && !req.IsAmount()) return validation("split type must be either ITEM or AMOUNT");
    if (req.IsItem()) {
        if (req.items.empty()) return validation("items are required when splitting by ITEM");
        for (std::size_t i = 0; i < req.items.size(); ++i) {
            const auto n = std::to_string(i + 1);
            if (util::is_nil(req.items[i].order_item_id)) return validation("order item ID is required for item " + n);
            if (req.items[i].quantity <= 0) return validation("quantity must be greater than zero for item " + n);
        }
    }
    if (req.IsAmount() && req.amount <= 0) return validation("amount must be greater than zero when splitting by AMOUNT");
    auto split =
        wrapped(orderProcessor_->SplitBill(ctx, req, appcontext::CallerOrganizationID(ctx)), "failed to split bill");
    if (!split) return split;
    // A split may be the one that completes the payment, so the table is handled as after
    // CreatePayment. The suffix lets the warning lines of the two paths be told apart.
    releaseTableOfPaidOrder(ctx, req.order_id, " after split bill");
    return split;
}

}  // namespace pos::service
