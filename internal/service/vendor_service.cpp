/*
 * Vendor requests are converted to models, handed to the vendor processor, and the answers
 * converted back. Each failure passes through rule_failure, which keeps the text of the error but
 * replaces its kind, so nothing above this layer can tell a missing vendor from a failed query by
 * kind. A new operation has to wrap its errors the same way to keep the answers uniform.
 */
#include "internal/service/vendor_service.hpp"

#include "internal/transformer/vendor_transformer.hpp"

namespace pos::service {

namespace {

// The routes answer every failure of the rules alike.
Error rule_failure(const Error& err) { return Error::internal(err.text()); }

}  // namespace

Result<contract::VendorResponse> VendorServiceImpl::CreateVendor(const appcontext::Context& ctx,
                                                                 const contract::CreateVendorRequest& req) {
    // The result is kept in a local so that its error can be rewritten before it leaves; returning
    // the processor's failure directly would expose its original kind.
    auto v = vendorProcessor_->CreateVendor(ctx, transformer::CreateVendorRequestToModel(req));
    if (!v) return fail(rule_failure(v.error()));
    return transformer::VendorModelResponseToResponse(*v);
}

Status VendorServiceImpl::DeleteVendor(const appcontext::Context& ctx, const util::Uuid& id) {
    // The Status lives only inside this if, and is unpacked instead of returned so that its error
    // can be rewritten as well.
    if (auto st = vendorProcessor_->DeleteVendor(ctx, id); !st) {
        return fail(rule_failure(st.error()));
    }
    return ok();
}

Result<std::vector<contract::VendorResponse>> VendorServiceImpl::GetActiveVendors(
    const appcontext::Context& ctx) {
    // No vendors at all is still a success and yields an empty list.
    auto list = vendorProcessor_->GetActiveVendors(ctx);
    if (!list) return fail(rule_failure(list.error()));
    return transformer::VendorModelResponsesToResponses(*list);
}

Result<contract::VendorResponse> VendorServiceImpl::GetVendorByID(const appcontext::Context& ctx,
                                                                  const util::Uuid& id) {
    auto v = vendorProcessor_->GetVendorByID(ctx, id);
    if (!v) return fail(rule_failure(v.error()));
    return transformer::VendorModelResponseToResponse(*v);
}

Result<contract::ListVendorsResponse> VendorServiceImpl::ListVendors(const appcontext::Context& ctx,
                                                                     const contract::ListVendorsRequest& req) {
    // The filters go in one record, while page and limit travel beside it as separate arguments,
    // unchanged from the request.
    auto page = vendorProcessor_->ListVendors(ctx, transformer::ListVendorsRequestToFilters(req),
                                              req.page, req.limit);
    if (!page) return fail(rule_failure(page.error()));
    contract::ListVendorsResponse out;
    out.vendors = transformer::VendorModelResponsesToResponses(page->vendors);
    out.total_count = static_cast<std::int64_t>(out.vendors.size());   // this page's vendors
    // Page and limit repeat what the caller asked for; total_pages below is the processor's own
    // figure.
    out.page = req.page;
    out.limit = req.limit;
    out.total_pages = page->total_pages;
    return out;
}

Result<contract::VendorResponse> VendorServiceImpl::UpdateVendor(const appcontext::Context& ctx,
                                                                 const util::Uuid& id,
                                                                 const contract::UpdateVendorRequest& req) {
    auto v = vendorProcessor_->UpdateVendor(ctx, id, transformer::UpdateVendorRequestToModel(req));
    if (!v) return fail(rule_failure(v.error()));
    return transformer::VendorModelResponseToResponse(*v);
}

}  // namespace pos::service
