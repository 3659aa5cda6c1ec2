/*
 * Decodes order, payment, void, refund and split-bill requests, reads the order list's query
 * string, and writes the replies as JSON. A FromJson opens the body with RequestFields::Of, reads
 * its fields and lists as steps of one first_failure call, and returns the filled request or the
 * first error in step order. Lists go through read_list or read_opt_list, which call an element
 * function such as order_item for each entry. Replies are built from the inside out, with items
 * and payments nested in their order. Optional reply fields are either left out or written as
 * null, and which of the two applies is decided per key.
 */
#include "internal/contract/order_contract.hpp"

#include <functional>

#include "internal/contract/json_fields.hpp"
#include "internal/contract/request_fields.hpp"
#include "internal/util/shapes.hpp"
#include "internal/web/context.hpp"

namespace pos::contract {

namespace {

// Reads the list under key: null or absent leaves it empty; anything but a
// list fails as the decoder does; each element is read by element().
template <class T>
Status read_list(const nlohmann::json& body, std::string_view key, const std::string& shape,
                 std::string_view go_type, std::vector<T>& out,
                 const std::function<Result<T>(const nlohmann::json&)>& element) {
    // The expected type in the error is that of the whole list. With shape "AddToOrderRequest",
    // key "order_items" and the value 5, the text reads "json: cannot unmarshal number into Go
    // struct field AddToOrderRequest.order_items of type []contract.CreateOrderItemRequest".
    const auto* v = fields::Find(body, key);
    if (!v || v->is_null()) return ok();
    if (!v->is_array()) {
        return fail(Error::invalid(fields::FieldTypeErrorText(*v, shape + "." + std::string(key), go_type)));
    }
    // A list that is present replaces what out held instead of adding to it. If an element fails,
    // the ones before it remain in out, so a caller has to drop out on failure, as the decoders
    // here do by returning only the error.
    out.clear();
    for (const auto& e : *v) {
        auto item = element(e);
        if (!item) return fail(item.error());
        out.push_back(std::move(*item));
    }
    return ok();
}

// Picks the earliest failure, but does not stop the steps after it: the braced list is evaluated
// in full, from left to right, before this function runs. Steps must therefore not rely on an
// earlier one having succeeded. With steps two and four failing, all of them run and the error of
// step two is returned.
Status first_failure(std::initializer_list<Status> steps) {
    for (const auto& st : steps) {
        if (!st) return st;
    }
    return ok();
}

// Takes a modifier as a free-form object. A null element becomes {} instead of an error, so a list
// [null, {"a": 1}] still gives two modifiers. Any other kind fails with the element's map type,
// not the list type that read_list reports.
Result<util::JsonMap> modifier(const nlohmann::json& e) {
    if (!e.is_object() && !e.is_null()) {
        return fail(Error::invalid(fields::FieldTypeErrorText(e, "CreateOrderItemRequest.modifiers",
                                                              "map[string]interface {}")));
    }
    return e.is_null() ? util::JsonMap::object() : util::JsonMap(e);
}

// Reads one entry of "order_items" for both creating an order and adding to one, so a change here
// affects both requests. The entry may be any JSON value, since read_list checks only the list
// around it; RequestFields::Of gets it first.
Result<CreateOrderItemRequest> order_item(const nlohmann::json& e) {
    auto f = RequestFields::Of(e, "contract", "CreateOrderItemRequest");
    if (!f) return fail(f.error());
    CreateOrderItemRequest r;
    auto st = first_failure({f->Uuid("product_id", r.product_id), f->OptUuid("product_variant_id", r.product_variant_id),
                             f->Int("quantity", r.quantity), f->OptNumber("unit_price", r.unit_price),
                             read_list<util::JsonMap>(e, "modifiers", "CreateOrderItemRequest",
                                                      "[]map[string]interface {}", r.modifiers, modifier),
                             f->OptText("notes", r.notes), f->OptObject("metadata", r.metadata)});
    if (!st) return fail(st.error());
    return r;
}

// Ties an amount of money to one order item; unlike the void and split entries, it carries no
// quantity.
Result<PaymentOrderItemRequest> payment_item(const nlohmann::json& e) {
    auto f = RequestFields::Of(e, "contract", "PaymentOrderItemRequest");
    if (!f) return fail(f.error());
    PaymentOrderItemRequest r;
    auto st = first_failure({f->Uuid("order_item_id", r.order_item_id), f->Number("amount", r.amount)});
    if (!st) return fail(st.error());
    return r;
}

// The list under key when the key is present and not null; absent stays absent.
template <class T>
Status read_opt_list(const nlohmann::json& body, std::string_view key, const std::string& shape,
                     std::string_view go_type, std::optional<std::vector<T>>& out,
                     const std::function<Result<T>(const nlohmann::json&)>& element) {
    // The key is looked up here first because read_list reports success for a missing list as
    // well, and the result could then not be told from [].
    const auto* v = fields::Find(body, key);
    if (!v || v->is_null()) return ok();
    // Reads into a local list so that out is set only after every element has been read. A sent []
    // therefore gives a present but empty list, and a failure leaves out as it was.
    std::vector<T> list;
    if (auto st = read_list<T>(body, key, shape, go_type, list, element); !st) return st;
    out = std::move(list);
    return ok();
}

// Reads one entry of a void request's "items": which order item, and how many of it.
Result<VoidItemRequest> void_item(const nlohmann::json& e) {
    auto f = RequestFields::Of(e, "contract", "VoidItemRequest");
    if (!f) return fail(f.error());
    VoidItemRequest r;
    auto st = first_failure({f->Uuid("order_item_id", r.order_item_id), f->Int("quantity", r.quantity)});
    if (!st) return fail(st.error());
    return r;
}

// The quantity goes to a plain field, while the amount and the reason go to optionals, so later
// code can tell whether they were given.
Result<RefundOrderItemRequest> refund_item(const nlohmann::json& e) {
    auto f = RequestFields::Of(e, "contract", "RefundOrderItemRequest");
    if (!f) return fail(f.error());
    RefundOrderItemRequest r;
    auto st = first_failure({f->Uuid("order_item_id", r.order_item_id), f->Int("refund_quantity", r.refund_quantity),
                             f->OptNumber("refund_amount", r.refund_amount), f->OptText("reason", r.reason)});
    if (!st) return fail(st.error());
    return r;
}

// Has the same two fields as a void entry but its own type, so that its errors carry the
// split-bill name.
Result<SplitBillItemRequest> split_item(const nlohmann::json& e) {
    auto f = RequestFields::Of(e, "contract", "SplitBillItemRequest");
    if (!f) return fail(f.error());
    SplitBillItemRequest r;
    auto st = first_failure({f->Uuid("order_item_id", r.order_item_id), f->Int("quantity", r.quantity)});
    if (!st) return fail(st.error());
    return r;
}

// The query value under key, or "" when absent.
std::string query_text(const web::Context& c, std::string_view key) { return c.query(key).value_or(""); }

// Three cases: an absent key keeps the default already in out, an empty value such as "page=" sets
// 0, and other text must parse as an integer. On a failed parse out is not touched, and "page=abc"
// gives the text: strconv.ParseInt: parsing "abc": invalid syntax.
Status query_int(const web::Context& c, std::string_view key, std::int64_t& out) {
    auto v = c.query(key);
    if (!v) return ok();
    if (v->empty()) {
        out = 0;
        return ok();
    }
    auto n = util::parse_int(*v);
    if (!n) return fail(Error::invalid("strconv.ParseInt: parsing \"" + *v + "\": invalid syntax"));
    out = *n;
    return ok();
}

// For keys that must appear even without a value, as opposed to those a to_json leaves out.
util::Json opt_text(const std::optional<std::string>& v) { return v ? util::Json(*v) : util::Json(nullptr); }

}  // namespace

// The steps stand in the order in which errors take precedence: a bad outlet_id hides a bad entry
// in order_items, which in turn hides a bad customer_name. Moving a step changes the error that a
// body with several faults receives.
Result<CreateOrderRequest> CreateOrderRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "CreateOrderRequest");
    if (!f) return fail(f.error());
    CreateOrderRequest r;
    auto st = first_failure(
        {f->Uuid("outlet_id", r.outlet_id), f->Uuid("user_id", r.user_id), f->OptUuid("customer_id", r.customer_id),
         f->OptUuid("table_id", r.table_id), f->OptText("table_number", r.table_number),
         f->Text("order_type", r.order_type), f->OptText("notes", r.notes),
         read_list<CreateOrderItemRequest>(body, "order_items", "CreateOrderRequest",
                                           "[]contract.CreateOrderItemRequest", r.order_items, order_item),
         f->OptText("customer_name", r.customer_name)});
    if (!st) return fail(st.error());
    return r;
}

