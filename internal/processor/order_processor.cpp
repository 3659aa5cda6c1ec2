/*
 * Runs an order from pricing through payment to void or refund, keeping its totals, payments and
 * stock in step. New lines are priced from the product and variant records, and the sums feed the
 * order's tax and total. Payments, splits, voids and refunds reread the order under a row lock
 * inside a transaction and check its state there, since a state seen earlier may have changed. A
 * payment or split that completes the order also takes its stock and records the movements in that
 * same transaction. Money limits are compared in whole cents, so floating-point residue can't
 * decide them.
 */
#include "internal/processor/order_processor.hpp"

#include <algorithm>
#include <numeric>

#include "internal/entities/inventory_movement_entity.hpp"
#include "internal/entities/product_entity.hpp"
#include "internal/mappers/order_mapper.hpp"
#include "internal/util/money.hpp"
#include "internal/util/shapes.hpp"

namespace pos::processor {

namespace {

// Batch size for the movements of one payment, with product and ingredient movements counted
// together.
constexpr std::size_t kMovementBatchSize = 100;

// Carries the error of a failed call over to a caller with another result type, with a prefix for
// the step. Use it only after the result was tested and found failed: a successful one has no
// error to read. The overload below does the same for a Status.
template <class T>
std::unexpected<Error> failed(const Result<T>& r, std::string_view prefix) {
    return fail(r.error().wrap(prefix));
}
std::unexpected<Error> failed(const Status& st, std::string_view prefix) { return fail(st.error().wrap(prefix)); }

// The outlet of the order or request, when it belongs to the organization.
Result<entities::Outlet> outlet_of(repository::OutletRepository& outlets, const appcontext::Context& ctx,
                                   const util::Uuid& outlet_id, const util::Uuid& organization_id) {
    auto outlet = outlets.GetByID(ctx, outlet_id, organization_id);
    if (!outlet) return failed(outlet, "outlet not found");
    return outlet;
}

// The line named by a void or refund of the order: a line of another
// organization is not found, one of another order of the organization is refused.
Result<entities::OrderItem> line_of_order(repository::OrderItemRepository& lines, const appcontext::Context& ctx,
                                          const util::Uuid& line_id, const util::Uuid& order_id,
                                          const util::Uuid& organization_id) {
    auto line = lines.GetByIDInOrganization(ctx, line_id, organization_id);
    if (!line) return failed(line, "order item not found");
    if (line->order_id != order_id) return fail(Error::invalid("order item does not belong to this order"));
    return line;
}

// Refuses a refund of refund_cents more when the order's refunds would then
// pass what was paid for it. The caller holds the order row locked, so no other
// refund of the order lands between this check and its write.
Status check_refund_ceiling(repository::PaymentRepository& payments, const appcontext::Context& tx,
                            const entities::Order& order, std::int64_t refund_cents) {
    // Both sides are compared in cents, and refunds already on the order count against the limit.
    // With 50.00 received and 30.00 refunded, another 20.00 gives 5000 against 5000 and passes,
    // while 20.01 gives 5001 and is refused.
    auto received = payments.GetTotalReceivedByOrderID(tx, order.id);
    if (!received) return failed(received, "failed to get total paid amount");
    if (util::ToCents(order.refund_amount) + refund_cents > util::ToCents(*received)) {
        return fail(Error::invalid("refund amount exceeds what was paid for this order"));
    }
    return ok();
}

// What is still owed, never below zero. Each amount is turned into cents before subtracting: a
// total of 83.00 with 40.00 paid leaves 43.00, and a total of 20.00 with 25.00 paid leaves 0.
double remaining_after(double total, double paid) {
    return util::FromCents(std::max<std::int64_t>(util::ToCents(total) - util::ToCents(paid), 0));
}

}  // namespace

// Builds unsaved order lines from the request and adds up their price and cost. It writes nothing
// and leaves order_id unset, so both CreateOrder and AddToOrder can call it first and attach the
// lines to their order afterwards. Prices come from the stored product and variant, not from the
// request.
Result<OrderProcessorImpl::PricedLines> OrderProcessorImpl::priceLines(
    const appcontext::Context& ctx, const std::vector<models::CreateOrderItemRequest>& req,
    const util::Uuid& organization_id) {
    // Every product and variant is read in one round trip; the answers are then
    // looked at line by line, so the first line at fault is the one refused.
    std::vector<db::Pending<entities::Product>> products;
    // Holds one entry for each line, empty when the line names no variant. Without the empty
    // entries variants[i] would no longer match req[i] and products[i].
    std::vector<std::optional<db::Pending<entities::ProductVariant>>> variants;
    products.reserve(req.size());
    variants.reserve(req.size());
    for (const auto& line : req) {
        products.push_back(s_.products->QueueGetByID(ctx, line.product_id, organization_id));
        if (line.product_variant_id) {
            variants.emplace_back(s_.variants->QueueGetByID(ctx, *line.product_variant_id, organization_id));
        } else {
            variants.emplace_back();
        }
    }
    PricedLines out;
    for (std::size_t i = 0; i < req.size(); ++i) {
        const auto& line = req[i];
        auto product = products[i].get();
        if (!product) return failed(product, "product not found");
        double unit_price = product->price;
        double unit_cost = product->cost;
        if (variants[i]) {
            auto variant = variants[i]->get();
            if (!variant) return failed(variant, "product variant not found");
            // The variant was looked up by its own id and organization only, so the link to the
            // product must be checked here. Otherwise a line could combine one product's price
            // with the modifier of another product's variant.
            if (variant->product_id != product->id) {
                return fail(Error::invalid("product variant does not belong to the specified product"));
            }
            // The modifier is added to the product's price and does not replace it: a product at
            // 10.00 with a modifier of 2.50 sells at 12.50, so three units add 37.50 to the
            // subtotal.
            unit_price = product->price + variant->price_modifier;
            // A variant's cost, unlike its price modifier, replaces the product's cost. Zero or
            // less means the variant has no cost of its own, and the product's cost stays.
            if (variant->cost > 0) unit_cost = variant->cost;
        }
        entities::OrderItem item;
        item.product_id = line.product_id;
        item.product_variant_id = line.product_variant_id;
        item.quantity = line.quantity;
        item.unit_price = unit_price;
        item.CalculateTotalPrice();
        item.unit_cost = unit_cost;
        item.total_cost = unit_cost * static_cast<double>(line.quantity);
        item.modifiers = line.modifiers;
        item.notes = line.notes;
        if (line.metadata) item.metadata = *line.metadata;
        item.status = entities::OrderItemStatusPending;
        // The sums use the same unit price and unit cost that the line stores. They hold no tax
        // and no discount, which the callers apply at the level of the order.
        out.subtotal += static_cast<double>(line.quantity) * unit_price;
        out.cost += static_cast<double>(line.quantity) * unit_cost;
        out.lines.push_back(std::move(item));
    }
    return out;
}

// Separate from CreateOrder, which takes the finished number as an argument, so the caller decides
// when the number is drawn and in which context.
Result<std::string> OrderProcessorImpl::DrawOrderNumber(const appcontext::Context& ctx,
                                                        const util::Uuid& organization_id,
                                                        const util::Uuid& outlet_id) {
    auto number = s_.orders->GetNextOrderNumber(ctx, organization_id, outlet_id);
    if (!number) return failed(number, "failed to generate order number");
    return number;
}

Result<models::OrderResponse> OrderProcessorImpl::CreateOrder(const appcontext::Context& ctx,
                                                              const models::CreateOrderRequest& req,
                                                              const util::Uuid& organization_id,
                                                              const std::string& order_number) {
    // The outlet is needed for more than the ownership check: its tax rate goes into the totals
    // below.
    auto outlet = outlet_of(*s_.outlets, ctx, req.outlet_id, organization_id);
    if (!outlet) return fail(outlet.error());
    // Pricing comes before the first insert is queued, so an unknown product or a mismatched
    // variant ends the call with nothing to take back.
    auto priced = priceLines(ctx, req.order_items, organization_id);
    if (!priced) return fail(priced.error());

    entities::Order order;
    order.organization_id = organization_id;
    order.outlet_id = req.outlet_id;
    order.user_id = req.user_id;
    order.customer_id = req.customer_id;
    order.order_number = order_number;
    order.table_number = req.table_number;
    order.order_type = req.order_type;
    order.status = entities::OrderStatusPending;
    order.payment_status = entities::PaymentStatusPending;
    order.subtotal = priced->subtotal;
    // Tax is charged on the whole subtotal, as no discount exists yet. A subtotal of 20.00 at a
    // rate of 0.1 gives 2.00 tax and a total of 22.00. The rate is a fraction, not a percentage.
    order.tax_amount = priced->subtotal * outlet->tax_rate;
    order.discount_amount = 0;
    order.total_amount = priced->subtotal + priced->subtotal * outlet->tax_rate;
    order.total_cost = priced->cost;
    // Nothing has been paid on a new order, so the full total is still owed.
    order.remaining_amount = order.total_amount;
    if (req.metadata) order.metadata = *req.metadata;
    // Set after the request's metadata was copied, so a given customer name wins over a
    // customer_name key inside that metadata.
    if (req.customer_name) order.metadata["customer_name"] = *req.customer_name;
    // The inserts go out with the read of the stored order that follows them.
    if (auto st = s_.orders->QueueCreate(ctx, order); !st) return failed(st, "failed to create order");

    // The order is queued before its lines because each line refers to the order's id.
    for (auto& line : priced->lines) {
        line.order_id = order.id;
        if (auto st = s_.orderItems->QueueCreate(ctx, line); !st) return failed(st, "failed to create order item");
    }
    // This read also brings out an insert that was queued above and fails only when it is sent.
    // Dropping it would lose more than the response's data.
    auto stored = s_.orders->GetWithRelations(ctx, order.id, organization_id);
    if (!stored) return failed(stored, "failed to retrieve created order");
    return mappers::OrderEntityToResponse(*stored);
}

Result<models::AddToOrderResponse> OrderProcessorImpl::AddToOrder(const appcontext::Context& ctx,
                                                                  const util::Uuid& order_id,
                                                                  const models::AddToOrderRequest& req,
                                                                  const util::Uuid& organization_id) {
    // Locked until the caller's unit of work ends: concurrent additions and
    // payments of the order see each other's totals.
    auto order = s_.orders->GetByIDForUpdate(ctx, order_id, organization_id);
    if (!order) return failed(order, "order not found");
    // Both checks look at the locked row, so a payment that completed the order while this call
    // waited for the lock is noticed here.
    if (order->is_void) return fail(Error::invalid("cannot modify voided order"));
    if (order->payment_status == entities::PaymentStatusCompleted) {
        return fail(Error::invalid("cannot modify fully paid order"));
    }
    auto outlet = outlet_of(*s_.outlets, ctx, order->outlet_id, organization_id);
    if (!outlet) return fail(outlet.error());
    auto priced = priceLines(ctx, req.order_items, organization_id);
    if (!priced) return fail(priced.error());

    // Tax is worked out again from the new subtotal at the outlet's present rate, not added up per
    // addition. With a subtotal of 50 raised by 30, a rate of 0.1 and a discount of 5, tax is 8
    // and the total is 80 + 8 - 5 = 83.
    const double rate = outlet->tax_rate;
    order->subtotal += priced->subtotal;
    order->total_cost += priced->cost;
    order->tax_amount = order->subtotal * rate;
    order->total_amount = order->subtotal + order->subtotal * rate - order->discount_amount;
    // Earlier part payments must be taken off the new total. With 40 paid on a total of 83, the
    // order still owes 43.
    auto paid = s_.payments->GetTotalPaidByOrderID(ctx, order_id);
    if (!paid) return failed(paid, "failed to get total paid amount");
    order->remaining_amount = remaining_after(order->total_amount, *paid);
    // Merges by top-level key: a key in the request replaces the stored one, other stored keys
    // stay, and nested objects are replaced whole. Request metadata that is not an object is
    // ignored. Stored metadata that is not an object is first replaced by an empty one, since keys
    // can't be set on it.
    if (req.metadata && req.metadata->is_object()) {
        if (!order->metadata.is_object()) order->metadata = util::JsonMap::object();
        for (auto it = req.metadata->begin(); it != req.metadata->end(); ++it) order->metadata[it.key()] = it.value();
    }
    if (auto st = s_.orders->Update(ctx, *order); !st) return failed(st, "failed to update order");

    models::AddToOrderResponse out;
    // The lines get their order id only now, as pricing knew no order. Each response is mapped
    // after its insert succeeded, so added_items lists just the lines of this call, in request
    // order.
    for (auto& line : priced->lines) {
        line.order_id = order_id;
        if (auto st = s_.orderItems->Create(ctx, line); !st) return failed(st, "failed to create order item");
        out.added_items.push_back(mappers::OrderItemEntityToResponse(line));
    }
    // Read again because the order object in hand lacks the lines just added; updated_order has to
    // show old and new lines together.
    auto stored = s_.orders->GetWithRelations(ctx, order_id, organization_id);
    if (!stored) return failed(stored, "failed to retrieve updated order");
    out.order_id = order_id;
    out.order_number = order->order_number;
    out.updated_order = mappers::OrderEntityToResponse(*stored);
    return out;
}

Result<models::OrderResponse> OrderProcessorImpl::UpdateOrder(const appcontext::Context& ctx,
                                                              const util::Uuid& order_id,
                                                              const models::UpdateOrderRequest& req,
                                                              const util::Uuid& organization_id) {
    auto order = s_.orders->GetByID(ctx, order_id, organization_id);
    if (!order) return failed(order, "order not found");
    if (order->is_void) return fail(Error::invalid("cannot modify voided order"));
    if (req.discount_amount) {
        auto paid = s_.payments->GetTotalPaidByOrderID(ctx, order_id);
        if (!paid) return failed(paid, "failed to get total paid amount");
    }
    if (auto st = s_.orders->UpdateStatusSuccess(ctx, order_id, entities::OrderStatusCompleted,
                                                 entities::PaymentStatusCompleted);
        !st) {
        return failed(st, "failed to update order");
    }
    auto stored = s_.orders->GetWithRelations(ctx, order_id, organization_id);
    if (!stored) return failed(stored, "failed to retrieve updated order");
    return mappers::OrderEntityToResponse(*stored);
}

Result<models::OrderResponse> OrderProcessorImpl::GetOrderByID(const appcontext::Context& ctx,
                                                               const util::Uuid& order_id,
                                                               const util::Uuid& organization_id) {
    auto order = s_.orders->GetWithRelations(ctx, order_id, organization_id);
    if (!order) return failed(order, "order not found");
    return mappers::OrderEntityToResponse(*order);
}

Result<models::ListOrdersResponse> OrderProcessorImpl::ListOrders(const appcontext::Context& ctx,
                                                                  const models::ListOrdersRequest& req,
                                                                  const util::Uuid& organization_id) {
    repository::OrderListFilter f;
    f.organization_id = organization_id;
    f.outlet_id = req.outlet_id;
    f.user_id = req.user_id;
    f.customer_id = req.customer_id;
    f.order_type = req.order_type;
    f.status = req.status;
    f.payment_status = req.payment_status;
    f.is_void = req.is_void;
    f.is_refund = req.is_refund;
    f.date_from = req.date_from;
    f.date_to = req.date_to;
    // An empty search text leaves the filter unset, so it doesn't narrow the list.
    if (!req.search.empty()) f.search = req.search;
    auto page = s_.orders->List(ctx, f, repository::PageRequest{req.page, req.limit});
    if (!page) return failed(page, "failed to list orders");

    models::ListOrdersResponse out;
    for (const auto& o : page->rows) {
        auto view = mappers::OrderEntityToResponse(o);
        // Payments are also gathered into one flat list, covering the orders on this page only.
        // They are copied before the view is moved into the list, as the view must not be read
        // after the move.
        out.payments.insert(out.payments.end(), view.payments.begin(), view.payments.end());
        out.orders.push_back(std::move(view));
    }
    out.total_count = page->total;
    out.page = req.page;
    out.limit = req.limit;
    // Derived from the count of all matches, not from the number of rows on this page.
    out.total_pages = util::total_pages(page->total, req.limit);
    return out;
}

Result<models::PaymentResponse> OrderProcessorImpl::CreatePayment(const appcontext::Context& ctx,
                                                                  const models::CreatePaymentRequest& req,
                                                                  const util::Uuid& organization_id) {
    // The first round of checks takes no lock and turns away plain errors cheaply. It can't be
    // relied on for the write, so the void and paid checks are repeated below on the locked row.
    auto order = s_.orders->GetByID(ctx, req.order_id, organization_id);
    if (!order) return failed(order, "order not found");
    if (order->is_void) return fail(Error::invalid("cannot process payment for voided order"));
    if (order->payment_status == entities::PaymentStatusCompleted) {
        return fail(Error::invalid("order is already fully paid"));
    }
    // Only proves that the method exists in this organization; the payment itself stores the id
    // from the request.
    auto method = s_.paymentMethods->GetByID(ctx, req.payment_method_id, organization_id);
    if (!method) return failed(method, "payment method not found");

    // Declared outside the transaction's function because its id is needed again after the commit,
    // to read the stored payment.
    entities::Payment payment;
    auto st = s_.txManager->WithTransaction(ctx, [&](const appcontext::Context& tx) -> Status {
        // The order row stays locked until the payment commits, so a second
        // payment of the same order waits here and then sees it paid.
        auto locked = s_.orders->GetByIDForUpdate(tx, req.order_id, organization_id);
        if (!locked) return failed(locked, "order not found");
        if (locked->is_void) return fail(Error::invalid("cannot process payment for voided order"));
        if (locked->payment_status == entities::PaymentStatusCompleted) {
            return fail(Error::invalid("order is already fully paid"));
        }

        payment.order_id = req.order_id;
        payment.payment_method_id = req.payment_method_id;
        payment.amount = req.amount;
        payment.status = entities::PaymentTransactionStatusCompleted;
        payment.transaction_id = req.transaction_id;
        payment.split_number = req.split_number;
        payment.split_total = req.split_total;
        payment.split_description = req.split_description;
        payment.metadata = req.metadata;
        // The payment and the order's new status go out with the read of the
        // order's lines (processInventoryAdjustments).
        if (auto created = s_.payments->QueueCreate(tx, payment); !created) {
            return fail(created.error().wrap("failed to create payment").wrap("failed to create payment"));
        }
        if (auto updated = s_.orders->UpdateStatusSuccess(tx, req.order_id, entities::OrderStatusCompleted,
                                                          entities::PaymentStatusCompleted);
            !updated) {
            return fail(updated.error().wrap("failed to update order status").wrap("failed to update order status"));
        }
        // Gets the locked order and not the copy read before the transaction. A failure here fails
        // the transaction, so payment, order status and stock are kept or dropped together.
        if (auto adjusted = processInventoryAdjustments(tx, *locked, payment); !adjusted) {
            return failed(adjusted, "failed to process inventory adjustments");
        }
        return ok();
    });
    if (!st) return fail(st.error());

    // Runs after the transaction has ended, so the answer is built from a payment that went
    // through.
    auto stored = s_.payments->GetByID(ctx, payment.id, organization_id);
    if (!stored) return failed(stored, "failed to retrieve created payment");
    return mappers::PaymentEntityToResponse(*stored);
}

// Takes the stock for every line of the order that isn't cancelled and records one movement per
// line and one per recipe line. It must run inside the payment's transaction, since it changes
// stock rows itself. From the payment it reads nothing but the id, which is why SplitBill can pass
// one with no other field filled in.
Status OrderProcessorImpl::processInventoryAdjustments(const appcontext::Context& ctx, const entities::Order& order,
                                                       const entities::Payment& payment) {
    auto items = s_.orderItems->GetByOrderID(ctx, order.id);
    if (!items) return failed(items, "failed to get order items for inventory adjustment");

    // Cancelled lines were never sold: they take no stock.
    std::vector<const entities::OrderItem*> lines;
    // The pointers refer to elements of items, so that vector must stay alive and unchanged until
    // the end of the method. The positions in lines are the index shared by the vectors below.
    for (const auto& item : *items) {
        if (item.status != entities::OrderItemStatusCancelled) lines.push_back(&item);
    }

    const std::string payment_id = util::to_string(payment.id);
    const std::string notes_prefix = "Order: " + order.order_number + ", Payment: " + payment_id;
    // Fills in the fields that product and ingredient movements have in common. Each call returns
    // a new record, and the caller adds item, quantity, cost and reason.
    auto movement = [&]() {
        entities::InventoryMovement m;
        m.organization_id = order.organization_id;
        m.outlet_id = order.outlet_id;
        m.reference_type = entities::ReferenceTypePayment;
        m.reference_id = payment.id;
        m.order_id = order.id;
        m.payment_id = payment.id;
        m.user_id = order.user_id;
        return m;
    };

    // Every read comes before the first stock change: a stock row stays locked from
    // its change until the payment commits, and every payment of a product waits
    // for that row, so nothing that can run before the changes runs after them.
    // The reads go out in two round trips: every line's recipe, then every
    // recipe line's ingredient; the answers are looked at in the order of the lines.
    std::vector<db::Pending<std::vector<entities::ProductRecipe>>> pending_recipes;
    pending_recipes.reserve(lines.size());
    for (const auto* item : lines) {
        pending_recipes.push_back(s_.recipes->QueueLinesOfProductAndVariant(ctx, item->product_id,
                                                                            item->product_variant_id,
                                                                            order.organization_id));
    }
    // Names the line's product in a failure, so that one bad recipe can be found in an order of
    // many lines.
    auto recipe_failure = [](const entities::OrderItem& line) {
        return "failed to prepare ingredient recipe data for product " + util::to_string(line.product_id);
    };
    // Both are indexed by line first, then by recipe line: ingredients_of[i][k] is the pending
    // ingredient of recipes_of[i][k]. A product without a recipe leaves both entries empty and so
    // yields no ingredient movement.
    std::vector<std::vector<entities::ProductRecipe>> recipes_of(lines.size());
    std::vector<std::vector<db::Pending<entities::Ingredient>>> ingredients_of(lines.size());
    // Ingredient ids are known only once a recipe has arrived, hence the second round. The
    // ingredients are merely queued here; waiting for one inside this loop would break up the
    // shared round trip.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto recipes = pending_recipes[i].get();
        if (!recipes) {
            return fail(recipes.error().wrap("failed to get product recipes").wrap(recipe_failure(*lines[i])));
        }
        recipes_of[i] = std::move(*recipes);
        for (const auto& recipe : recipes_of[i]) {
            ingredients_of[i].push_back(s_.ingredients->QueueGetByID(ctx, recipe.ingredient_id, order.organization_id));
        }
    }

