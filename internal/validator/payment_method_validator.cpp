/*
 * Checks payment method requests by collecting the broken rule of each failing field in a
 * ValidationErrors list, so one answer can name several fields. Each public method fills its own
 * list through the small helpers, then hands it to rules_failure, which turns an empty list into a
 * pass and other lists into a single CheckFailure. The helpers only append, so the order of
 * entries follows the order of calls.
 */
#include "internal/validator/payment_method_validator.hpp"

#include <string>

#include "internal/constants/payment_method_type.hpp"
#include "internal/util/error_codes.hpp"
#include "internal/util/text.hpp"
#include "internal/validator/common.hpp"

namespace pos::validator {

namespace {

constexpr std::string_view kValidation = util::kCodeRule.code;
// Only the text shown with a oneof failure; IsValidPaymentMethodType makes the decision, so both
// must change together.
constexpr const char* kTypes = "cash card digital_wallet qr edc";

// shape is the name of the request type, passed on to errs.text for the message.
std::optional<CheckFailure> rules_failure(const ValidationErrors& errs, const char* shape) {
    if (errs.empty()) return std::nullopt;
    return CheckFailure{errs.text(shape), std::string(kValidation)};
}

void add(ValidationErrors& errs, const char* field, const char* tag, const char* param = "") {
    errs.errors.push_back(FieldError{field, tag, param});
}

// min 1, max 100 characters
void check_name(ValidationErrors& errs, const std::string& name) {
    const auto n = util::RuneCount(name);
    if (n < 1) {
        add(errs, "Name", "min", "1");
    } else if (n > 100) {
        add(errs, "Name", "max", "100");
    }
}

void check_type(ValidationErrors& errs, const std::string& type) {
    if (!constants::IsValidPaymentMethodType(type)) add(errs, "Type", "oneof", kTypes);
}

void check_processor(ValidationErrors& errs, const std::optional<std::string>& processor) {
    // Absent passes, and so does present but empty text, as there is no lower limit: 100
    // characters pass, 101 fail.
    if (processor && util::RuneCount(*processor) > 100) add(errs, "Processor", "max", "100");
}

}  // namespace

std::shared_ptr<PaymentMethodValidatorImpl> NewPaymentMethodValidator() {
    return std::make_shared<PaymentMethodValidatorImpl>();
}

std::optional<CheckFailure> PaymentMethodValidatorImpl::ValidateCreatePaymentMethodRequest(
    const contract::CreatePaymentMethodRequest& req) const {
    ValidationErrors errs;
    // Empty text is reported as required here, which leaves the min rule of check_name to updates.
    if (req.name.empty()) {
        add(errs, "Name", "required");
    } else {
        check_name(errs, req.name);
    }
    if (req.type.empty()) {
        add(errs, "Type", "required");
    } else {
        check_type(errs, req.type);
    }
    check_processor(errs, req.processor);
    return rules_failure(errs, "CreatePaymentMethodRequest");
}

std::optional<CheckFailure> PaymentMethodValidatorImpl::ValidateListPaymentMethodsRequest(
    const contract::ListPaymentMethodsRequest& req) const {
    ValidationErrors errs;
    if (req.type) check_type(errs, *req.type);
    if (req.page < 1) add(errs, "Page", "min", "1");
    if (req.limit < 1) {
        add(errs, "Limit", "min", "1");
    } else if (req.limit > 100) {
        add(errs, "Limit", "max", "100");
    }
    return rules_failure(errs, "ListPaymentMethodsRequest");
}

std::optional<CheckFailure> PaymentMethodValidatorImpl::ValidateUpdatePaymentMethodRequest(
    const contract::UpdatePaymentMethodRequest& req) const {
    ValidationErrors errs;
    // Absent fields are skipped; a present but empty name counts 0 characters and breaks min 1.
    if (req.name) check_name(errs, *req.name);
    if (req.type) check_type(errs, *req.type);
    check_processor(errs, req.processor);
    return rules_failure(errs, "UpdatePaymentMethodRequest");
}

}  // namespace pos::validator
