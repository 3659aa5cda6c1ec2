/*
 * Describes customer operations through an interface and implements them over one shared
 * processor. Besides the usual create, read, update and delete, a default customer can be read
 * without an id and chosen with one. Answers are contract types inside a Result, with a bare
 * Status for deletion, so callers check for success before they take the value.
 */
#pragma once
// The customer service: converts the route shapes to the domain shapes, calls
// the customer rules with the caller's organization and passes their failures
// on unchanged (the handler builds the envelopes).

#include <memory>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/customer_contract.hpp"
#include "internal/contract/paged_list.hpp"
#include "internal/processor/customer_processor.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::service {

// The seam between callers and the customer rules: users depend on these signatures and not on the
// processor class.
class CustomerService {
public:
    // Without a virtual destructor, deleting an implementation through this type would be
    // undefined behaviour.
    virtual ~CustomerService() = default;
    virtual Result<contract::CustomerResponse> CreateCustomer(const appcontext::Context& ctx,
                                                              const contract::CreateCustomerRequest& req) = 0;
    virtual Status DeleteCustomer(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Result<contract::CustomerResponse> GetCustomer(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // Takes just the context, so the answer depends on whose context it is.
    virtual Result<contract::CustomerResponse> GetDefaultCustomer(const appcontext::Context& ctx) = 0;
    // Returns a PagedList, a different shape from the TotalList that the chart-of-account services
    // use, so the two are not interchangeable for callers.
    virtual Result<contract::PagedList<contract::CustomerResponse>> ListCustomers(const appcontext::Context& ctx,
                                                                      const contract::ListCustomersRequest& req) = 0;
    // Returns the customer rather than a Status, unlike DeleteCustomer, so the result of the
    // change is at hand.
    virtual Result<contract::CustomerResponse> SetDefaultCustomer(const appcontext::Context& ctx,
                                                                  const util::Uuid& id) = 0;
    virtual Result<contract::CustomerResponse> UpdateCustomer(const appcontext::Context& ctx, const util::Uuid& id,
                                                              const contract::UpdateCustomerRequest& req) = 0;
};

// Keeps no record of the default customer; each request for it goes to the processor again, so a
// change made by SetDefaultCustomer is not hidden by an old copy here.
class CustomerServiceImpl : public CustomerService {
public:
    // Requires a non-null processor, because the methods call through it directly. Explicit
    // prevents an accidental conversion from the pointer.
    explicit CustomerServiceImpl(std::shared_ptr<processor::CustomerProcessor> customerProcessor)
        : customerProcessor_(std::move(customerProcessor)) {}

    Result<contract::CustomerResponse> CreateCustomer(const appcontext::Context& ctx,
                                                      const contract::CreateCustomerRequest& req) override;
    Status DeleteCustomer(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<contract::CustomerResponse> GetCustomer(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<contract::CustomerResponse> GetDefaultCustomer(const appcontext::Context& ctx) override;
    Result<contract::PagedList<contract::CustomerResponse>> ListCustomers(const appcontext::Context& ctx,
                                                              const contract::ListCustomersRequest& req) override;
    Result<contract::CustomerResponse> SetDefaultCustomer(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<contract::CustomerResponse> UpdateCustomer(const appcontext::Context& ctx, const util::Uuid& id,
                                                      const contract::UpdateCustomerRequest& req) override;

private:
    // Shared ownership, so the processor cannot be destroyed while this service still refers to
    // it.
    std::shared_ptr<processor::CustomerProcessor> customerProcessor_;
};

}  // namespace pos::service