    // These are complete before stock changes but are saved after it, together with the product
    // movements.
    std::vector<entities::InventoryMovement> ingredient_moves;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& line = *lines[i];
        const double qty = static_cast<double>(line.quantity);
        // The product relation may be missing on a line. The name is used only in the notes, so an
        // empty one is accepted.
        const std::string product_name = line.product ? line.product->name : "";
        for (std::size_t k = 0; k < recipes_of[i].size(); ++k) {
            const auto& recipe = recipes_of[i][k];
            auto ingredient = ingredients_of[i][k].get();
            if (!ingredient) {
                return fail(ingredient.error()
                                .wrap("failed to get ingredient")
                                .wrap("failed to prepare ingredient recipe item")
                                .wrap(recipe_failure(line)));
            }
            auto im = movement();
            im.item_id = recipe.ingredient_id;
            im.item_type = entities::ItemTypeIngredient;
            im.movement_type = entities::MovementTypeIngredient;
            // Negative because stock goes out, while the total cost below stays positive. Two
            // units of a product that takes 0.15 of an ingredient costing 10 give a quantity of
            // -0.3 and a total cost of 3.
            im.quantity = -(qty * recipe.quantity);
            // No ingredient stock level is read or changed in this method, so there are no before
            // and after figures to record.
            im.previous_quantity = 0.0;
            im.new_quantity = 0.0;
            im.unit_cost = ingredient->cost;
            im.total_cost = qty * recipe.quantity * ingredient->cost;
            im.reason = "Ingredient consumption from order payment";
            im.notes = notes_prefix + ", Product: " + product_name;
            util::JsonMap md = util::JsonMap::object();
            md["order_item_id"] = util::to_string(line.id);
            md["product_id"] = util::to_string(line.product_id);
            md["ingredient_id"] = util::to_string(recipe.ingredient_id);
            md["recipe_quantity"] = recipe.quantity;
            md["order_quantity"] = line.quantity;
            im.metadata = std::move(md);
            ingredient_moves.push_back(std::move(im));
        }
    }

    // Stock rows change in product order (the same order in every payment, so two
    // payments never wait on each other's rows in opposite orders); each change is
    // one clamped statement, and a line's new quantity is what it left.
    std::vector<std::size_t> by_product(lines.size());
    std::iota(by_product.begin(), by_product.end(), 0);
    std::stable_sort(by_product.begin(), by_product.end(),
                     [&](std::size_t a, std::size_t b) { return lines[a]->product_id < lines[b]->product_id; });
    // The changes go out together; a product with no stock row at the outlet gets
    // one afterwards (still in product order).
    std::vector<db::Pending<std::optional<entities::Inventory>>> changes;
    changes.reserve(lines.size());
    // Each line sends its own change, even when two lines share a product. The quantity is negated
    // because the call adds a difference to the stock.
    for (std::size_t i : by_product) {
        changes.push_back(s_.inventory->QueueAdjustExisting(ctx, lines[i]->product_id, order.outlet_id,
                                                            -lines[i]->quantity));
    }
    auto update_failure = [](const entities::OrderItem& line) {
        return "failed to prepare product inventory update for product " + util::to_string(line.product_id);
    };
    // Stored by line position i, whereas changes is read by sorted position k. Mixing the two
    // would give a line the stock level of another product.
    std::vector<std::int64_t> new_quantity(lines.size(), 0);
    for (std::size_t k = 0; k < by_product.size(); ++k) {
        const std::size_t i = by_product[k];
        const auto& line = *lines[i];
        auto changed = changes[k].get();
        if (!changed) return failed(changed, update_failure(line));
        // Two levels are tested: the call itself may fail, or it may succeed with no value because
        // there was no row to change. Only the second case goes on to AdjustQuantity.
        if (*changed) {
            new_quantity[i] = (*changed)->quantity;
            continue;
        }
        auto row = s_.inventory->AdjustQuantity(ctx, line.product_id, order.outlet_id, -line.quantity);
        if (!row) return failed(row, update_failure(line));
        new_quantity[i] = row->quantity;
    }

    // Walks the lines in their own order again, as the sorted order mattered only for locking.
    std::vector<entities::InventoryMovement> product_moves;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& line = *lines[i];
        const double qty = static_cast<double>(line.quantity);
        auto m = movement();
        m.item_id = line.product_id;
        m.item_type = entities::ItemTypeProduct;
        m.movement_type = entities::MovementTypeSale;
        m.quantity = -qty;
        m.new_quantity = static_cast<double>(new_quantity[i]);
        m.previous_quantity = static_cast<double>(new_quantity[i]) + qty;
        m.unit_cost = line.unit_cost;
        m.total_cost = qty * line.unit_cost;
        m.reason = "Sale from order payment";
        m.notes = notes_prefix;
        m.metadata = util::JsonMap{{"order_item_id", util::to_string(line.id)}};
        product_moves.push_back(std::move(m));
    }
    // Product movements come first and ingredient movements follow, all in one list, so one call
    // saves them.
    for (auto& m : ingredient_moves) product_moves.push_back(std::move(m));
    // An order whose lines are all cancelled has nothing to record, and the store is not called
    // with an empty list.
    if (!product_moves.empty()) {
        if (auto st = s_.movements->CreateInBatches(ctx, product_moves, kMovementBatchSize); !st) {
            return failed(st, "failed to bulk create inventory movements");
        }
    }
    return ok();
}

