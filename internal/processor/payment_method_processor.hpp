/*
 * Declares the payment method operations as an abstract interface and one implementation that
 * works through a single repository. Callers can hold the interface and stay independent of the
 * repository behind it. Operations return a Result or Status, so expected failures such as a
 * missing row or a taken name arrive as error values that have to be tested before the value is
 * read.
 */
#pragma once
// The payment method rules: names are unique within an organization (exact,
// case-sensitive comparison); every operation works inside the caller's
// organization, so another organization's method reads as missing.

#include <memory>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/models/payment_method_model.hpp"
#include "internal/repository/payment_method_repository.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::processor {

// The organization is not a parameter of most operations because it is read from the context, so
// ctx has to carry the caller's identity.
class PaymentMethodProcessor {
public:
    // Virtual so that an implementation can be destroyed through a pointer to this interface.
    virtual ~PaymentMethodProcessor() = default;
    // Fails with a conflict when the name is taken; otherwise answers the method as read back
    // after the insert.
    virtual Result<models::PaymentMethodResponse> CreatePaymentMethod(const appcontext::Context& ctx,
                                                                      const models::CreatePaymentMethodRequest& req) = 0;
    // An id that is not found in the caller's organization is an error, so deleting the same
    // method twice does not succeed twice unless the row can still be read.
    virtual Status DeletePaymentMethod(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // The active methods of organization_id, which must be the caller's own:
    // any other organization answers as one without methods.
    virtual Result<std::vector<models::PaymentMethodResponse>> GetActivePaymentMethodsByOrganization(
        const appcontext::Context& ctx, const util::Uuid& organization_id) = 0;
    virtual Result<models::PaymentMethodResponse> GetPaymentMethodByID(const appcontext::Context& ctx,
                                                                       const util::Uuid& id) = 0;
    // The type, active flag and search text of the request narrow the list; the answer carries one
    // page of rows along with the total count and page count.
    virtual Result<models::ListPaymentMethodsResponse> ListPaymentMethods(
        const appcontext::Context& ctx, const models::ListPaymentMethodsRequest& req) = 0;
    // A partial update: fields left out of the request keep their stored values, and the name is
    // checked only when it changes.
    virtual Result<models::PaymentMethodResponse> UpdatePaymentMethod(const appcontext::Context& ctx,
                                                                      const util::Uuid& id,
                                                                      const models::UpdatePaymentMethodRequest& req) = 0;
};

// Holds no data of its own between calls; what an operation needs comes from its arguments and the
// repository.
class PaymentMethodProcessorImpl : public PaymentMethodProcessor {
public:
    // The pointer is stored without a null check and used by the operations, so it has to point to
    // a repository.
    explicit PaymentMethodProcessorImpl(std::shared_ptr<repository::PaymentMethodRepository> repo)
        : paymentMethodRepo_(std::move(repo)) {}

    Result<models::PaymentMethodResponse> CreatePaymentMethod(const appcontext::Context& ctx,
                                                              const models::CreatePaymentMethodRequest& req) override;
    Status DeletePaymentMethod(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<std::vector<models::PaymentMethodResponse>> GetActivePaymentMethodsByOrganization(
        const appcontext::Context& ctx, const util::Uuid& organization_id) override;
    Result<models::PaymentMethodResponse> GetPaymentMethodByID(const appcontext::Context& ctx,
                                                               const util::Uuid& id) override;
    Result<models::ListPaymentMethodsResponse> ListPaymentMethods(const appcontext::Context& ctx,
                                                                  const models::ListPaymentMethodsRequest& req) override;
    Result<models::PaymentMethodResponse> UpdatePaymentMethod(const appcontext::Context& ctx, const util::Uuid& id,
                                                              const models::UpdatePaymentMethodRequest& req) override;

private:
    // Shared ownership keeps the repository alive for as long as this processor exists.
    std::shared_ptr<repository::PaymentMethodRepository> paymentMethodRepo_;
};

}  // namespace pos::processor