// Shares order_item with order creation, so an added item takes the same fields as an original
// one. The errors of the list itself name AddToOrderRequest, while those inside an item name
// CreateOrderItemRequest.
Result<AddToOrderRequest> AddToOrderRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "AddToOrderRequest");
    if (!f) return fail(f.error());
    AddToOrderRequest r;
    auto st = first_failure({read_list<CreateOrderItemRequest>(body, "order_items", "AddToOrderRequest",
                                                               "[]contract.CreateOrderItemRequest", r.order_items,
                                                               order_item),
                             f->OptText("notes", r.notes), f->OptObject("metadata", r.metadata)});
    if (!st) return fail(st.error());
    return r;
}

// Every field is optional, so a request that sets nothing decodes without error.
Result<UpdateOrderRequest> UpdateOrderRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "UpdateOrderRequest");
    if (!f) return fail(f.error());
    UpdateOrderRequest r;
    auto st = first_failure({f->OptText("table_number", r.table_number), f->OptText("status", r.status),
                             f->OptNumber("discount_amount", r.discount_amount), f->OptText("notes", r.notes),
                             f->OptObject("metadata", r.metadata)});
    if (!st) return fail(st.error());
    return r;
}

// Decoding does not compare figures: the item amounts are not summed against amount, nor
// split_number against split_total.
Result<CreatePaymentRequest> CreatePaymentRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "CreatePaymentRequest");
    if (!f) return fail(f.error());
    CreatePaymentRequest r;
    auto st = first_failure(
        {f->Uuid("order_id", r.order_id), f->Uuid("payment_method_id", r.payment_method_id),
         f->Number("amount", r.amount), f->OptText("transaction_id", r.transaction_id),
         f->Int("split_number", r.split_number), f->Int("split_total", r.split_total),
         f->OptText("split_type", r.split_type), f->OptText("split_description", r.split_description),
         read_list<PaymentOrderItemRequest>(body, "payment_order_items", "CreatePaymentRequest",
                                            "[]contract.PaymentOrderItemRequest", r.payment_order_items,
                                            payment_item),
         f->OptObject("metadata", r.metadata)});
    if (!st) return fail(st.error());
    return r;
}

