/*
 * Checks order and payment requests field by field without stopping at the first failure. Each
 * Validate creates a Rules object named after its request, passes the fields through it in order
 * and asks it for the result; broken rules are added to one text, and an empty text means success.
 * Within a field the tests are chained so that at most one failure is reported, and a required
 * field that is zero or empty counts as missing before its range is looked at.
 */
#include "internal/validator/order_validator.hpp"

#include <string>
#include <vector>

#include "internal/util/text.hpp"
#include "internal/util/uuid.hpp"

namespace pos::validator {

namespace {

// The broken rules of one record, in field order.
class Rules {
public:
    explicit Rules(std::string type) : type_(std::move(type)) {}

    // path: the field's path below the record ("Amount", "Items[0].Amount").
    void broken(const std::string& path, const char* tag) {
        // The message names the field without its path: "Items[0].Amount" gives "Amount", and a
        // path without a dot is used whole.
        const auto dot = path.rfind('.');
        const std::string field = dot == std::string::npos ? path : path.substr(dot + 1);
        // The break goes before each entry but the first, so the text never ends in one.
        if (!text_.empty()) text_.push_back('\n');
        text_ += "Key: '" + type_ + "." + path + "' Error:Field validation for '" + field + "' failed on the '" +
                 tag + "' tag";
    }
    void required_id(const std::string& path, const util::Uuid& id) {
        if (util::is_nil(id)) broken(path, "required");
    }
    // required (not 0), then min=0
    void required_non_negative(const std::string& path, double v) {
        // An explicit 0 can't be told from a missing value: 0 breaks "required" and -1 breaks
        // "min".
        if (v == 0) {
            broken(path, "required");
        } else if (v < 0) {
            broken(path, "min");
        }
    }
    void max_chars(const std::string& path, const std::optional<std::string>& v, std::size_t n) {
        if (v && util::RuneCount(*v) > n) broken(path, "max");
    }
    Status result() const {
        if (text_.empty()) return ok();
        return fail(Error::invalid(text_));
    }

private:
    std::string type_;
    std::string text_;
};

void min_zero(Rules& r, const std::string& path, const std::optional<double>& v) {
    // Unlike required_non_negative, this accepts both an absent value and 0.
    if (v && *v < 0) r.broken(path, "min");
}

}  // namespace

Status OrderValidatorImpl::Validate(const contract::VoidOrderRequest& req) const {
    Rules r("VoidOrderRequest");
    r.required_id("OrderID", req.order_id);
    if (req.reason.empty()) r.broken("Reason", "required");
    if (req.type.empty()) {
        r.broken("Type", "required");
    } else if (req.type != "ALL" && req.type != "ITEM") {
        r.broken("Type", "oneof");
    }
    // Tests presence alone: a list that is given but empty passes.
    if (req.type == "ITEM" && !req.items) r.broken("Items", "required_if");
    // Given items are checked whatever the type is, so a bad item also fails an ALL request.
    if (req.items) {
        for (std::size_t i = 0; i < req.items->size(); ++i) {
            // Prefix for the fields of one element, with the index counted from 0: the second
            // item's id is "Items[1].OrderItemID".
            const std::string at = "Items[" + std::to_string(i) + "].";
            r.required_id(at + "OrderItemID", (*req.items)[i].order_item_id);
            const auto q = (*req.items)[i].quantity;
            if (q == 0) {
                r.broken(at + "Quantity", "required");
            } else if (q < 1) {
                r.broken(at + "Quantity", "min");
            }
        }
    }
    return r.result();
}

Status OrderValidatorImpl::Validate(const models::RefundOrderRequest& req) const {
    Rules r("RefundOrderRequest");
    r.max_chars("Reason", req.reason, 255);
    min_zero(r, "RefundAmount", req.refund_amount);
    for (std::size_t i = 0; i < req.order_items.size(); ++i) {
        const std::string at = "OrderItems[" + std::to_string(i) + "].";
        const auto& item = req.order_items[i];
        r.required_id(at + "OrderItemID", item.order_item_id);
        // A quantity of 0 passes as not given, while -1 breaks "min".
        if (item.refund_quantity != 0 && item.refund_quantity < 1) r.broken(at + "RefundQuantity", "min");
        min_zero(r, at + "RefundAmount", item.refund_amount);
        r.max_chars(at + "Reason", item.reason, 255);
    }
    return r.result();
}

Status OrderValidatorImpl::Validate(const contract::SplitBillRequest& req) const {
    Rules r("SplitBillRequest");
    r.required_id("OrderID", req.order_id);
    r.required_id("PaymentMethodID", req.payment_method_id);
    if (req.type.empty()) {
        r.broken("Type", "required");
    } else if (req.type != "ITEM" && req.type != "AMOUNT") {
        r.broken("Type", "oneof");
    }
    if (req.type == "ITEM" && !req.items) r.broken("Items", "required_if");
    if (req.items) {
        for (std::size_t i = 0; i < req.items->size(); ++i) {
            const std::string at = "Items[" + std::to_string(i) + "].";
            r.required_id(at + "OrderItemID", (*req.items)[i].order_item_id);
            const auto q = (*req.items)[i].quantity;
            // The minimum is 0 here, not 1 as for a void, so once 0 is reported as missing only
            // negatives break it.
            if (q == 0) {
                r.broken(at + "Quantity", "required");
            } else if (q < 0) {
                r.broken(at + "Quantity", "min");
            }
        }
    }
    // For AMOUNT, 0 counts as missing; for ITEM, 0 passes. A negative amount breaks "min" whatever
    // the type.
    if (req.type == "AMOUNT" && req.amount == 0) {
        r.broken("Amount", "required_if");
    } else if (req.amount < 0) {
        r.broken("Amount", "min");
    }
    return r.result();
}

Status OrderValidatorImpl::Validate(const models::ListOrdersRequest& req) const {
    Rules r("ListOrdersRequest");
    if (req.page == 0) {
        r.broken("Page", "required");
    } else if (req.page < 1) {
        r.broken("Page", "min");
    }
    // A limit of 0 breaks "required", -5 breaks "min" and 101 breaks "max".
    if (req.limit == 0) {
        r.broken("Limit", "required");
    } else if (req.limit < 1) {
        r.broken("Limit", "min");
    } else if (req.limit > 100) {
        r.broken("Limit", "max");
    }
    return r.result();
}

Status OrderValidatorImpl::Validate(const contract::CreatePaymentRequest& req) const {
    Rules r("CreatePaymentRequest");
    r.required_id("OrderID", req.order_id);
    r.required_id("PaymentMethodID", req.payment_method_id);
    r.required_non_negative("Amount", req.amount);
    if (req.split_number != 0 && req.split_number < 1) r.broken("SplitNumber", "min");
    if (req.split_total != 0 && req.split_total < 1) r.broken("SplitTotal", "min");
    // An absent split type passes, but a given empty string breaks "oneof".
    if (req.split_type && *req.split_type != "AMOUNT" && *req.split_type != "ITEM") r.broken("SplitType", "oneof");
    r.max_chars("SplitDescription", req.split_description, 255);
    for (std::size_t i = 0; i < req.payment_order_items.size(); ++i) {
        const std::string at = "PaymentOrderItems[" + std::to_string(i) + "].";
        r.required_id(at + "OrderItemID", req.payment_order_items[i].order_item_id);
        // Each allocation needs an amount other than 0, since 0 is reported as missing.
        r.required_non_negative(at + "Amount", req.payment_order_items[i].amount);
    }
    return r.result();
}

Status OrderValidatorImpl::Validate(const contract::RefundPaymentRequest& req) const {
    Rules r("RefundPaymentRequest");
    // A refund of 0 fails here as missing, whereas the order refund accepts 0.
    r.required_non_negative("RefundAmount", req.refund_amount);
    r.max_chars("Reason", req.reason, 255);
    return r.result();
}

}  // namespace pos::validator
