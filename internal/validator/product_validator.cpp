/*
 * Checks product and product variant requests one rule at a time and returns at the first broken
 * one, so the order of the tests decides which message a caller sees. Product creation and update
 * test their own fields first and then share check_common for prices and text lengths; the list
 * check covers paging and the price range. A required field that is missing or blank, or an update
 * with no field, carries kCodeBinding, while a present but unacceptable value carries
 * kCodeInvalid. Requests are left unchanged.
 */
#include "internal/validator/product_validator.hpp"

#include <string>

#include "internal/validator/paging.hpp"
#include "internal/util/text.hpp"

namespace pos::validator {

namespace {

std::optional<CheckFailure> refuse(std::string message, const util::ErrorCode& code) {
    return CheckFailed(std::move(message), code);
}

// Absent text is never too long, and exactly limit bytes still pass: with a limit of 100, 100
// bytes pass and 101 fail.
bool longer_than(const std::optional<std::string>& s, std::size_t limit) { return s && s->size() > limit; }

// The checks the create and update bodies share, in this order.
std::optional<CheckFailure> check_common(std::optional<double> price, std::optional<double> cost,
                                         const std::optional<std::string>& sku,
                                         const std::optional<std::string>& description,
                                         const std::optional<std::string>& image_url,
                                         const std::optional<std::string>& printer_type) {
    // Absent means unchecked, so an update may leave prices out; 0 is accepted.
    if (price && *price < 0) return refuse("price must be non-negative", util::kCodeInvalid);
    if (cost && *cost < 0) return refuse("cost must be non-negative", util::kCodeInvalid);
    if (longer_than(sku, 100)) return refuse("sku cannot exceed 100 characters", util::kCodeInvalid);
    if (longer_than(description, 1000)) return refuse("description cannot exceed 1000 characters", util::kCodeInvalid);
    if (longer_than(image_url, 500)) return refuse("image_url cannot exceed 500 characters", util::kCodeInvalid);
    if (longer_than(printer_type, 50)) return refuse("printer_type cannot exceed 50 characters", util::kCodeInvalid);
    return std::nullopt;
}

}  // namespace

std::optional<CheckFailure> ProductValidatorImpl::ValidateCreateProductRequest(
    const contract::CreateProductRequest& req) const {
    if (util::is_nil(req.category_id)) return refuse("category_id is required", util::kCodeBinding);
    // Blank is tested before length, so a name of 300 spaces answers that it is required, not that
    // it is too long.
    if (util::IsBlank(req.name)) return refuse("name is required", util::kCodeBinding);
    // size() counts bytes: 128 two-byte characters make 256 and fail.
    if (req.name.size() > 255) return refuse("name must be between 1 and 255 characters", util::kCodeInvalid);
    return check_common(req.price, req.cost, req.sku, req.description, req.image_url, req.printer_type);
}

std::optional<CheckFailure> ProductValidatorImpl::ValidateUpdateProductRequest(
    const contract::UpdateProductRequest& req) const {
    // Must come first: the checks below skip absent fields, so an empty update would otherwise
    // pass.
    if (!req.HasAnyField()) return refuse("at least one field must be provided for update", util::kCodeBinding);
    if (req.name) {
        // Unlike creation, a blank name carries the invalid code here, since leaving the name out
        // is already allowed by the enclosing test.
        if (util::IsBlank(*req.name)) return refuse("name cannot be empty", util::kCodeInvalid);
        if (req.name->size() > 255) return refuse("name must be between 1 and 255 characters", util::kCodeInvalid);
    }
    return check_common(req.price, req.cost, req.sku, req.description, req.image_url, req.printer_type);
}

std::optional<CheckFailure> ProductValidatorImpl::ValidateListProductsRequest(
    const contract::ListProductsRequest& req) const {
    if (auto bad = CheckPaging(req.page, req.limit, util::kCodeInvalid)) return bad;
    if (req.min_price && *req.min_price < 0) return refuse("min_price must be non-negative", util::kCodeInvalid);
    if (req.max_price && *req.max_price < 0) return refuse("max_price must be non-negative", util::kCodeInvalid);
    // Compared only when both ends are given; equal ends pass, so 10 to 10 is accepted and 10 to 9
    // refused.
    if (req.min_price && req.max_price && *req.min_price > *req.max_price) {
        return refuse("min_price cannot be greater than max_price", util::kCodeInvalid);
    }
    return std::nullopt;
}

std::optional<CheckFailure> ProductVariantValidatorImpl::ValidateCreateProductVariantRequest(
    const models::CreateProductVariantRequest& req) const {
    if (util::is_nil(req.product_id)) return refuse("product_id is required", util::kCodeBinding);
    if (util::IsBlank(req.name)) return refuse("name is required", util::kCodeBinding);
    if (req.name.size() > 255) return refuse("name must be between 1 and 255 characters", util::kCodeInvalid);
    return std::nullopt;
}

std::optional<CheckFailure> ProductVariantValidatorImpl::ValidateUpdateProductVariantRequest(
    const models::UpdateProductVariantRequest& req) const {
    // The same guard as for products, spelled out over the four fields; price_modifier, cost and
    // metadata count as a change, but their values are not examined here.
    if (!req.name && !req.price_modifier && !req.cost && !req.metadata) {
        return refuse("at least one field must be provided for update", util::kCodeBinding);
    }
    if (req.name) {
        if (util::IsBlank(*req.name)) return refuse("name cannot be empty", util::kCodeInvalid);
        if (req.name->size() > 255) return refuse("name must be between 1 and 255 characters", util::kCodeInvalid);
    }
    return std::nullopt;
}

}  // namespace pos::validator
