/*
 * Checks ingredient transactions in two stages. First a Rules object, made anew for each call,
 * runs through the fields and gathers their failures, which are joined into one error. Only when
 * that stage passes do the checks that compare fields with each other run, so those can rely on
 * each given quantity being in range.
 */
#include "internal/validator/order_ingredient_transaction_validator.hpp"

#include <vector>

#include "internal/util/text.hpp"
#include "internal/util/uuid.hpp"

namespace pos::validator {

namespace {

constexpr std::size_t kUnitMaxLength = 50;

// Collects the failed rules of one request, at most one per field.
class Rules {
public:
    void required_uuid(const char* field, const util::Uuid& v) {
        if (util::is_nil(v)) add(field, "required", "");
    }
    // required, gt=0
    void required_positive(const char* field, double v) {
        // Zero stands for a missing value, so 0 gives "is required" and -1 gives "must be greater
        // than 0".
        if (v == 0) {
            add(field, "required", "");
        } else if (!(v > 0)) {
            add(field, "gt", "0");
        }
    }
    void positive(const char* field, double v) {
        // The negated comparison also catches NaN, which a test for v <= 0 would let through.
        if (!(v > 0)) add(field, "gt", "0");
    }
    void non_negative(const char* field, double v) {
        if (!(v >= 0)) add(field, "gte", "0");
    }
    void unit(const char* field, const std::string& v, bool required) {
        // With required false an empty unit passes, as its length of 0 is within the maximum.
        if (required && v.empty()) {
            add(field, "required", "");
        } else if (util::RuneCount(v) > kUnitMaxLength) {
            add(field, "max", std::to_string(kUnitMaxLength));
        }
    }
    void min(const char* field, std::int64_t v, std::int64_t least) {
        if (v < least) add(field, "min", std::to_string(least));
    }
    void max(const char* field, std::int64_t v, std::int64_t most) {
        if (v > most) add(field, "max", std::to_string(most));
    }

    Status result() const {
        if (errors_.empty()) return ok();
        std::string text = "validation failed: ";
        for (std::size_t i = 0; i < errors_.size(); ++i) {
            // Two failures read, for example, "validation failed: OrderID: is required, NetQty:
            // must be greater than 0".
            if (i > 0) text += ", ";
            text += errors_[i].field + ": " + getValidationMessage(errors_[i]);
        }
        return fail(Error::invalid(std::move(text)));
    }

private:
    void add(const char* field, const char* tag, std::string param) {
        // The first failure of a field wins and later ones are dropped; the order of the calls on
        // Rules becomes the order of the message.
        for (const auto& e : errors_) {
            if (e.field == field) return;
        }
        errors_.push_back(FieldError{field, tag, std::move(param)});
    }
    std::vector<FieldError> errors_;
};

Status quantity_rule(models::QuantityRule rule) {
    if (rule == models::QuantityRule::None) return ok();
    return fail(Error::invalid(std::string(models::QuantityRuleText(rule))));
}

}  // namespace

std::string getValidationMessage(const FieldError& err) {
    const auto& t = err.tag;
    if (t == "required") return "is required";
    if (t == "email") return "must be a valid email address";
    if (t == "uuid") return "must be a valid UUID";
    if (t == "min") return "must be at least " + err.param;
    if (t == "max") return "must be at most " + err.param;
    if (t == "len") return "must be exactly " + err.param + " characters long";
    if (t == "gt") return "must be greater than " + err.param;
    if (t == "gte") return "must be greater than or equal to " + err.param;
    if (t == "lt") return "must be less than " + err.param;
    if (t == "lte") return "must be less than or equal to " + err.param;
    // A tag without a case above still gives a readable message.
    return "is invalid";
}

Status OrderIngredientTransactionValidatorImpl::ValidateCreateOrderIngredientTransactionRequest(
    const models::CreateOrderIngredientTransactionRequest& req) const {
    Rules r;
    r.required_uuid("OrderID", req.order_id);
    r.required_uuid("ProductID", req.product_id);
    r.required_uuid("IngredientID", req.ingredient_id);
    r.required_positive("GrossQty", req.gross_qty);
    r.required_positive("NetQty", req.net_qty);
    r.non_negative("WasteQty", req.waste_qty);
    r.unit("Unit", req.unit, true);
    // Returning here keeps the quantity rules from judging values that already failed on their
    // own.
    if (auto st = r.result(); !st) return st;
    return quantity_rule(models::BrokenQuantityRule(req.gross_qty, req.net_qty, req.waste_qty));
}

Status OrderIngredientTransactionValidatorImpl::ValidateListOrderIngredientTransactionsRequest(
    const models::ListOrderIngredientTransactionsRequest& req) const {
    Rules r;
    r.min("Page", req.page, 1);
    r.min("Limit", req.limit, 1);
    // Limit is tested twice but can fail only once: 0 breaks the minimum, 101 the maximum.
    r.max("Limit", req.limit, 100);
    if (auto st = r.result(); !st) return st;
    // Equal dates pass; only a start later than the end is refused, and a list with one date or
    // none is not compared.
    if (req.start_date && req.end_date && req.start_date->utc > req.end_date->utc) {
        return fail(Error::invalid("start date must be before end date"));
    }
    return ok();
}

Status OrderIngredientTransactionValidatorImpl::ValidateUpdateOrderIngredientTransactionRequest(
    const models::UpdateOrderIngredientTransactionRequest& req) const {
    Rules r;
    if (req.gross_qty) r.positive("GrossQty", *req.gross_qty);
    if (req.net_qty) r.positive("NetQty", *req.net_qty);
    if (req.waste_qty) r.non_negative("WasteQty", *req.waste_qty);
    if (req.unit) r.unit("Unit", *req.unit, false);
    if (auto st = r.result(); !st) return st;
    // Gross and net can be compared only together; with one of them missing the request passes
    // without a quantity rule.
    if (req.gross_qty && req.net_qty) {
        // Gross 5 with net 6 fails here, whether or not waste is given.
        if (*req.gross_qty < *req.net_qty) return quantity_rule(models::QuantityRule::GrossBelowNet);
        if (req.waste_qty) {
            // With all three given, the same full check as on creation applies.
            return quantity_rule(models::BrokenQuantityRule(*req.gross_qty, *req.net_qty, *req.waste_qty));
        }
    }
    return ok();
}

}  // namespace pos::validator