Status OrderProcessorImpl::RefundPayment(const appcontext::Context& ctx, const util::Uuid& payment_id,
                                         double refund_amount, const std::string& reason,
                                         const util::Uuid& refunded_by, const util::Uuid& organization_id) {
    // Read without a lock first, because the order id needed for the first lock is known only from
    // the payment. It also allows a plain refusal before a transaction is opened.
    auto payment = s_.payments->GetByID(ctx, payment_id, organization_id);
    if (!payment) return failed(payment, "payment not found");
    if (!payment->CanBeRefunded()) return fail(Error::invalid("payment is not completed, cannot refund"));
    // This limit concerns the single payment. The ceiling checked below concerns the order as a
    // whole, counting refunds made on its other payments; a refund has to pass both.
    if (util::ToCents(refund_amount) > util::ToCents(payment->amount)) {
        return fail(Error::invalid("refund amount cannot exceed payment amount"));
    }
    return s_.txManager->WithTransaction(ctx, [&](const appcontext::Context& tx) -> Status {
        // The order row first, as the order's own refund, its splits and voids
        // take it: they run one after the other, each seeing what the one before
        // refunded. Then the payment: a second refund of it finds it refunded.
        auto order = s_.orders->GetByIDForUpdate(tx, payment->order_id, organization_id);
        if (!order) return fail(order.error().wrap("failed to get order").wrap("failed to update order refund amount"));
        auto locked = s_.payments->GetByIDForUpdate(tx, payment_id, organization_id);
        if (!locked) return failed(locked, "payment not found");
        if (!locked->CanBeRefunded()) return fail(Error::invalid("payment is not completed, cannot refund"));
        // Uses the refund amount of the order row locked above. Taken from an earlier read, two
        // refunds could each pass the ceiling and exceed it together.
        if (auto st = check_refund_ceiling(*s_.payments, tx, *order, util::ToCents(refund_amount)); !st) return st;
        if (auto st = s_.payments->RefundPayment(tx, payment_id, refund_amount, reason, refunded_by); !st) {
            return fail(st.error().wrap("failed to refund payment").wrap("failed to process refund"));
        }
        // Payment and order each record the refund, and both writes share the transaction. The
        // order's figure is what later ceiling checks count, so skipping it would let the same
        // money be refunded again.
        if (auto st = s_.orders->AddRefundAmount(tx, order->id, refund_amount); !st) {
            return fail(st.error()
                            .wrap("failed to update order refund amount")
                            .wrap("failed to update order refund amount"));
        }
        return ok();
    });
}

