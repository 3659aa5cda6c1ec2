/*
 * Checks customer requests in two stages and rewrites their texts on the way. The first stage
 * collects every broken field rule into one failure; only when there is none does the second stage
 * trim and measure the texts, stopping at the first problem. Because the request is changed in
 * place, callers should go on with the same object after a pass, and should not expect it
 * untouched after a failure.
 */
#include "internal/validator/customer_validator.hpp"

#include <string>

#include "internal/util/text.hpp"
#include "internal/util/uuid.hpp"
#include "internal/validator/common.hpp"

namespace pos::validator {

namespace {

// Joins all collected errors into one message. shape is the request's type name as it appears in
// that text.
std::optional<CheckFailure> rules_failure(const ValidationErrors& errs, const char* shape) {
    if (errs.empty()) return std::nullopt;
    return CheckFailed(errs.text(shape), util::kCodeValidationError);
}

// param is stored with the error, but the text built by rules_failure shows only the field and the
// tag.
void add(ValidationErrors& errs, const char* field, const char* tag, const char* param = "") {
    errs.errors.push_back(FieldError{field, tag, param});
}

// An absent address passes, while a present but empty one fails, since it has no '@'.
void check_email_rule(ValidationErrors& errs, const std::optional<std::string>& email) {
    if (email && !isValidEmail(*email)) add(errs, "Email", "email");
}

// Trims a present, non-empty text in place; empty after trimming or longer
// than max characters fails with the field's messages.
std::optional<CheckFailure> normalize(std::optional<std::string>& value, const char* field, std::size_t max,
                                      const util::ErrorCode& code) {
    // Absent and empty texts pass unchanged, so only a text made of white space alone reaches the
    // message below.
    if (!value || value->empty()) return std::nullopt;
    *value = std::string(util::TrimSpace(*value));
    if (value->empty()) return CheckFailed(std::string(field) + " cannot be empty or whitespace only", code);
    // Measured after trimming, so surrounding blanks do not count towards the limit, and a text of
    // exactly max characters passes.
    if (util::RuneCount(*value) > max) {
        return CheckFailed(std::string(field) + " cannot exceed " + std::to_string(max) + " characters", code);
    }
    return std::nullopt;
}

// Lower-cased, then trimmed (the e-mail rule has already refused blanks).
std::optional<CheckFailure> normalize_email(std::optional<std::string>& email) {
    if (!email || email->empty()) return std::nullopt;
    for (auto& ch : *email) {
        // Changes ASCII letters only, independent of the process locale.
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    *email = std::string(util::TrimSpace(*email));
    if (util::RuneCount(*email) > 255) return CheckFailed("email cannot exceed 255 characters", util::kCodeInvalidEmail);
    return std::nullopt;
}

// email, phone and address, as both the creation and the change check them.
std::optional<CheckFailure> normalize_contact(std::optional<std::string>& email, std::optional<std::string>& phone,
                                              std::optional<std::string>& address) {
    // The order decides which failure is reported when several fields are bad. An address already
    // lower-cased stays so even if the phone then fails.
    if (auto bad = normalize_email(email)) return bad;
    if (auto bad = normalize(phone, "phone", 20, util::kCodeInvalidPhone)) return bad;
    return normalize(address, "address", 500, util::kCodeInvalidAddress);
}

}  // namespace

std::shared_ptr<CustomerValidatorImpl> NewCustomerValidator() { return std::make_shared<CustomerValidatorImpl>(); }

std::optional<CheckFailure> CustomerValidatorImpl::ValidateCreateCustomerRequest(
    contract::CreateCustomerRequest& req) const {
    ValidationErrors errs;
    if (req.name.empty()) add(errs, "Name", "required");
    check_email_rule(errs, req.email);
    if (auto bad = rules_failure(errs, "CreateCustomerRequest")) return bad;

    // normalize works on an optional, so the plain name goes in as a copy and is written back only
    // after it has passed.
    std::optional<std::string> name = req.name;
    if (auto bad = normalize(name, "name", 255, util::kCodeInvalidName)) return bad;
    // normalize never clears the optional, so it still holds a value here.
    req.name = *name;
    return normalize_contact(req.email, req.phone, req.address);
}

std::optional<CheckFailure> CustomerValidatorImpl::ValidateUpdateCustomerRequest(
    contract::UpdateCustomerRequest& req) const {
    ValidationErrors errs;
    check_email_rule(errs, req.email);
    if (auto bad = rules_failure(errs, "UpdateCustomerRequest")) return bad;
    // Reached only when the e-mail rule passed. A request with no field set has nothing to store
    // and is refused with its own code.
    if (!req.name && !req.email && !req.phone && !req.address && !req.is_active) {
        return CheckFailed("at least one field must be provided for update", util::kCodeMissingFields);
    }
    if (auto bad = normalize(req.name, "name", 255, util::kCodeInvalidName)) return bad;
    return normalize_contact(req.email, req.phone, req.address);
}

std::optional<CheckFailure> CustomerValidatorImpl::ValidateListCustomersRequest(
    contract::ListCustomersRequest& req) const {
    ValidationErrors errs;
    if (req.page < 1) add(errs, "Page", "min", "1");
    // At most one error is added for the limit, but fields add up: page 0 with limit 500 reports
    // Page on min and Limit on max.
    if (req.limit < 1) {
        add(errs, "Limit", "min", "1");
    } else if (req.limit > 100) {
        add(errs, "Limit", "max", "100");
    }
    // An empty sort field passes; other values must match exactly, including case.
    if (!req.sort_by.empty() && req.sort_by != "name" && req.sort_by != "email" && req.sort_by != "created_at" &&
        req.sort_by != "updated_at") {
        add(errs, "SortBy", "oneof", "name email created_at updated_at");
    }
    if (!req.sort_order.empty() && req.sort_order != "asc" && req.sort_order != "desc") {
        add(errs, "SortOrder", "oneof", "asc desc");
    }
    if (auto bad = rules_failure(errs, "ListCustomersRequest")) return bad;
    if (!req.search.empty()) {
        // A search of white space only becomes empty and passes, unlike the customer texts above.
        req.search = std::string(util::TrimSpace(req.search));
        if (util::RuneCount(req.search) > 100) {
            return CheckFailed("search term cannot exceed 100 characters", util::kCodeInvalidSearch);
        }
    }
    return std::nullopt;
}

std::optional<CheckFailure> CustomerValidatorImpl::ValidateSetDefaultCustomerRequest(
    contract::SetDefaultCustomerRequest& req) const {
    ValidationErrors errs;
    // The all-zero UUID counts as a missing id. Whether the customer exists is not checked here.
    if (util::is_nil(req.customer_id)) add(errs, "CustomerID", "required");
    return rules_failure(errs, "SetDefaultCustomerRequest");
}

}  // namespace pos::validator
