/*
 * Copies order, payment, void, refund and split-bill requests into domain shapes, and domain
 * results into reply shapes. The functions share no state: they build a fresh value from a const
 * reference and return it, with no error result for the caller to handle. Request lines go through
 * one item converter, used both for a new order and for adding to one. Replies nest: the list and
 * add-to-order replies are built from the order converter, which hands its lines and payments to
 * their own converters, so a change to a line or payment conversion shows up in those replies too.
 */
#include "internal/transformer/order_transformer.hpp"

#include "internal/util/dates.hpp"
#include "internal/util/shapes.hpp"

namespace pos::transformer {

namespace {

models::CreateOrderItemRequest item_to_model(const contract::CreateOrderItemRequest& i) {
    models::CreateOrderItemRequest m;
    m.product_id = i.product_id;
    m.product_variant_id = i.product_variant_id;
    m.quantity = i.quantity;
    m.unit_price = i.unit_price;
    m.modifiers = i.modifiers;
    m.notes = i.notes;
    m.metadata = i.metadata;
    return m;
}

// Keeps the lines in request order, duplicates included: two lines for the same product stay two
// lines. An empty list gives an empty list, with no error raised here.
std::vector<models::CreateOrderItemRequest> items_to_model(const std::vector<contract::CreateOrderItemRequest>& items) {
    std::vector<models::CreateOrderItemRequest> out;
    out.reserve(items.size());
    for (const auto& i : items) out.push_back(item_to_model(i));
    return out;
}

// Empty text and text that is not a UUID both end as no value, so the caller cannot tell a missing
// id from an unreadable one.
std::optional<util::Uuid> opt_id(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return util::parse_uuid(text);
}

// Non-empty text passes through unchecked, so an unknown status still becomes a filter, whereas an
// unreadable id does not.
std::optional<std::string> opt_text(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return text;
}

// The result has three states: no value for empty or unreadable text, otherwise true or false.
// Readers must test for presence before the value, because a given "false" is a filter in its own
// right.
std::optional<bool> opt_bool(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return util::parse_bool(text);
}

}  // namespace

models::CreateOrderRequest CreateOrderRequestToModel(const contract::CreateOrderRequest& req) {
    models::CreateOrderRequest m;
    m.outlet_id = req.outlet_id;
    m.user_id = req.user_id;
    m.table_id = req.table_id;
    m.table_number = req.table_number;
    m.order_type = req.order_type;
    m.order_items = items_to_model(req.order_items);
    m.notes = req.notes;
    m.customer_name = req.customer_name;
    return m;
}

models::AddToOrderRequest AddToOrderRequestToModel(const contract::AddToOrderRequest& req) {
    models::AddToOrderRequest m;
    m.order_items = items_to_model(req.order_items);
    m.notes = req.notes;
    m.metadata = req.metadata;
    return m;
}

models::UpdateOrderRequest UpdateOrderRequestToModel(const contract::UpdateOrderRequest& req) {
    models::UpdateOrderRequest m;
    m.table_number = req.table_number;
    // The status is copied without comparing it to a set of allowed values, so that check cannot
    // be assumed to have happened here.
    m.status = req.status;
    m.discount_amount = req.discount_amount;
    m.notes = req.notes;
    m.metadata = req.metadata;
    return m;
}

models::CreatePaymentRequest CreatePaymentRequestToModel(const contract::CreatePaymentRequest& req) {
    models::CreatePaymentRequest m;
    m.order_id = req.order_id;
    m.payment_method_id = req.payment_method_id;
    m.amount = req.amount;
    m.transaction_id = req.transaction_id;
    m.split_number = req.split_number;
    m.split_total = req.split_total;
    m.split_description = req.split_description;
    // The braces fill the fields by position: line id, quantity, amount. The request gives no
    // quantity for an allocation, so an amount of 50 becomes {id, 0, 50}; a reader must not take
    // that 0 for a counted quantity.
    for (const auto& i : req.payment_order_items) m.payment_order_items.push_back({i.order_item_id, 0, i.amount});
    // Metadata may be absent on the wire. It is dereferenced only when present, and otherwise the
    // model keeps its default value.
    if (req.metadata) m.metadata = *req.metadata;
    return m;
}

models::ListOrdersRequest ListOrdersQueryToModel(const contract::ListOrdersQuery& q) {
    models::ListOrdersRequest m;
    m.search = q.search;
    // Page and limit pass through as given; no default or upper bound is applied in this
    // conversion.
    m.page = q.page;
    m.limit = q.limit;
    m.outlet_id = opt_id(q.outlet_id);
    m.user_id = opt_id(q.user_id);
    m.customer_id = opt_id(q.customer_id);
    m.order_type = opt_text(q.order_type);
    m.status = opt_text(q.status);
    m.payment_status = opt_text(q.payment_status);
    m.is_void = opt_bool(q.is_void);
    m.is_refund = opt_bool(q.is_refund);
    // The range is read as a unit and a failure discards its error. From "01-03-2024" with an
    // empty end gives a start of midnight that day in Jakarta and no end; the same start with
    // "31-02-2024" as the end gives neither. A given end date becomes the last nanosecond of its
    // day, so that whole day falls inside the range.
    if (auto range = util::ParseDateRangeToJakartaTime(q.date_from, q.date_to)) {
        m.date_from = range->first;
        m.date_to = range->second;
    }
    return m;
}

models::VoidOrderRequest VoidOrderRequestToModel(const contract::VoidOrderRequest& req) {
    models::VoidOrderRequest m;
    m.order_id = req.order_id;
    m.reason = req.reason;
    m.type = req.type;
    // An absent list and an empty one both leave the model's items empty, so the difference
    // between them is lost from here on.
    if (req.items) {
        for (const auto& i : *req.items) m.items.push_back({i.order_item_id, i.quantity});
    }
    return m;
}

models::RefundOrderRequest RefundOrderRequestToModel(const contract::RefundOrderRequest& req) {
    models::RefundOrderRequest m;
    m.reason = req.reason;
    m.refund_amount = req.refund_amount;
    for (const auto& i : req.order_items) {
        // Filled by position: line id, units refunded, amount, reason. Reordering the model's
        // fields would silently shift values wherever the types still convert.
        m.order_items.push_back({i.order_item_id, i.refund_quantity, i.refund_amount, i.reason});
    }
    return m;
}

models::SplitBillRequest SplitBillRequestToModel(const contract::SplitBillRequest& req) {
    models::SplitBillRequest m;
    m.order_id = req.order_id;
    m.payment_method_id = req.payment_method_id;
    m.customer_id = req.customer_id;
    m.type = req.type;
    // Items and amount are both carried over whatever the type says; nothing here picks one or
    // checks that they agree with the type. As with a void, absent items become an empty list.
    if (req.items) {
        for (const auto& i : *req.items) m.items.push_back({i.order_item_id, i.quantity});
    }
    m.amount = req.amount;
    return m;
}

contract::SetOrderCustomerResponse SetOrderCustomerModelToContract(const models::SetOrderCustomerResponse& r) {
    return {r.order_id, r.customer_id, r.message};
}

contract::SplitBillResponse SplitBillModelToContract(const models::SplitBillResponse& r) {
    contract::SplitBillResponse c;
    c.payment_id = r.payment_id;
    c.order_id = r.order_id;
    c.customer_id = r.customer_id;
    c.type = r.type;
    c.amount = r.amount;
    // Reply lines carry an amount, whereas the request lines of a split bill carry a quantity.
    for (const auto& i : r.items) c.items.push_back({i.order_item_id, i.amount});
    c.message = r.message;
    return c;
}

// Copies the printer type and paid quantity as well. AddToOrderModelToContract resets those two
// afterwards, so a new field that must stay out of its added lines has to be reset there too.
contract::OrderItemResponse OrderItemModelToContract(const models::OrderItemResponse& i) {
    contract::OrderItemResponse c;
    c.id = i.id;
    c.order_id = i.order_id;
    c.product_id = i.product_id;
    c.product_name = i.product_name;
    c.product_variant_id = i.product_variant_id;
    c.product_variant_name = i.product_variant_name;
    c.quantity = i.quantity;
    c.unit_price = i.unit_price;
    c.total_price = i.total_price;
    c.modifiers = i.modifiers;
    c.notes = i.notes;
    c.metadata = i.metadata;
    c.status = i.status;
    c.created_at = i.created_at;
    c.updated_at = i.updated_at;
    c.printer_type = i.printer_type;
    c.paid_quantity = i.paid_quantity;
    return c;
}

contract::PaymentResponse PaymentModelToContract(const models::PaymentResponse& p) {
    contract::PaymentResponse c;
    c.id = p.id;
    c.order_id = p.order_id;
    c.payment_method_id = p.payment_method_id;
    c.payment_method_name = p.payment_method_name;
    c.payment_method_type = p.payment_method_type;
    c.amount = p.amount;
    c.status = p.status;
    c.transaction_id = p.transaction_id;
    c.split_number = p.split_number;
    c.split_total = p.split_total;
    c.split_type = p.split_type;
    c.split_description = p.split_description;
    c.refund_amount = p.refund_amount;
    c.refund_reason = p.refund_reason;
    c.refunded_at = p.refunded_at;
    c.refunded_by = p.refunded_by;
    c.metadata = p.metadata;
    c.created_at = p.created_at;
    c.updated_at = p.updated_at;
    // The six values are matched to the reply's fields by position, so their order must follow the
    // contract struct. A payment without allocations gives an empty list.
    for (const auto& a : p.payment_order_items) {
        c.payment_order_items.push_back({a.id, a.payment_id, a.order_item_id, a.amount, a.created_at, a.updated_at});
    }
    return c;
}

contract::OrderResponse OrderModelToContract(const models::OrderResponse& o) {
    contract::OrderResponse c;
    c.id = o.id;
    c.order_number = o.order_number;
    c.outlet_id = o.outlet_id;
    c.user_id = o.user_id;
    c.table_number = o.table_number;
    c.order_type = o.order_type;
    c.status = o.status;
    c.subtotal = o.subtotal;
    c.tax_amount = o.tax_amount;
    c.discount_amount = o.discount_amount;
    c.total_amount = o.total_amount;
    c.total_cost = o.total_cost;
    c.remaining_amount = o.remaining_amount;
    c.payment_status = o.payment_status;
    c.refund_amount = o.refund_amount;
    c.is_void = o.is_void;
    c.is_refund = o.is_refund;
    c.void_reason = o.void_reason;
    c.voided_at = o.voided_at;
    c.voided_by = o.voided_by;
    c.refund_reason = o.refund_reason;
    c.refunded_at = o.refunded_at;
    c.refunded_by = o.refunded_by;
    c.metadata = o.metadata;
    c.created_at = o.created_at;
    c.updated_at = o.updated_at;
    // Lines and payments keep the model's order. The money totals around them are copied and not
    // recomputed from these lists, so they are as correct as the model that supplied them.
    for (const auto& i : o.order_items) c.order_items.push_back(OrderItemModelToContract(i));
    for (const auto& p : o.payments) c.payments.push_back(PaymentModelToContract(p));
    c.total_paid = o.total_paid;
    c.payment_count = o.payment_count;
    c.split_type = o.split_type;
    return c;
}

contract::AddToOrderResponse AddToOrderModelToContract(const models::AddToOrderResponse& r) {
    contract::AddToOrderResponse c;
    c.order_id = r.order_id;
    c.order_number = r.order_number;
    for (const auto& i : r.added_items) {
        auto item = OrderItemModelToContract(i);
        // The line is converted in full and then stripped of these two values. This touches just
        // the local copy: the same line inside updated_order is converted separately below and
        // keeps both.
        item.printer_type.clear();
        item.paid_quantity = 0;
        c.added_items.push_back(std::move(item));
    }
    c.updated_order = OrderModelToContract(r.updated_order);
    return c;
}

contract::ListOrdersResponse ListOrdersModelToContract(const models::ListOrdersResponse& r) {
    contract::ListOrdersResponse c;
    for (const auto& o : r.orders) c.orders.push_back(OrderModelToContract(o));
    // These are the payments held by the list result itself, converted in addition to the ones
    // nested in each order.
    for (const auto& p : r.payments) c.payments.push_back(PaymentModelToContract(p));
    // The count and page figures come from the model; total_count is not the size of the orders
    // list built above.
    c.total_count = r.total_count;
    c.page = r.page;
    c.limit = r.limit;
    c.total_pages = r.total_pages;
    return c;
}

}  // namespace pos::transformer
