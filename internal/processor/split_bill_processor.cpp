/*
 * Takes one part-payment of an order, either for a given sum or for chosen units of its lines plus
 * tax. Both paths total what has been paid so far, refuse a split larger than the balance, insert
 * a completed payment, note the split in the order's metadata, and then have the balance and
 * statuses recomputed and the order saved. That save comes last because it also carries the
 * metadata. The item path additionally records which units were paid and marks fully paid lines.
 * No transaction is opened or undone here, so an error after the payment insert relies on the
 * caller to roll back.
 */
#include "internal/processor/split_bill_processor.hpp"

#include <cstdio>
#include <map>

#include "internal/util/money.hpp"

namespace pos::processor {

namespace {

// Formats an amount for message texts, so 12.5 becomes "12.50"; comparisons use cents instead.
// snprintf cuts a text longer than 63 characters rather than writing past the buffer.
std::string money(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

std::string id_text(const util::Uuid& id) { return util::to_string(id); }

}  // namespace

// Stores the payment as completed at once, with no pending step. Callers must have checked the
// amount against the balance, since it is written as given. The returned copy supplies the payment
// id used for metadata and item rows.
Result<entities::Payment> SplitBillProcessorImpl::createSplitPayment(const appcontext::Context& ctx,
                                                                     const entities::Order& order,
                                                                     const entities::PaymentMethod& method,
                                                                     double amount, const std::string& type,
                                                                     const std::string& description,
                                                                     util::JsonMap metadata) {
    auto existing = paymentRepo_->GetByOrderID(ctx, order.id);
    if (!existing) return fail(existing.error().wrap("failed to get existing payments"));
    const auto before = static_cast<std::int64_t>(existing->size());
    entities::Payment p;
    p.order_id = order.id;
    p.payment_method_id = method.id;
    p.amount = amount;
    p.status = entities::PaymentTransactionStatusCompleted;
    // With two payments on the order, the new one becomes number 3. The number comes from a count,
    // so two splits running at once could get the same one without the lock on the order.
    p.split_number = before + 1;
    p.split_total = before + 2;
    p.split_type = type;
    p.split_description = description;
    p.metadata = std::move(metadata);
    if (auto st = paymentRepo_->Create(ctx, p); !st) return fail(st.error().wrap("failed to create split payment"));
    return p;
}

// paid_before must be the total read before the new payment was inserted; a later reading would
// include paid_now and subtract it twice. The order is changed in place, and callers read its new
// remaining_amount for their message.
Status SplitBillProcessorImpl::updateOrderAfterSplit(const appcontext::Context& ctx, entities::Order& order,
                                                     double paid_before, double paid_now) {
    // Each amount is turned into cents before subtracting, so fractions of a cent can't keep a
    // settled order open: 100.00 less 60.00 and 40.00 gives 10000 - 6000 - 4000 = 0.
    const auto left = util::ToCents(order.total_amount) - util::ToCents(paid_before) - util::ToCents(paid_now);
    if (left <= 0) {
        order.payment_status = entities::PaymentStatusCompleted;
        order.status = entities::OrderStatusCompleted;
        order.remaining_amount = 0;
    } else {
        // The order's own status stays as it was while money is owed. A total of 100.00 with 30.00
        // paid before and 20.00 now leaves 5000 cents, stored as 50.00.
        order.payment_status = entities::PaymentStatusPartial;
        order.remaining_amount = util::FromCents(left);
    }
    // Writes the whole order, including metadata the caller set beforehand.
    if (auto st = orderRepo_->Update(ctx, order); !st) return fail(st.error().wrap("failed to update order"));
    return ok();
}

Result<models::SplitBillResponse> SplitBillProcessorImpl::SplitByAmount(const appcontext::Context& ctx,
                                                                        const models::SplitBillRequest& req,
                                                                        entities::Order& order,
                                                                        const entities::PaymentMethod& method,
                                                                        const entities::Customer& customer) {
    // The balance is worked out from the recorded payments, not from the order's stored
    // remaining_amount.
    auto paid = paymentRepo_->GetTotalPaidByOrderID(ctx, order.id);
    if (!paid) return fail(paid.error().wrap("failed to get total paid amount"));
    const double remaining = order.total_amount - *paid;
    // Compared in cents, and equality passes, so a split of 40.00 may settle the last 40.00.
    if (util::ToCents(remaining) < util::ToCents(req.amount)) {
        return fail(Error::invalid("split amount " + money(req.amount) + " cannot exceed remaining balance " +
                                   money(remaining)));
    }
    auto payment = createSplitPayment(ctx, order, method, req.amount, entities::SplitTypeAmount,
                                      "Split payment for customer", util::JsonMap{{"split_type", "AMOUNT"}});
    if (!payment) return fail(payment.error());

    // Setting string keys needs a JSON object, so any other value is replaced by an empty one. An
    // existing object keeps its other keys; only the last_split entries are overwritten.
    if (!order.metadata.is_object()) order.metadata = util::JsonMap::object();
    order.metadata["last_split_payment_id"] = id_text(payment->id);
    order.metadata["last_split_customer_id"] = id_text(req.customer_id);
    order.metadata["last_split_amount"] = req.amount;
    order.metadata["last_split_type"] = "AMOUNT";
    if (auto st = updateOrderAfterSplit(ctx, order, *paid, req.amount); !st) return fail(st.error());

    models::SplitBillResponse out;
    out.payment_id = payment->id;
    out.order_id = req.order_id;
    out.customer_id = req.customer_id;
    out.type = "AMOUNT";
    out.amount = req.amount;
    out.message = "Successfully split payment by amount " + money(req.amount) + " for customer " + customer.name +
                  ". Remaining balance: " + money(order.remaining_amount);
    return out;
}

// All request checks, for units as well as money, finish before the first write. Amounts come from
// the stored unit prices and the outlet's tax rate; the request supplies only line ids and
// quantities.
Result<models::SplitBillResponse> SplitBillProcessorImpl::SplitByItem(const appcontext::Context& ctx,
                                                                      const models::SplitBillRequest& req,
                                                                      entities::Order& order,
                                                                      const entities::PaymentMethod& method,
                                                                      const entities::Customer& customer) {
    const std::string order_text = id_text(order.id);
    if (req.items.empty()) return fail(Error::invalid("split bill request must contain at least one item"));
    auto outlet = outletRepo_->GetByID(ctx, order.outlet_id, order.organization_id);
    if (!outlet) return fail(outlet.error().wrap("outlet not found for order " + order_text));
    auto paid = paymentRepo_->GetTotalPaidByOrderID(ctx, order.id);
    if (!paid) return fail(paid.error().wrap("failed to get total paid amount for order " + order_text));
    auto paid_units = paymentOrderItemRepo_->GetPaidQuantitiesByOrderID(ctx, order.id);
    if (!paid_units) {
        return fail(paid_units.error().wrap("failed to get paid quantities").wrap("failed to get paid quantities for order " +
                                                                                  order_text));
    }

    // Each line's units are checked against what earlier splits paid and what
    // this request already asked of it; a cancelled line has no units to pay.
    std::map<util::Uuid, entities::OrderItem> lines;
    // Units requested per line so far. A line may appear several times in one request, and its
    // quantities add up here.
    std::map<util::Uuid, std::int64_t> asked;
    for (const auto& item : req.items) {
        const std::string line_text = id_text(item.order_item_id);
        if (!lines.count(item.order_item_id)) {
            auto line = orderItemRepo_->GetByIDInOrganization(ctx, item.order_item_id, order.organization_id);
            if (!line) return fail(line.error().wrap("order item " + line_text + " not found"));
            // The lookup is limited to the organization only, so a line of another order in it
            // would be found and has to be refused here.
            if (line->order_id != order.id) {
                return fail(Error::invalid("order item " + line_text + " does not belong to order " + order_text));
            }
            lines.emplace(item.order_item_id, std::move(*line));
        }
        const auto& line = lines.at(item.order_item_id);
        // A negative quantity would also lower the running sum in asked and make room for units
        // that aren't there.
        if (item.quantity <= 0) {
            return fail(Error::invalid("requested quantity must be greater than 0 for order item " + line_text));
        }
        const std::int64_t units = line.status == entities::OrderItemStatusCancelled ? 0 : line.quantity;
        // Take a line of 5 units with 2 paid, requested twice with 2 each. The first entry sees 3
        // available and passes; the second sees 2 + 2 = 4 used and 1 available, and is refused. A
        // line without paid units counts as 0, because the map's index operator inserts a zero.
        const std::int64_t already = (*paid_units)[item.order_item_id] + asked[item.order_item_id];
        const std::int64_t available = units - already;
        if (item.quantity > available) {
            return fail(Error::invalid("requested quantity " + std::to_string(item.quantity) + " for order item " +
                                       line_text + " exceeds available quantity " + std::to_string(available) +
                                       " (total: " + std::to_string(units) + ", already paid: " +
                                       std::to_string(already) + ")"));
        }
        asked[item.order_item_id] += item.quantity;
    }
    const double remaining = order.total_amount - *paid;

    const double rate = outlet->tax_rate;
    models::SplitBillResponse out;
    double subtotal = 0;
    for (const auto& item : req.items) {
        const double net = static_cast<double>(item.quantity) * lines.at(item.order_item_id).unit_price;
        // The rate is a fraction: 3 units at 10.00 with a rate of 0.1 make 30.00 net and 33.00
        // with tax. Entries are added in request order, which the loop writing the item rows
        // relies on when it pairs both lists by index.
        out.items.push_back({item.order_item_id, net + net * rate});
        subtotal += net;
    }
    const double total = subtotal + subtotal * rate;
    // Free units alone don't settle it: if an amount split paid 60.00 of 100.00, an unpaid line
    // worth 50.00 still exceeds the 40.00 left.
    if (util::ToCents(remaining) < util::ToCents(total)) {
        return fail(Error::invalid("split amount " + money(total) + " cannot exceed remaining balance " +
                                   money(remaining)));
    }

    auto payment = createSplitPayment(ctx, order, method, total, entities::SplitTypeItem,
                                      "Split payment by items for customer: " + customer.name,
                                      util::JsonMap{{"split_type", "ITEM"},
                                                    {"customer_id", id_text(req.customer_id)},
                                                    {"customer_name", customer.name}});
    if (!payment) return fail(payment.error());
    // Writes one row per request entry, so a line named twice gets two rows. The payment has to
    // exist first, because each row carries its id.
    for (std::size_t i = 0; i < req.items.size(); ++i) {
        entities::PaymentOrderItem a;
        a.payment_id = payment->id;
        a.order_item_id = req.items[i].order_item_id;
        a.quantity = req.items[i].quantity;
        a.amount = out.items[i].amount;
        if (auto st = paymentOrderItemRepo_->Create(ctx, a); !st) {
            return fail(st.error().wrap("failed to create payment order item"));
        }
    }
    util::JsonMap quantities = util::JsonMap::object();
    // Walks the summed units, so each line is handled once however often the request named it.
    for (const auto& [line_id, units] : asked) {
        const auto& line = lines.at(line_id);
        // With 3 of 5 units paid earlier and 2 now, 5 >= 5 marks the line paid; with 1 now, it
        // keeps its status.
        if (units + (*paid_units)[line_id] >= line.quantity) {
            if (auto st = orderItemRepo_->UpdateStatus(ctx, line_id, entities::OrderItemStatusPaid); !st) {
                return fail(st.error().wrap("failed to update order item status to paid"));
            }
        }
        // This total is net of tax, whereas last_split_amount below includes it.
        quantities[id_text(line_id)] = {{"quantity", units},
                                        {"unit_price", line.unit_price},
                                        {"total_amount", static_cast<double>(units) * line.unit_price}};
    }

    if (!order.metadata.is_object()) order.metadata = util::JsonMap::object();
    order.metadata["last_split_payment_id"] = id_text(payment->id);
    order.metadata["last_split_customer_id"] = id_text(req.customer_id);
    order.metadata["last_split_customer_name"] = customer.name;
    order.metadata["last_split_amount"] = total;
    order.metadata["last_split_type"] = "ITEM";
    order.metadata["last_split_quantities"] = std::move(quantities);
    // Must follow the metadata changes, which it saves, and precede the message, which quotes the
    // new balance.
    if (auto st = updateOrderAfterSplit(ctx, order, *paid, total); !st) return fail(st.error());

    out.payment_id = payment->id;
    out.order_id = req.order_id;
    out.customer_id = req.customer_id;
    out.type = "ITEM";
    out.amount = total;
    out.message = "Successfully split payment by items (" + money(total) + ") for customer " + customer.name +
                  ". Remaining balance: " + money(order.remaining_amount);
    return out;
}

}  // namespace pos::processor