Result<RefundPaymentRequest> RefundPaymentRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "RefundPaymentRequest");
    if (!f) return fail(f.error());
    RefundPaymentRequest r;
    auto st = first_failure({f->Number("refund_amount", r.refund_amount), f->Text("reason", r.reason)});
    if (!st) return fail(st.error());
    return r;
}

// Uses the optional list, so a void without "items" stays distinct from one with an empty list.
// The type is taken as text and not compared with known words here.
Result<VoidOrderRequest> VoidOrderRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "VoidOrderRequest");
    if (!f) return fail(f.error());
    VoidOrderRequest r;
    auto st = first_failure({f->Uuid("order_id", r.order_id), f->Text("reason", r.reason), f->Text("type", r.type),
                             read_opt_list<VoidItemRequest>(body, "items", "VoidOrderRequest",
                                                            "[]contract.VoidItemRequest", r.items, void_item)});
    if (!st) return fail(st.error());
    return r;
}

// Uses the plain list, unlike a void: a missing "order_items" and [] both leave the vector empty.
// The reason and the amount are optional, whereas a payment refund reads both into plain fields.
Result<RefundOrderRequest> RefundOrderRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "RefundOrderRequest");
    if (!f) return fail(f.error());
    RefundOrderRequest r;
    auto st = first_failure({f->OptText("reason", r.reason), f->OptNumber("refund_amount", r.refund_amount),
                             read_list<RefundOrderItemRequest>(body, "order_items", "RefundOrderRequest",
                                                               "[]contract.RefundOrderItemRequest", r.order_items,
                                                               refund_item)});
    if (!st) return fail(st.error());
    return r;
}

Result<SetOrderCustomerRequest> SetOrderCustomerRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "SetOrderCustomerRequest");
    if (!f) return fail(f.error());
    SetOrderCustomerRequest r;
    if (auto st = f->Uuid("customer_id", r.customer_id); !st) return fail(st.error());
    return r;
}

// The list is read before the amount, so an error in an item takes precedence over a bad amount.
// As with a void, "items" can be absent, which differs from [].
Result<SplitBillRequest> SplitBillRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "SplitBillRequest");
    if (!f) return fail(f.error());
    SplitBillRequest r;
    auto st = first_failure({f->Uuid("order_id", r.order_id), f->Uuid("organization_id", r.organization_id),
                             f->Uuid("payment_method_id", r.payment_method_id), f->Uuid("customer_id", r.customer_id),
                             f->Text("type", r.type),
                             read_opt_list<SplitBillItemRequest>(body, "items", "SplitBillRequest",
                                                                 "[]contract.SplitBillItemRequest", r.items,
                                                                 split_item),
                             f->Number("amount", r.amount)});
    if (!st) return fail(st.error());
    return r;
}