Status OrderProcessorImpl::VoidOrder(const appcontext::Context& ctx, const models::VoidOrderRequest& req,
                                     const util::Uuid& voided_by, const util::Uuid& organization_id) {
    // One unit of work with the order locked: a refused line leaves every line
    // and the totals as they were, and two voids of one order run one after the other.
    return s_.txManager->WithTransaction(ctx, [&](const appcontext::Context& tx) -> Status {
        auto order = s_.orders->GetByIDForUpdate(tx, req.order_id, organization_id);
        if (!order) return failed(order, "order not found");
        if (order->is_void) return fail(Error::invalid("order is already voided"));
        if (order->payment_status == entities::PaymentStatusCompleted) {
            return fail(Error::invalid("cannot void fully paid order"));
        }
        // Used in two places: for a void of the whole order, and when voiding single items has
        // left no active line.
        auto void_all = [&]() -> Status {
            return s_.orders->VoidOrderWithStatus(tx, order->id, entities::OrderStatusCancelled, req.reason, voided_by);
        };
        // What split bills paid stays paid: a void takes back no paid unit and
        // leaves the total at least at the completed payments.
        auto paid = s_.payments->GetTotalPaidByOrderID(tx, order->id);
        if (!paid) return failed(paid, "failed to get total paid amount");
        // Kept in cents for the two comparisons below, the one for a full void and the one for the
        // new total.
        const std::int64_t paid_cents = util::ToCents(*paid);
        if (req.type == "ALL") {
            // A full void would cancel units that are already paid for, so even one cent of
            // completed payments blocks it.
            if (paid_cents > 0) return fail(Error::invalid("cannot void partly paid order: refund its payments first"));
            if (auto st = void_all(); !st) return failed(st, "failed to void order");
            return ok();
        }
        if (req.type != "ITEM") return fail(Error::invalid("invalid void type: must be 'ALL' or 'ITEM'"));
        if (req.items.empty()) return fail(Error::invalid("items list is required when voiding specific items"));
        // Split bills by item record which units were paid. These counts limit how many units of
        // each line can still be voided.
        auto paid_units = s_.paymentOrderItems->GetPaidQuantitiesByOrderID(tx, order->id);
        if (!paid_units) return failed(paid_units, "failed to get paid quantities");

        double voided_amount = 0;
        double voided_cost = 0;
        // Each entry is checked and written before the next is looked at, and its line is read
        // anew. A refusal halfway is still harmless, because the error ends the transaction and
        // the earlier entries go with it.
        for (const auto& item : req.items) {
            const std::string line_text = util::to_string(item.order_item_id);
            auto line = line_of_order(*s_.orderItems, tx, item.order_item_id, order->id, organization_id);
            if (!line) return fail(line.error());
            // A cancelled line has no units left to void.
            const std::int64_t units = line->status == entities::OrderItemStatusCancelled ? 0 : line->quantity;
            if (item.quantity > units) {
                return fail(Error::invalid("void quantity cannot exceed original quantity for item " + line_text));
            }
            // Paid units can't be voided: a line of 5 units with 3 paid allows a void of at most
            // 2. The check above compares with the whole line, so that asking for 6 gets the
            // clearer message.
            if (item.quantity > units - (*paid_units)[line->id]) {
                return fail(Error::invalid("void quantity cannot exceed unpaid quantity for item " + line_text));
            }
            // The error keeps its original kind and only its text is extended with the line's id,
            // so callers that act on the kind are not misled.
            if (auto st = s_.orderItems->VoidOrderItem(tx, *line, item.quantity, req.reason, voided_by); !st) {
                return fail(Error(st.error().kind(), "failed to void order item " + line_text + ": " + st.error().text()));
            }
            // Uses the prices stored on the line, the ones it was added with, so a later change in
            // the product's price doesn't distort what is taken off.
            voided_amount += static_cast<double>(item.quantity) * line->unit_price;
            voided_cost += static_cast<double>(item.quantity) * line->unit_cost;
        }
        auto outlet = outlet_of(*s_.outlets, tx, order->outlet_id, organization_id);
        if (!outlet) return fail(outlet.error());
        order->subtotal -= voided_amount;
        order->total_cost -= voided_cost;
        // The same formula as in AddToOrder, applied to the reduced subtotal. Voiding 2 units at
        // 15 from a subtotal of 100 leaves 70; at a rate of 0.1 and without discount the total is
        // 77.
        order->tax_amount = order->subtotal * outlet->tax_rate;
        order->total_amount = order->subtotal + order->subtotal * outlet->tax_rate - order->discount_amount;
        // Protects payments that aren't tied to units, such as splits by amount. With 80.00 paid,
        // a new total of 77.00 gives 7700 against 8000 and the void is refused, although each line
        // passed its own check.
        if (util::ToCents(order->total_amount) < paid_cents) {
            return fail(Error::invalid("void would leave the order total below its completed payments"));
        }
        if (auto st = s_.orders->Update(tx, *order); !st) return failed(st, "failed to update order totals");

        // Read again after the voids, since the copies used in the loop show the lines as they
        // were before. Lines that the request didn't name count as well.
        auto lines = s_.orderItems->GetByOrderID(tx, order->id);
        if (!lines) return failed(lines, "failed to get remaining order items");
        const bool all_cancelled = std::all_of(lines->begin(), lines->end(), [](const entities::OrderItem& l) {
            return l.status == entities::OrderItemStatusCancelled;
        });
        if (all_cancelled) {
            // Must follow the update of the totals. That update writes the order object in hand,
            // whose status is still the old one, and would overwrite the cancellation if it came
            // second.
            if (auto st = void_all(); !st) return failed(st, "failed to void order after all items voided");
        }
        return ok();
    });
}

