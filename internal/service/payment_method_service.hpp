/*
 * Declares the payment method operations and an implementation that keeps a shared processor as
 * its only state. Inputs and successful outputs are contract types, wrapped in Result or Status,
 * so callers never see the domain models. They do have to test each outcome before using its
 * value.
 */
#pragma once
// The payment method service: converts the route shapes to the domain shapes
// and back, and calls the payment method rules (which work inside the caller's
// organization). Failures of the rules pass through unchanged.

#include <memory>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/payment_method_contract.hpp"
#include "internal/processor/payment_method_processor.hpp"
#include <vector>

#include "internal/contract/paged_list.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::service {

// Callers can hold this interface and be given a substitute in tests. Changing a signature means
// changing the implementation's override too, which the compiler enforces.
class PaymentMethodService {
public:
    virtual ~PaymentMethodService() = default;
    virtual Result<contract::PaymentMethodResponse> CreatePaymentMethod(const appcontext::Context& ctx,
                                                                        const contract::CreatePaymentMethodRequest& req) = 0;
    // Success carries no payload; the Status tells just whether the deletion went through or which
    // error stopped it.
    virtual Status DeletePaymentMethod(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // The organization is named by an argument here, besides the context that the other operations
    // take too. The result is a plain vector without paging data, unlike ListPaymentMethods.
    virtual Result<std::vector<contract::PaymentMethodResponse>> GetActivePaymentMethodsByOrganization(const appcontext::Context& ctx,
                                                                 const util::Uuid& organization_id) = 0;
    virtual Result<contract::PaymentMethodResponse> GetPaymentMethodByID(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // Returns the rows wrapped in a PagedList, so the paging data travels with them.
    virtual Result<contract::PagedList<contract::PaymentMethodResponse>> ListPaymentMethods(const appcontext::Context& ctx,
                                              const contract::ListPaymentMethodsRequest& req) = 0;
    // The id selects the record and the request holds the changes, so the two are passed
    // separately.
    virtual Result<contract::PaymentMethodResponse> UpdatePaymentMethod(const appcontext::Context& ctx, const util::Uuid& id,
                                               const contract::UpdatePaymentMethodRequest& req) = 0;
};

class PaymentMethodServiceImpl : public PaymentMethodService {
public:
    // Explicit, so a processor pointer does not turn silently into a service. The argument is
    // taken by value and moved, which avoids an extra reference count change.
    explicit PaymentMethodServiceImpl(std::shared_ptr<processor::PaymentMethodProcessor> paymentMethodProcessor)
        : paymentMethodProcessor_(std::move(paymentMethodProcessor)) {}

    Result<contract::PaymentMethodResponse> CreatePaymentMethod(const appcontext::Context& ctx,
                                                                const contract::CreatePaymentMethodRequest& req) override;
    Status DeletePaymentMethod(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<std::vector<contract::PaymentMethodResponse>> GetActivePaymentMethodsByOrganization(const appcontext::Context& ctx,
                                                         const util::Uuid& organization_id) override;
    Result<contract::PaymentMethodResponse> GetPaymentMethodByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<contract::PagedList<contract::PaymentMethodResponse>> ListPaymentMethods(const appcontext::Context& ctx,
                                      const contract::ListPaymentMethodsRequest& req) override;
    Result<contract::PaymentMethodResponse> UpdatePaymentMethod(const appcontext::Context& ctx, const util::Uuid& id,
                                       const contract::UpdatePaymentMethodRequest& req) override;

private:
    // Must be non-null, as the operations dereference it without a test.
    std::shared_ptr<processor::PaymentMethodProcessor> paymentMethodProcessor_;
};

}  // namespace pos::service
