/*
 * Checks organization requests one field after another and returns the first failure, or nothing
 * when the request passes. On creation and update, presence is tested before format, so the format
 * helpers are not run on blank values. On creation a missing field carries the binding code and a
 * malformed one the invalid code; on update a blank name, email or plan type is itself invalid,
 * since there a field may simply be left out.
 */
#include "internal/validator/organization_validator.hpp"

#include "internal/validator/paging.hpp"
#include "internal/util/error_codes.hpp"
#include "internal/constants/plan_type.hpp"
#include "internal/util/text.hpp"
#include "internal/validator/common.hpp"

namespace pos::validator {

namespace {

// Optional fields made of blanks only count as not given, so they skip the format test.
bool given_and_not_blank(const std::optional<std::string>& v) { return v && !util::IsBlank(*v); }

}  // namespace

std::optional<CheckFailure> OrganizationValidatorImpl::ValidateCreateOrganizationRequest(
    const contract::CreateOrganizationRequest* req) const {
    // Must come first, as the checks below read through the pointer.
    if (!req) return CheckFailed("request body is required", util::kCodeBinding);
    if (util::IsBlank(req->organization_name)) return CheckFailed("organization_name is required", util::kCodeBinding);
    // The size is in bytes and includes surrounding blanks; 255 passes, 256 fails.
    if (req->organization_name.size() > 255) {
        return CheckFailed("organization_name must be between 1 and 255 characters", util::kCodeInvalid);
    }
    if (given_and_not_blank(req->organization_email) && !isValidEmail(*req->organization_email)) {
        return CheckFailed("organization_email format is invalid", util::kCodeInvalid);
    }
    if (given_and_not_blank(req->organization_phone_number) && !isValidPhone(*req->organization_phone_number)) {
        return CheckFailed("organization_phone_number format is invalid", util::kCodeInvalid);
    }
    if (util::IsBlank(req->plan_type)) return CheckFailed("plan_type is required", util::kCodeBinding);
    if (!constants::IsValidPlanType(req->plan_type)) return CheckFailed("invalid plan_type", util::kCodeInvalid);
    if (util::IsBlank(req->admin_name)) return CheckFailed("admin_name is required", util::kCodeBinding);
    if (req->admin_name.size() > 255) {
        return CheckFailed("admin_name must be between 1 and 255 characters", util::kCodeInvalid);
    }
    if (util::IsBlank(req->admin_email)) return CheckFailed("admin_email is required", util::kCodeBinding);
    if (!isValidEmail(req->admin_email)) return CheckFailed("admin_email format is invalid", util::kCodeInvalid);
    if (util::IsBlank(req->admin_password)) return CheckFailed("admin_password is required", util::kCodeBinding);
    // Blanks count towards the size, so "12345" fails and "12345 " passes.
    if (req->admin_password.size() < 6) {
        return CheckFailed("admin_password must be at least 6 characters", util::kCodeInvalid);
    }
    if (util::IsBlank(req->outlet_name)) return CheckFailed("outlet_name is required", util::kCodeBinding);
    if (req->outlet_name.size() > 255) {
        return CheckFailed("outlet_name must be between 1 and 255 characters", util::kCodeInvalid);
    }
    if (util::IsBlank(req->outlet_currency)) return CheckFailed("outlet_currency is required", util::kCodeBinding);
    // Only the length is tested: "US" fails, while "USD" and "usd" both pass.
    if (req->outlet_currency.size() != 3) {
        return CheckFailed("outlet_currency must be exactly 3 characters", util::kCodeInvalid);
    }
    return std::nullopt;
}

std::optional<CheckFailure> OrganizationValidatorImpl::ValidateListOrganizationsRequest(
    const contract::ListOrganizationsRequest& req) const {
    if (auto bad = CheckPaging(req.page, req.limit, util::kCodeInvalid)) return bad;
    // An empty plan type means none was asked for; a non-empty one must be known.
    if (!req.plan_type.empty() && !constants::IsValidPlanType(req.plan_type)) {
        return CheckFailed("invalid plan_type", util::kCodeInvalid);
    }
    return std::nullopt;
}

std::optional<CheckFailure> OrganizationValidatorImpl::ValidateUpdateOrganizationRequest(
    const contract::UpdateOrganizationRequest* req) const {
    if (!req) return CheckFailed("request body is required", util::kCodeBinding);
    // Presence is what counts here, so a field given as an empty string gets past this and is
    // judged by its own check below.
    if (!req->name && !req->email && !req->phone_number && !req->plan_type) {
        return CheckFailed("at least one field must be provided for update", util::kCodeBinding);
    }
    if (req->name) {
        if (util::IsBlank(*req->name)) return CheckFailed("name cannot be empty", util::kCodeInvalid);
        if (req->name->size() > 255) {
            return CheckFailed("name must be between 1 and 255 characters", util::kCodeInvalid);
        }
    }
    // Unlike on creation, a given email must not be blank.
    if (req->email) {
        if (util::IsBlank(*req->email)) return CheckFailed("email cannot be empty", util::kCodeInvalid);
        if (!isValidEmail(*req->email)) return CheckFailed("email format is invalid", util::kCodeInvalid);
    }
    // A blank phone number passes, in contrast to name, email and plan type, whose blank values
    // are refused.
    if (given_and_not_blank(req->phone_number) && !isValidPhone(*req->phone_number)) {
        return CheckFailed("phone_number format is invalid", util::kCodeInvalid);
    }
    if (req->plan_type) {
        // Tested before the plan lookup so that a blank value gets its own message.
        if (util::IsBlank(*req->plan_type)) return CheckFailed("plan_type cannot be empty", util::kCodeInvalid);
        if (!constants::IsValidPlanType(*req->plan_type)) return CheckFailed("invalid plan_type", util::kCodeInvalid);
    }
    return std::nullopt;
}

}  // namespace pos::validator
