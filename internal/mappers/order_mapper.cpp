/*
 * Assembles the full view of an order from its row and whichever relations were loaded.
 * OrderEntityToResponse copies the order's own columns, then goes through the payments for the
 * payment figures and the units paid per line, and builds the line and payment views with the
 * other two functions. Relations that were not loaded are skipped, and the fields that depend on
 * them keep their defaults.
 */
#include "internal/mappers/order_mapper.hpp"

#include <map>

#include "internal/entities/product_entity.hpp"

namespace pos::mappers {

models::OrderItemResponse OrderItemEntityToResponse(const entities::OrderItem& item) {
    models::OrderItemResponse r;
    r.id = item.id;
    r.order_id = item.order_id;
    r.product_id = item.product_id;
    if (item.product) {
        // The nil-id test guards the name only; the printer type is copied from any attached
        // product.
        if (!util::is_nil(item.product->id)) r.product_name = item.product->name;
        r.printer_type = item.product->printer_type;
    }
    r.product_variant_id = item.product_variant_id;
    // Unlike the product name, the variant name needs only an attached variant, with no test of
    // its id.
    if (item.product_variant) r.product_variant_name = item.product_variant->name;
    r.quantity = item.quantity;
    r.unit_price = item.unit_price;
    r.total_price = item.total_price;
    r.unit_cost = item.unit_cost;
    r.total_cost = item.total_cost;
    r.refund_amount = item.refund_amount;
    r.refund_quantity = item.refund_quantity;
    r.is_partially_refunded = item.is_partially_refunded;
    r.is_fully_refunded = item.is_fully_refunded;
    r.refund_reason = item.refund_reason;
    r.refunded_at = item.refunded_at;
    r.refunded_by = item.refunded_by;
    r.modifiers = item.modifiers;
    r.notes = item.notes;
    r.metadata = item.metadata;
    r.status = item.status;
    r.created_at = item.created_at;
    r.updated_at = item.updated_at;
    return r;
}

models::PaymentResponse PaymentEntityToResponse(const entities::Payment& payment) {
    models::PaymentResponse r;
    r.id = payment.id;
    r.order_id = payment.order_id;
    r.payment_method_id = payment.payment_method_id;
    // Here the nil-id test covers both fields, so a payment method with a nil id gives neither
    // name nor type, though payment_method_id is still copied.
    if (payment.payment_method && !util::is_nil(payment.payment_method->id)) {
        r.payment_method_name = payment.payment_method->name;
        r.payment_method_type = payment.payment_method->type;
    }
    r.amount = payment.amount;
    r.status = payment.status;
    r.transaction_id = payment.transaction_id;
    r.split_number = payment.split_number;
    r.split_total = payment.split_total;
    r.split_type = payment.split_type;
    r.split_description = payment.split_description;
    r.refund_amount = payment.refund_amount;
    r.refund_reason = payment.refund_reason;
    r.refunded_at = payment.refunded_at;
    r.refunded_by = payment.refunded_by;
    r.metadata = payment.metadata;
    r.created_at = payment.created_at;
    r.updated_at = payment.updated_at;
    if (payment.payment_order_items) {
        // The quantity of an allocation is not part of this view; OrderEntityToResponse reads it
        // from the entity to count paid units.
        for (const auto& a : *payment.payment_order_items) {
            models::PaymentOrderItemResponse ar;
            ar.id = a.id;
            ar.payment_id = a.payment_id;
            ar.order_item_id = a.order_item_id;
            ar.amount = a.amount;
            ar.created_at = a.created_at;
            ar.updated_at = a.updated_at;
            r.payment_order_items.push_back(std::move(ar));
        }
    }
    return r;
}

models::OrderResponse OrderEntityToResponse(const entities::Order& order) {
    models::OrderResponse r;
    r.id = order.id;
    r.organization_id = order.organization_id;
    r.outlet_id = order.outlet_id;
    r.user_id = order.user_id;
    r.customer_id = order.customer_id;
    r.order_number = order.order_number;
    r.table_number = order.table_number;
    r.order_type = order.order_type;
    r.status = order.status;
    r.subtotal = order.subtotal;
    r.tax_amount = order.tax_amount;
    r.discount_amount = order.discount_amount;
    r.total_amount = order.total_amount;
    r.total_cost = order.total_cost;
    r.remaining_amount = order.remaining_amount;
    r.payment_status = order.payment_status;
    r.refund_amount = order.refund_amount;
    r.is_void = order.is_void;
    r.is_refund = order.is_refund;
    r.void_reason = order.void_reason;
    r.voided_at = order.voided_at;
    r.voided_by = order.voided_by;
    r.refund_reason = order.refund_reason;
    r.refunded_at = order.refunded_at;
    r.refunded_by = order.refunded_by;
    r.metadata = order.metadata;
    r.created_at = order.created_at;
    r.updated_at = order.updated_at;

    if (order.payments) {
        // Counts every loaded payment whatever its status, while the amount paid is left to the
        // entity's GetTotalPaid.
        r.payment_count = static_cast<std::int64_t>(order.payments->size());
        r.total_paid = order.GetTotalPaid();
        for (const auto& p : *order.payments) {
            // The first payment in list order that has a split type and more than one part decides
            // for the whole order. With split totals 1, 3 and 2, all with a type, the second
            // payment's type is used.
            if (p.split_type && p.split_total > 1) {
                r.split_type = *p.split_type;
                break;
            }
        }
    }
    if (order.order_items) {
        // Units paid per order line, summed over all payments: 1 unit in one payment and 2 in
        // another give 3. It is filled before the lines are mapped, because
        // OrderItemEntityToResponse sees a single line and no payments.
        std::map<util::Uuid, std::int64_t> paid;
        if (order.payments) {
            for (const auto& p : *order.payments) {
                if (!p.payment_order_items) continue;
                // A line seen for the first time starts at 0 through the map's operator[].
                for (const auto& a : *p.payment_order_items) paid[a.order_item_id] += a.quantity;
            }
        }
        for (const auto& item : *order.order_items) {
            auto view = OrderItemEntityToResponse(item);
            // Using find leaves lines without an allocation at the value OrderItemEntityToResponse
            // gave them and adds no entries to the map.
            if (auto it = paid.find(item.id); it != paid.end()) view.paid_quantity = it->second;
            r.order_items.push_back(std::move(view));
        }
    }
    // Kept apart from the line block, so the payments are listed even when the order's lines were
    // not loaded.
    if (order.payments) {
        for (const auto& p : *order.payments) r.payments.push_back(PaymentEntityToResponse(p));
    }
    return r;
}

}  // namespace pos::mappers