util::Json SetOrderCustomerResponse::to_json() const {
    util::Json j = util::Json::object();
    j["order_id"] = util::json_uuid(order_id);
    j["customer_id"] = util::json_uuid(customer_id);
    j["message"] = message;
    return j;
}

util::Json SplitBillResponse::to_json() const {
    util::Json j = util::Json::object();
    j["payment_id"] = util::json_uuid(payment_id);
    j["order_id"] = util::json_uuid(order_id);
    j["customer_id"] = util::json_uuid(customer_id);
    j["type"] = type;
    j["amount"] = amount;
    // The key is left out when there are no items, so readers cannot count on an array. Entries
    // carry an amount, whereas those of the request carry a quantity.
    if (!items.empty()) {
        util::Json list = util::Json::array();
        for (const auto& i : items) {
            util::Json e = util::Json::object();
            e["order_item_id"] = util::json_uuid(i.order_item_id);
            e["amount"] = i.amount;
            list.push_back(std::move(e));
        }
        j["items"] = std::move(list);
    }
    j["message"] = message;
    return j;
}

// The filters stay text, including the ids, the dates and the is_void and is_refund flags, so a
// malformed one does not fail here. An absent filter and an empty one both end up as "". Only page
// and limit can fail, and page is reported first if both do.
Result<ListOrdersQuery> ListOrdersQuery::FromQuery(const web::Context& c) {
    ListOrdersQuery q;
    q.organization_id = query_text(c, "organization_id");
    q.outlet_id = query_text(c, "outlet_id");
    q.user_id = query_text(c, "user_id");
    q.customer_id = query_text(c, "customer_id");
    q.order_type = query_text(c, "order_type");
    q.status = query_text(c, "status");
    q.payment_status = query_text(c, "payment_status");
    q.is_void = query_text(c, "is_void");
    q.is_refund = query_text(c, "is_refund");
    q.date_from = query_text(c, "date_from");
    q.date_to = query_text(c, "date_to");
    q.search = query_text(c, "search");
    if (auto st = first_failure({query_int(c, "page", q.page), query_int(c, "limit", q.limit)}); !st) {
        return fail(st.error());
    }
    return q;
}

util::Json OrderItemResponse::to_json() const {
    util::Json j = util::Json::object();
    j["id"] = util::json_uuid(id);
    j["order_id"] = util::json_uuid(order_id);
    j["product_id"] = util::json_uuid(product_id);
    j["product_name"] = product_name;
    // This key is written in every case, while the variant's name below is left out when there is
    // none.
    j["product_variant_id"] = util::json_opt_uuid(product_variant_id);
    if (product_variant_name) j["product_variant_name"] = *product_variant_name;
    j["quantity"] = quantity;
    j["unit_price"] = unit_price;
    j["total_price"] = total_price;
    // Built outside any condition, so an item without modifiers has [] instead of a missing key.
    util::Json mods = util::Json::array();
    for (const auto& m : modifiers) mods.push_back(util::Json(m));
    j["modifiers"] = std::move(mods);
    if (notes) j["notes"] = *notes;
    // The object test comes first because empty() is false for numbers and strings, which would
    // otherwise be written. Both null and {} leave the key out.
    if (metadata.is_object() && !metadata.empty()) j["metadata"] = util::Json(metadata);
    j["status"] = status;
    j["created_at"] = util::json_time(created_at);
    j["updated_at"] = util::json_time(updated_at);
    j["printer_type"] = printer_type;
    j["paid_quantity"] = paid_quantity;
    return j;
}

util::Json PaymentOrderItemResponse::to_json() const {
    util::Json j = util::Json::object();
    j["id"] = util::json_uuid(id);
    j["payment_id"] = util::json_uuid(payment_id);
    j["order_item_id"] = util::json_uuid(order_item_id);
    j["amount"] = amount;
    j["created_at"] = util::json_time(created_at);
    j["updated_at"] = util::json_time(updated_at);
    return j;
}