Status OrderProcessorImpl::RefundOrder(const appcontext::Context& ctx, const util::Uuid& order_id,
                                       const models::RefundOrderRequest& req, const util::Uuid& refunded_by,
                                       const util::Uuid& organization_id) {
    return s_.txManager->WithTransaction(ctx, [&](const appcontext::Context& tx) -> Status {
        auto order = s_.orders->GetByIDForUpdate(tx, order_id, organization_id);
        if (!order) return failed(order, "order not found");
        // An order can be marked refunded once. Refunds of its single payments don't go through
        // this check, so they may come before and are counted by the ceiling.
        if (order->is_refund) return fail(Error::invalid("order is already refunded"));
        if (order->payment_status != entities::PaymentStatusCompleted) {
            return fail(Error::invalid("order is not paid, cannot refund"));
        }
        // Kept with the order, and also used for each refunded line that brings no reason of its
        // own.
        const std::string reason = req.reason.value_or("No reason provided");
        // The order's refund_amount is all the money refunded on it: this refund
        // adds to what refunds of its payments took back before.
        auto mark = [&](std::int64_t cents) -> Status {
            // Runs after the lines were refunded when the request names items. If the ceiling
            // refuses the sum, the error ends the transaction and those line refunds are dropped
            // with it.
            if (auto st = check_refund_ceiling(*s_.payments, tx, *order, cents); !st) return st;
            order->refund_amount = util::FromCents(util::ToCents(order->refund_amount) + cents);
            // The amount is written first and the refund mark second. The order object in hand
            // doesn't carry the mark, so writing it last could wipe the mark out.
            if (auto st = s_.orders->Update(tx, *order); !st) return failed(st, "failed to update order refund amount");
            if (auto st = s_.orders->RefundOrder(tx, order_id, reason, refunded_by); !st) {
                return failed(st, "failed to mark order as refunded");
            }
            return ok();
        };
        // A given amount decides alone: the items of such a request are not looked at and no line
        // is changed. The amount must stay within the order total here and within the money
        // received in mark.
        if (req.refund_amount) {
            if (util::ToCents(*req.refund_amount) > util::ToCents(order->total_amount)) {
                return fail(Error::invalid("refund amount cannot exceed order total"));
            }
            return mark(util::ToCents(*req.refund_amount));
        }
        // With neither an amount nor items there is nothing to refund, and the call succeeds
        // without touching the order.
        if (req.order_items.empty()) return ok();
        // Summed in cents, each line's amount being rounded before it is added, so the order's
        // refund equals the sum of the rounded line refunds.
        std::int64_t total_cents = 0;
        for (const auto& item : req.order_items) {
            auto line = line_of_order(*s_.orderItems, tx, item.order_item_id, order_id, organization_id);
            if (!line) return fail(line.error());
            const std::string line_text = util::to_string(line->id);
            // A cancelled line's units were never charged.
            if (line->status == entities::OrderItemStatusCancelled) {
                return fail(Error::invalid("cannot refund cancelled order item " + line_text));
            }
            // A refund quantity of 0 stands for the line's whole quantity.
            const std::int64_t q = item.refund_quantity == 0 ? line->quantity : item.refund_quantity;
            if (q > line->quantity) return fail(Error::invalid("refund quantity cannot exceed original quantity"));
            // Counts units refunded before. A line of 4 units with 1 already refunded has 3 left,
            // so a request for 3 passes and one for 4 is refused, though 4 is within the original
            // quantity.
            if (q > line->quantity - line->refund_quantity) {
                return fail(Error::invalid("refund quantity cannot exceed the units left to refund for item " +
                                           line_text));
            }
            // A stated amount replaces the calculated one. Without it, 2 units at 7.50 refund
            // 15.00, taken from the line's own price and without tax.
            const double amount = item.refund_amount.value_or(static_cast<double>(q) * line->unit_price);
            if (auto st = s_.orderItems->RefundOrderItem(tx, line->id, q, amount, item.reason.value_or(reason),
                                                         refunded_by);
                !st) {
                return failed(st, "failed to refund order item");
            }
            total_cents += util::ToCents(amount);
        }
        // Called once, after the loop, so that the ceiling is checked against the sum of the lines
        // and the order is marked a single time.
        return mark(total_cents);
    });
}

