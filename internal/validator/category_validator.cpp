#include "internal/validator/category_validator.hpp"

#include "internal/constants/business_type.hpp"
#include "internal/util/text.hpp"

namespace pos::validator {

namespace {

// Lengths are counted in bytes.
constexpr std::size_t kMaxNameBytes = 255;
constexpr std::size_t kMaxDescriptionBytes = 1000;

std::optional<CheckFailure> check_description_and_type(const std::optional<std::string>& description,
                                                       const std::optional<std::string>& business_type) {
    if (description && description->size() > kMaxDescriptionBytes) {
        return CheckFailure{"description cannot exceed 1000 characters", "310"};
    }
    // A type of white space only is not checked.
    if (business_type && !util::IsBlank(*business_type) && !constants::IsValidBusinessType(*business_type)) {
        return CheckFailure{"invalid business_type", "310"};
    }
    return std::nullopt;
}

}  // namespace

std::optional<CheckFailure> CategoryValidatorImpl::ValidateCreateCategoryRequest(
    const contract::CreateCategoryRequest& req) const {
    if (util::IsBlank(req.name)) return CheckFailure{"name is required", "303"};
    if (req.name.size() > kMaxNameBytes) return CheckFailure{"name must be between 1 and 255 characters", "310"};
    return check_description_and_type(req.description, req.business_type);
}

std::optional<CheckFailure> CategoryValidatorImpl::ValidateListCategoriesRequest(
    const contract::ListCategoriesRequest& req) const {
    if (req.page < 1) return CheckFailure{"page must be at least 1", "310"};
    if (req.limit < 1 || req.limit > 100) return CheckFailure{"limit must be between 1 and 100", "310"};
    if (!req.business_type.empty() && !constants::IsValidBusinessType(req.business_type)) {
        return CheckFailure{"invalid business_type", "310"};
    }
    return std::nullopt;
}

std::optional<CheckFailure> CategoryValidatorImpl::ValidateUpdateCategoryRequest(
    const contract::UpdateCategoryRequest& req) const {
    if (!req.name && !req.description && !req.business_type && !req.metadata) {
        return CheckFailure{"at least one field must be provided for update", "303"};
    }
    if (req.name) {
        if (util::IsBlank(*req.name)) return CheckFailure{"name cannot be empty", "310"};
        if (req.name->size() > kMaxNameBytes) return CheckFailure{"name must be between 1 and 255 characters", "310"};
    }
    return check_description_and_type(req.description, req.business_type);
}

}  // namespace pos::validator
