/*
 * Checks category requests by hand-written rules, returning at the first failure and leaving the
 * request as it was. Creation and update test the name themselves and then share one helper for
 * the description and business type, while listing checks paging and its filter.
 */
#include "internal/validator/category_validator.hpp"

#include "internal/constants/business_type.hpp"
#include "internal/util/text.hpp"
#include "internal/validator/paging.hpp"

namespace pos::validator {

namespace {

// Lengths are counted in bytes.
constexpr std::size_t kMaxNameBytes = 255;
constexpr std::size_t kMaxDescriptionBytes = 1000;

// Both values are optional and an absent one passes. The description is tested first, so its
// failure hides a bad business type.
std::optional<CheckFailure> check_description_and_type(const std::optional<std::string>& description,
                                                       const std::optional<std::string>& business_type) {
    if (description && description->size() > kMaxDescriptionBytes) {
        return CheckFailed("description cannot exceed 1000 characters", util::kCodeInvalid);
    }
    // A type of white space only is not checked.
    if (business_type && !util::IsBlank(*business_type) && !constants::IsValidBusinessType(*business_type)) {
        return CheckFailed("invalid business_type", util::kCodeInvalid);
    }
    return std::nullopt;
}

}  // namespace

std::optional<CheckFailure> CategoryValidatorImpl::ValidateCreateCategoryRequest(
    const contract::CreateCategoryRequest& req) const {
    // Blankness is tested before length, so a name of spaces only counts as missing however long
    // it is.
    if (util::IsBlank(req.name)) return CheckFailed("name is required", util::kCodeBinding);
    if (req.name.size() > kMaxNameBytes) return CheckFailed("name must be between 1 and 255 characters", util::kCodeInvalid);
    return check_description_and_type(req.description, req.business_type);
}

std::optional<CheckFailure> CategoryValidatorImpl::ValidateListCategoriesRequest(
    const contract::ListCategoriesRequest& req) const {
    if (auto bad = CheckPaging(req.page, req.limit, util::kCodeInvalid)) return bad;
    // Only an empty filter is skipped here. White space goes on to the type check, unlike in
    // creation and update.
    if (!req.business_type.empty() && !constants::IsValidBusinessType(req.business_type)) {
        return CheckFailed("invalid business_type", util::kCodeInvalid);
    }
    return std::nullopt;
}

std::optional<CheckFailure> CategoryValidatorImpl::ValidateUpdateCategoryRequest(
    const contract::UpdateCategoryRequest& req) const {
    // Metadata alone is enough to make an update, though its content is not checked here.
    if (!req.name && !req.description && !req.business_type && !req.metadata) {
        return CheckFailed("at least one field must be provided for update", util::kCodeBinding);
    }
    if (req.name) {
        // An absent name means no change, but a present one must not be blank; this answers the
        // invalid code, where creation answers the binding code.
        if (util::IsBlank(*req.name)) return CheckFailed("name cannot be empty", util::kCodeInvalid);
        if (req.name->size() > kMaxNameBytes) return CheckFailed("name must be between 1 and 255 characters", util::kCodeInvalid);
    }
    return check_description_and_type(req.description, req.business_type);
}

}  // namespace pos::validator
