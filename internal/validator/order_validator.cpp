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
        const auto dot = path.rfind('.');
        const std::string field = dot == std::string::npos ? path : path.substr(dot + 1);
        if (!text_.empty()) text_.push_back('\n');
        text_ += "Key: '" + type_ + "." + path + "' Error:Field validation for '" + field + "' failed on the '" +
                 tag + "' tag";
    }
    void required_id(const std::string& path, const util::Uuid& id) {
        if (util::is_nil(id)) broken(path, "required");
    }
    // required (not 0), then min=0
    void required_non_negative(const std::string& path, double v) {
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

}  // namespace

Status OrderValidatorImpl::Validate(const models::ListOrdersRequest& req) const {
    Rules r("ListOrdersRequest");
    if (req.page == 0) {
        r.broken("Page", "required");
    } else if (req.page < 1) {
        r.broken("Page", "min");
    }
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
    if (req.split_type && *req.split_type != "AMOUNT" && *req.split_type != "ITEM") r.broken("SplitType", "oneof");
    r.max_chars("SplitDescription", req.split_description, 255);
    for (std::size_t i = 0; i < req.payment_order_items.size(); ++i) {
        const std::string at = "PaymentOrderItems[" + std::to_string(i) + "].";
        r.required_id(at + "OrderItemID", req.payment_order_items[i].order_item_id);
        r.required_non_negative(at + "Amount", req.payment_order_items[i].amount);
    }
    return r.result();
}

Status OrderValidatorImpl::Validate(const contract::RefundPaymentRequest& req) const {
    Rules r("RefundPaymentRequest");
    r.required_non_negative("RefundAmount", req.refund_amount);
    r.max_chars("Reason", req.reason, 255);
    return r.result();
}

}  // namespace pos::validator
