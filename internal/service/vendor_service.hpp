/*
 * Gives the vendor operations an interface and the class that implements it over a vendor
 * processor. The context goes along with each call, so the service itself remembers nothing about
 * the caller. Results and Statuses carry the outcome, and a caller can rely on success or failure
 * but learns the cause of a failure only from its text.
 */
#pragma once
// The vendor service: the vendor rules within the caller's organization, their
// answers converted to the routes' shapes. Every failure of the rules comes
// back as an internal error (code "900" for the routes), whatever its kind.

#include <memory>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/vendor_contract.hpp"
#include "internal/processor/vendor_processor.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::service {

// Callers should branch on success alone, since the kind of error is the same for each operation;
// tests for a particular kind, such as not found, would never match.
class VendorService {
public:
    // Needed because implementations are owned and destroyed through this base type.
    virtual ~VendorService() = default;
    virtual Result<contract::VendorResponse> CreateVendor(const appcontext::Context& ctx,
                                                          const contract::CreateVendorRequest& req) = 0;
    virtual Status DeleteVendor(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // Takes no filter and no paging, only the context; use ListVendors to narrow or page the
    // vendors.
    virtual Result<std::vector<contract::VendorResponse>> GetActiveVendors(const appcontext::Context& ctx) = 0;
    virtual Result<contract::VendorResponse> GetVendorByID(const appcontext::Context& ctx,
                                                           const util::Uuid& id) = 0;
    virtual Result<contract::ListVendorsResponse> ListVendors(const appcontext::Context& ctx,
                                                              const contract::ListVendorsRequest& req) = 0;
    // The id comes separately from the body, so the vendor to change is named by the argument.
    virtual Result<contract::VendorResponse> UpdateVendor(const appcontext::Context& ctx,
                                                          const util::Uuid& id,
                                                          const contract::UpdateVendorRequest& req) = 0;
};

// Stateless apart from the processor pointer, so instances built on the same processor are
// interchangeable.
class VendorServiceImpl : public VendorService {
public:
    // A null processor is not caught here and would fail at the first call, so pass a valid one.
    explicit VendorServiceImpl(std::shared_ptr<processor::VendorProcessor> vendorProcessor)
        : vendorProcessor_(std::move(vendorProcessor)) {}

    Result<contract::VendorResponse> CreateVendor(const appcontext::Context& ctx, const contract::CreateVendorRequest& req) override;
    Status DeleteVendor(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<std::vector<contract::VendorResponse>> GetActiveVendors(const appcontext::Context& ctx) override;
    Result<contract::VendorResponse> GetVendorByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<contract::ListVendorsResponse> ListVendors(const appcontext::Context& ctx,
                                                      const contract::ListVendorsRequest& req) override;
    Result<contract::VendorResponse> UpdateVendor(const appcontext::Context& ctx, const util::Uuid& id,
                                                  const contract::UpdateVendorRequest& req) override;

private:
    // Shared, so the processor outlives each call made through this service.
    std::shared_ptr<processor::VendorProcessor> vendorProcessor_;
};

}  // namespace pos::service