Result<models::SetOrderCustomerResponse> OrderProcessorImpl::SetOrderCustomer(
    const appcontext::Context& ctx, const util::Uuid& order_id, const models::SetOrderCustomerRequest& req,
    const util::Uuid& organization_id) {
    models::SetOrderCustomerResponse out;
    // The whole row is written back: it stays locked from the read to the write,
    // so a payment or void meanwhile is not undone.
    auto st = s_.txManager->WithTransaction(ctx, [&](const appcontext::Context& tx) -> Status {
        auto order = s_.orders->GetByIDForUpdate(tx, order_id, organization_id);
        if (!order) return failed(order, "order not found");
        // The status is tested on the locked row, so an order that was paid or voided during the
        // wait no longer accepts a customer.
        if (order->status != entities::OrderStatusPending) {
            return fail(Error::invalid("customer can only be set for pending orders"));
        }
        // The lookup includes the organization, which keeps a customer of another organization
        // from being attached by id.
        auto customer = s_.customers->GetByIDAndOrganization(tx, req.customer_id, organization_id);
        if (!customer) return failed(customer, "customer not found or does not belong to the organization");
        order->customer_id = req.customer_id;
        if (auto updated = s_.orders->Update(tx, *order); !updated) {
            return failed(updated, "failed to update order with customer");
        }
        // Filled only after the update succeeded. If the transaction fails all the same, the error
        // is returned below and this value is dropped.
        out = {order_id, req.customer_id, "Customer '" + customer->name + "' successfully set for order"};
        return ok();
    });
    if (!st) return fail(st.error());
    return out;
}

