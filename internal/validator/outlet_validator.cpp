/*
 * Checks outlet requests in two styles. Creation first gathers a failure for each field that
 * breaks its declared rules and joins them in one message, then applies plain checks that stop at
 * the first; listing and updating use only the stop-at-first style. Failures leave as a
 * CheckFailure with one shared code, and an empty optional means the request passed. No state is
 * kept between calls.
 */
#include "internal/validator/outlet_validator.hpp"

#include "internal/validator/paging.hpp"
#include "internal/util/error_codes.hpp"
#include "internal/constants/business_type.hpp"
#include "internal/util/text.hpp"
#include "internal/util/uuid.hpp"
#include "internal/validator/common.hpp"

namespace pos::validator {

namespace {

constexpr const util::ErrorCode& kInvalid = util::kCodeInvalid;

std::optional<CheckFailure> failure(std::string message) { return CheckFailed(std::move(message), kInvalid); }

// Both bounds are inclusive and count runes, not bytes, so 255 two-byte characters fit a limit of
// 255 although they take 510 bytes.
bool length_between(std::string_view s, std::size_t min, std::size_t max) {
    const auto n = util::RuneCount(s);
    return n >= min && n <= max;
}

// The declared field rules of CreateOutletRequest, in field order; each field
// reports its first failed rule.
ValidationErrors declared_rules(const contract::CreateOutletRequest& req) {
    ValidationErrors errs;
    auto add = [&](const char* field, const char* tag, const char* param = "") {
        errs.errors.push_back(FieldError{field, tag, param});
    };
    if (util::is_nil(req.organization_id)) add("OrganizationID", "required");
    // The empty case comes first and excludes the length rule, so a field adds at most one entry.
    if (req.name.empty()) {
        add("Name", "required");
    } else if (util::RuneCount(req.name) > 255) {
        add("Name", "max", "255");
    }
    if (req.address.empty()) {
        add("Address", "required");
    } else if (util::RuneCount(req.address) > 500) {
        add("Address", "max", "500");
    }
    // The number is optional: absent and empty both skip the format rule.
    if (req.phone_number && !req.phone_number->empty() && !IsE164(*req.phone_number)) add("PhoneNumber", "e164");
    if (req.business_type.empty()) {
        add("BusinessType", "required");
    } else if (!constants::IsValidBusinessType(req.business_type)) {
        // The value list here is only the text reported to the caller; IsValidBusinessType
        // decides, so a new type needs both changed.
        add("BusinessType", "oneof", "restaurant cafe bar fastfood retail");
    }
    if (req.currency.empty()) {
        add("Currency", "required");
    } else if (util::RuneCount(req.currency) != 3) {
        add("Currency", "len", "3");
    }
    if (req.tax_rate < 0) {
        add("TaxRate", "min", "0");
    } else if (req.tax_rate > 1) {
        add("TaxRate", "max", "1");
    }
    return errs;
}

}  // namespace

bool IsE164(std::string_view phone) {
    if (phone.size() < 2 || phone[0] != '+') return false;
    const auto digits = phone.substr(1);
    for (char ch : digits) {
        if (ch < '0' || ch > '9') return false;
    }
    if (digits.size() < 7 || digits.size() > 15) return false;
    // A leading 0 is refused only at full length: +0 followed by 13 digits makes 14 and passes, +0
    // followed by 14 makes 15 and fails.
    return digits.size() < 15 || digits[0] != '0';
}

std::shared_ptr<OutletValidatorImpl> NewOutletValidator() { return std::make_shared<OutletValidatorImpl>(); }

std::optional<CheckFailure> OutletValidatorImpl::ValidateCreateOutletRequest(
    const contract::CreateOutletRequest& req) const {
    if (auto errs = declared_rules(req); !errs.empty()) return failure(errs.text("CreateOutletRequest"));
    if (req.tax_rate < 0 || req.tax_rate > 1) return failure("tax rate must be between 0 and 1");
    if (!constants::IsValidBusinessType(req.business_type)) return failure("invalid business type");
    // The declared rules counted runes; this counts bytes, so three two-byte characters pass there
    // with 3 and fail here with 6.
    if (req.currency.size() != 3) return failure("currency must be 3 characters");
    return std::nullopt;
}

std::optional<CheckFailure> OutletValidatorImpl::ValidateListOutletsRequest(const contract::ListOutletsRequest& req) const {
    // Paging is checked before the filter, so a request wrong in both reports the paging failure.
    if (auto bad = CheckPaging(req.page, req.limit, kInvalid, kPagingGreaterThanZero)) return bad;
    if (req.business_type && !constants::IsValidBusinessType(*req.business_type)) {
        return failure("invalid business type");
    }
    return std::nullopt;
}

std::optional<CheckFailure> OutletValidatorImpl::ValidateUpdateOutletRequest(
    const contract::UpdateOutletRequest& req) const {
    if (req.name && !length_between(*req.name, 1, 255)) return failure("name must be between 1 and 255 characters");
    if (req.address && !length_between(*req.address, 1, 500)) {
        return failure("address must be between 1 and 500 characters");
    }
    // A present but empty number fails here because IsE164 needs a plus sign, whereas creation
    // accepts an empty one.
    if (req.phone_number && !IsE164(*req.phone_number)) return failure("invalid phone number format");
    if (req.tax_rate && (*req.tax_rate < 0 || *req.tax_rate > 1)) return failure("tax rate must be between 0 and 1");
    return std::nullopt;
}

}  // namespace pos::validator
