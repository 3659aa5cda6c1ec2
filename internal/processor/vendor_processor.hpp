/*
 * Declares the vendor operations as an abstract interface, together with the implementation that
 * runs them over a vendor repository. Callers can depend on the interface alone. The organization
 * is not a parameter anywhere: it is taken from the context, so the context passed in must belong
 * to the caller being served. Results and errors come back as Result or Status values, which have
 * to be checked before the value is used.
 */
#pragma once
// The vendor rules, always within the caller's organization: names, and
// non-empty e-mail addresses, unique per organization; changes field by field;
// paged and active lists. Failures are wrapped with the texts clients read.

#include <cstdint>
#include <memory>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/models/vendor_model.hpp"
#include "internal/repository/vendor_repository.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::processor {

// One page of a listing. It holds the number of pages and not the number of vendors, so a caller
// can't learn the exact total from it.
struct VendorPage {
    std::vector<models::VendorResponse> vendors;
    std::int64_t total_pages = 0;
};

class VendorProcessor {
public:
    // Virtual, so that an implementation can be destroyed through a pointer to this interface.
    virtual ~VendorProcessor() = default;
    virtual Result<models::VendorResponse> CreateVendor(const appcontext::Context& ctx,
                                                        const models::CreateVendorRequest& req) = 0;
    // Fails when the vendor does not exist in the organization, so a second delete of the same id
    // reports an error.
    virtual Status DeleteVendor(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Result<std::vector<models::VendorResponse>> GetActiveVendors(const appcontext::Context& ctx) = 0;
    virtual Result<models::VendorResponse> GetVendorByID(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // limit >= 1.
    virtual Result<VendorPage> ListVendors(const appcontext::Context& ctx,
                                           const models::VendorFilters& filters, std::int64_t page,
                                           std::int64_t limit) = 0;
    // Only the fields set in the request change; the response shows the whole vendor after the
    // update.
    virtual Result<models::VendorResponse> UpdateVendor(const appcontext::Context& ctx, const util::Uuid& id,
                                                        const models::UpdateVendorRequest& req) = 0;
};

class VendorProcessorImpl : public VendorProcessor {
public:
    // Takes the pointer by value and moves it into the member. It is dereferenced without a check,
    // so it must not be null.
    explicit VendorProcessorImpl(std::shared_ptr<repository::VendorRepository> vendorRepo)
        : vendorRepo_(std::move(vendorRepo)) {}

    Result<models::VendorResponse> CreateVendor(const appcontext::Context& ctx,
                                                const models::CreateVendorRequest& req) override;
    Status DeleteVendor(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<std::vector<models::VendorResponse>> GetActiveVendors(const appcontext::Context& ctx) override;
    Result<models::VendorResponse> GetVendorByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<VendorPage> ListVendors(const appcontext::Context& ctx,
                                   const models::VendorFilters& filters, std::int64_t page,
                                   std::int64_t limit) override;
    Result<models::VendorResponse> UpdateVendor(const appcontext::Context& ctx, const util::Uuid& id,
                                                const models::UpdateVendorRequest& req) override;

private:
    // Shared ownership keeps the repository alive for as long as this processor exists.
    std::shared_ptr<repository::VendorRepository> vendorRepo_;
};

}  // namespace pos::processor