Result<models::SplitBillResponse> OrderProcessorImpl::SplitBill(const appcontext::Context& ctx,
                                                                const models::SplitBillRequest& req,
                                                                const util::Uuid& organization_id) {
    // Filled inside the transaction and returned only when the transaction as a whole succeeded.
    models::SplitBillResponse out;
    auto st = s_.txManager->WithTransaction(ctx, [&](const appcontext::Context& tx) -> Status {
        // Locked until the split commits: a second split of the order waits and
        // then sees this one's payment, allocations and balance.
        if (auto locked = s_.orders->GetByIDForUpdate(tx, req.order_id, organization_id); !locked) {
            return failed(locked, "order not found");
        }
        // A second read because the lock read above serves only to hold the row, while the split
        // works on the order with its relations. In this sequence the data can't be older than the
        // lock.
        auto order = s_.orders->GetWithRelations(tx, req.order_id, organization_id);
        if (!order) return failed(order, "order not found");
        if (order->is_void) return fail(Error::invalid("cannot split voided order"));
        if (order->payment_status == entities::PaymentStatusCompleted) {
            return fail(Error::invalid("cannot split fully paid order"));
        }
        auto payments = s_.payments->GetByOrderID(tx, order->id);
        if (!payments) return failed(payments, "failed to get existing payments");
        // Looks for the first payment that was part of a real split, that is, one with a split
        // type and a split total above 1. Others set no type. One match is enough, because later
        // splits had to pass this same check. After an AMOUNT payment out of 3, an ITEM request is
        // refused.
        for (const auto& p : *payments) {
            if (!p.split_type || p.split_total <= 1) continue;
            const std::string requested = req.IsItem() ? "ITEM" : "AMOUNT";
            if (requested != *p.split_type) {
                return fail(Error::invalid("order already has " + *p.split_type +
                                           " split payments. Subsequent payments must use the same split type"));
            }
            break;
        }
        auto method = s_.paymentMethods->GetByID(tx, req.payment_method_id, organization_id);
        if (!method) return failed(method, "payment method not found");
        // Stays a default customer when the request has a nil id or the customer isn't found, and
        // the split goes on with that. Any other lookup failure ends the call, since it says
        // nothing about whether the customer exists.
        entities::Customer customer;
        if (!util::is_nil(req.customer_id)) {
            auto found = s_.customers->GetByIDAndOrganization(tx, req.customer_id, order->organization_id);
            if (found) {
                customer = std::move(*found);
            } else if (!found.error().is_not_found()) {
                return failed(found, "customer not found or does not belong to the organization");
            }
        }
        // Starts out as the error for an unknown type, so a request that is neither by amount nor
        // by item falls through both branches and returns it.
        Result<models::SplitBillResponse> split = fail(Error::invalid("invalid split type: must be AMOUNT or ITEM"));
        if (req.IsAmount()) {
            split = s_.splitBill->SplitByAmount(tx, req, *order, *method, customer);
        } else if (req.IsItem()) {
            split = s_.splitBill->SplitByItem(tx, req, *order, *method, customer);
        }
        if (!split) return fail(split.error());
        out = std::move(*split);
        // The split that completes the order takes its stock, as a single payment does.
        if (order->payment_status == entities::PaymentStatusCompleted) {
            // The status is read from the same order object that was passed to the split. Stock is
            // taken for all lines of the order, not just those of this split, because earlier part
            // payments took none. The movements therefore refer to the completing payment, and its
            // id is all that the called method needs.
            entities::Payment payment;
            payment.id = out.payment_id;
            if (auto adjusted = processInventoryAdjustments(tx, *order, payment); !adjusted) {
                return failed(adjusted, "failed to process inventory adjustments");
            }
        }
        return ok();
    });
    if (!st) return fail(st.error());
    return out;
}

}  // namespace pos::processor
