#include "internal/validator/organization_validator.hpp"

#include "internal/validator/paging.hpp"
#include "internal/util/error_codes.hpp"
#include "internal/constants/plan_type.hpp"
#include "internal/util/text.hpp"
#include "internal/validator/common.hpp"

namespace pos::validator {

namespace {

constexpr const util::ErrorCode& kRequired = util::kCodeBinding;
constexpr const util::ErrorCode& kInvalid = util::kCodeInvalid;

std::optional<CheckFailure> failure(std::string message, const util::ErrorCode& code) {
    return CheckFailed(std::move(message), code);
}

bool given_and_not_blank(const std::optional<std::string>& v) { return v && !util::IsBlank(*v); }

}  // namespace

std::optional<CheckFailure> OrganizationValidatorImpl::ValidateCreateOrganizationRequest(
    const contract::CreateOrganizationRequest* req) const {
    if (!req) return failure("request body is required", kRequired);
    if (util::IsBlank(req->organization_name)) return failure("organization_name is required", kRequired);
    if (req->organization_name.size() > 255) {
        return failure("organization_name must be between 1 and 255 characters", kInvalid);
    }
    if (given_and_not_blank(req->organization_email) && !isValidEmail(*req->organization_email)) {
        return failure("organization_email format is invalid", kInvalid);
    }
    if (given_and_not_blank(req->organization_phone_number) && !isValidPhone(*req->organization_phone_number)) {
        return failure("organization_phone_number format is invalid", kInvalid);
    }
    if (util::IsBlank(req->plan_type)) return failure("plan_type is required", kRequired);
    if (!constants::IsValidPlanType(req->plan_type)) return failure("invalid plan_type", kInvalid);
    if (util::IsBlank(req->admin_name)) return failure("admin_name is required", kRequired);
    if (req->admin_name.size() > 255) return failure("admin_name must be between 1 and 255 characters", kInvalid);
    if (util::IsBlank(req->admin_email)) return failure("admin_email is required", kRequired);
    if (!isValidEmail(req->admin_email)) return failure("admin_email format is invalid", kInvalid);
    if (util::IsBlank(req->admin_password)) return failure("admin_password is required", kRequired);
    if (req->admin_password.size() < 6) return failure("admin_password must be at least 6 characters", kInvalid);
    if (util::IsBlank(req->outlet_name)) return failure("outlet_name is required", kRequired);
    if (req->outlet_name.size() > 255) return failure("outlet_name must be between 1 and 255 characters", kInvalid);
    if (util::IsBlank(req->outlet_currency)) return failure("outlet_currency is required", kRequired);
    if (req->outlet_currency.size() != 3) return failure("outlet_currency must be exactly 3 characters", kInvalid);
    return std::nullopt;
}

std::optional<CheckFailure> OrganizationValidatorImpl::ValidateListOrganizationsRequest(
    const contract::ListOrganizationsRequest& req) const {
    if (auto bad = CheckPaging(req.page, req.limit, kInvalid)) return bad;
    if (!req.plan_type.empty() && !constants::IsValidPlanType(req.plan_type)) {
        return failure("invalid plan_type", kInvalid);
    }
    return std::nullopt;
}

std::optional<CheckFailure> OrganizationValidatorImpl::ValidateUpdateOrganizationRequest(
    const contract::UpdateOrganizationRequest* req) const {
    if (!req) return failure("request body is required", kRequired);
    if (!req->name && !req->email && !req->phone_number && !req->plan_type) {
        return failure("at least one field must be provided for update", kRequired);
    }
    if (req->name) {
        if (util::IsBlank(*req->name)) return failure("name cannot be empty", kInvalid);
        if (req->name->size() > 255) return failure("name must be between 1 and 255 characters", kInvalid);
    }
    if (req->email) {
        if (util::IsBlank(*req->email)) return failure("email cannot be empty", kInvalid);
        if (!isValidEmail(*req->email)) return failure("email format is invalid", kInvalid);
    }
    if (given_and_not_blank(req->phone_number) && !isValidPhone(*req->phone_number)) {
        return failure("phone_number format is invalid", kInvalid);
    }
    if (req->plan_type) {
        if (util::IsBlank(*req->plan_type)) return failure("plan_type cannot be empty", kInvalid);
        if (!constants::IsValidPlanType(*req->plan_type)) return failure("invalid plan_type", kInvalid);
    }
    return std::nullopt;
}

}  // namespace pos::validator
