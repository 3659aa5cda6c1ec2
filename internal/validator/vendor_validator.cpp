/*
 * Checks vendor creation, change and listing. Creation and change differ only in how they treat
 * the name; both then hand the remaining fields to one shared helper, so a rule changed there
 * applies to both. The name is tested first, so its failure hides those of the other fields.
 */
#include "internal/validator/vendor_validator.hpp"

#include <string>

#include "internal/util/text.hpp"
#include "internal/validator/check_failure.hpp"
#include "internal/validator/common.hpp"
#include "internal/validator/paging.hpp"

namespace pos::validator {

namespace {

constexpr const char* kNameLength = "name must be between 1 and 255 characters";

std::optional<CheckFailure> invalid(const char* message) { return CheckFailed(message, util::kCodeInvalid); }

// An absent value is never too long. The limit itself is allowed: with 255, a text of 255 bytes
// passes and one of 256 fails.
bool longer_than(const std::optional<std::string>& v, std::size_t bytes) { return v && v->size() > bytes; }

// The checks of the optional fields, shared by creation and change.
std::optional<CheckFailure> check_details(const std::optional<std::string>& email,
                                          const std::optional<std::string>& phone,
                                          const std::optional<std::string>& contact_person,
                                          const std::optional<std::string>& tax_number,
                                          const std::optional<std::string>& payment_terms) {
    // A blank email or phone counts as not given and skips the pattern, so sending "" passes.
    if (email && !util::IsBlank(*email) && !isValidEmail(*email)) return invalid("email format is invalid");
    if (phone && !util::IsBlank(*phone) && !isValidPhone(*phone)) return invalid("phone_number format is invalid");
    if (longer_than(contact_person, 255)) return invalid("contact_person must be at most 255 characters");
    if (longer_than(tax_number, 50)) return invalid("tax_number must be at most 50 characters");
    if (longer_than(payment_terms, 100)) return invalid("payment_terms must be at most 100 characters");
    return std::nullopt;
}

}  // namespace

std::optional<CheckFailure> VendorValidatorImpl::ValidateCreateVendorRequest(
    const contract::CreateVendorRequest& req) const {
    // A missing name is the one failure here with the binding code; the rest use the invalid code.
    if (util::IsBlank(req.name)) return CheckFailed("name is required", util::kCodeBinding);
    if (req.name.size() > 255) return invalid(kNameLength);
    return check_details(req.email, req.phone_number, req.contact_person, req.tax_number, req.payment_terms);
}

std::optional<CheckFailure> VendorValidatorImpl::ValidateListVendorsRequest(
    const contract::ListVendorsRequest& req) const {
    return CheckPaging(req.page, req.limit, util::kCodeInvalid);
}

std::optional<CheckFailure> VendorValidatorImpl::ValidateUpdateVendorRequest(
    const contract::UpdateVendorRequest& req) const {
    // An absent name passes, since a change may leave it out; a blank one is refused.
    if (req.name) {
        if (util::IsBlank(*req.name)) return invalid("name cannot be empty");
        if (req.name->size() > 255) return invalid(kNameLength);
    }
    return check_details(req.email, req.phone_number, req.contact_person, req.tax_number, req.payment_terms);
}

}  // namespace pos::validator