// The refund amount is written for every payment, but the reason, time and person only when set,
// so their absence is how a reader sees that they were not recorded.
util::Json PaymentResponse::to_json() const {
    util::Json j = util::Json::object();
    j["id"] = util::json_uuid(id);
    j["order_id"] = util::json_uuid(order_id);
    j["payment_method_id"] = util::json_uuid(payment_method_id);
    j["payment_method_name"] = payment_method_name;
    j["payment_method_type"] = payment_method_type;
    j["amount"] = amount;
    j["status"] = status;
    if (transaction_id) j["transaction_id"] = *transaction_id;
    j["split_number"] = split_number;
    j["split_total"] = split_total;
    if (split_type) j["split_type"] = *split_type;
    if (split_description) j["split_description"] = *split_description;
    j["refund_amount"] = refund_amount;
    if (refund_reason) j["refund_reason"] = *refund_reason;
    if (refunded_at) j["refunded_at"] = util::json_time(*refunded_at);
    if (refunded_by) j["refunded_by"] = util::json_uuid(*refunded_by);
    if (metadata.is_object() && !metadata.empty()) j["metadata"] = util::Json(metadata);
    j["created_at"] = util::json_time(created_at);
    j["updated_at"] = util::json_time(updated_at);
    // The key is missing, not [], for a payment that is not tied to order items.
    if (!payment_order_items.empty()) {
        util::Json items = util::Json::array();
        for (const auto& a : payment_order_items) items.push_back(a.to_json());
        j["payment_order_items"] = std::move(items);
    }
    return j;
}

// Three treatments of a missing value meet here: table_number is written as null, the void and
// refund details are left out, and an empty list of items or payments is left out too. Clients may
// depend on each, so changing one alters the reply's shape.
util::Json OrderResponse::to_json() const {
    util::Json j = util::Json::object();
    j["id"] = util::json_uuid(id);
    j["order_number"] = order_number;
    j["outlet_id"] = util::json_uuid(outlet_id);
    j["user_id"] = util::json_uuid(user_id);
    j["table_number"] = opt_text(table_number);
    j["order_type"] = order_type;
    j["status"] = status;
    j["subtotal"] = subtotal;
    j["tax_amount"] = tax_amount;
    j["discount_amount"] = discount_amount;
    j["total_amount"] = total_amount;
    j["total_cost"] = total_cost;
    j["remaining_amount"] = remaining_amount;
    j["payment_status"] = payment_status;
    j["refund_amount"] = refund_amount;
    j["is_void"] = is_void;
    j["is_refund"] = is_refund;
    if (void_reason) j["void_reason"] = *void_reason;
    if (voided_at) j["voided_at"] = util::json_time(*voided_at);
    if (voided_by) j["voided_by"] = util::json_uuid(*voided_by);
    if (refund_reason) j["refund_reason"] = *refund_reason;
    if (refunded_at) j["refunded_at"] = util::json_time(*refunded_at);
    if (refunded_by) j["refunded_by"] = util::json_uuid(*refunded_by);
    j["notes"] = nullptr;
    if (metadata.is_object() && !metadata.empty()) j["metadata"] = util::Json(metadata);
    j["created_at"] = util::json_time(created_at);
    j["updated_at"] = util::json_time(updated_at);
    // Differs from the order list reply, whose arrays are present even when empty.
    if (!order_items.empty()) {
        util::Json items = util::Json::array();
        for (const auto& i : order_items) items.push_back(i.to_json());
        j["order_items"] = std::move(items);
    }
    if (!payments.empty()) {
        util::Json list = util::Json::array();
        for (const auto& p : payments) list.push_back(p.to_json());
        j["payments"] = std::move(list);
    }
    // The total and the count are copied from their own fields, not worked out from payments, so
    // they can be present while the "payments" key is missing.
    j["total_paid"] = total_paid;
    j["payment_count"] = payment_count;
    if (split_type) j["split_type"] = *split_type;
    return j;
}

// Sends the added items on their own next to the whole order, so a client can tell the new items
// from the earlier ones. "added_items" is an array even when empty.
util::Json AddToOrderResponse::to_json() const {
    util::Json j = util::Json::object();
    j["order_id"] = util::json_uuid(order_id);
    j["order_number"] = order_number;
    util::Json items = util::Json::array();
    for (const auto& i : added_items) items.push_back(i.to_json());
    j["added_items"] = std::move(items);
    j["updated_order"] = updated_order.to_json();
    return j;
}

// Payments stand beside the orders as a list of their own, in addition to those nested in an
// order. The paging figures are copied as given; total_pages is not derived here from total_count
// and limit.
util::Json ListOrdersResponse::to_json() const {
    util::Json j = util::Json::object();
    util::Json list = util::Json::array();
    for (const auto& o : orders) list.push_back(o.to_json());
    j["orders"] = std::move(list);
    util::Json pays = util::Json::array();
    for (const auto& p : payments) pays.push_back(p.to_json());
    j["payments"] = std::move(pays);
    j["total_count"] = total_count;
    j["page"] = page;
    j["limit"] = limit;
    j["total_pages"] = total_pages;
    return j;
}

}  // namespace pos::contract
