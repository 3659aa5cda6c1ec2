#pragma once
// The payment method service: converts the route shapes to the domain shapes,
// calls the payment method rules inside the caller's organization and answers
// every operation as an envelope; a failure carries the operation's one code
// (entity "payment_method", the rules' text as cause).

#include <memory>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/payment_method_contract.hpp"
#include "internal/processor/payment_method_processor.hpp"
#include "internal/util/response.hpp"
#include "internal/util/uuid.hpp"

namespace pos::service {

class PaymentMethodService {
public:
    virtual ~PaymentMethodService() = default;
    virtual util::Response CreatePaymentMethod(const appcontext::Context& ctx, const appcontext::ContextInfo& info,
                                               const contract::CreatePaymentMethodRequest& req) = 0;
    virtual util::Response DeletePaymentMethod(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual util::Response GetActivePaymentMethodsByOrganization(const appcontext::Context& ctx,
                                                                 const util::Uuid& organization_id) = 0;
    virtual util::Response GetPaymentMethodByID(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual util::Response ListPaymentMethods(const appcontext::Context& ctx,
                                              const contract::ListPaymentMethodsRequest& req) = 0;
    virtual util::Response UpdatePaymentMethod(const appcontext::Context& ctx, const util::Uuid& id,
                                               const contract::UpdatePaymentMethodRequest& req) = 0;
};

class PaymentMethodServiceImpl : public PaymentMethodService {
public:
    explicit PaymentMethodServiceImpl(std::shared_ptr<processor::PaymentMethodProcessor> paymentMethodProcessor)
        : paymentMethodProcessor_(std::move(paymentMethodProcessor)) {}

    util::Response CreatePaymentMethod(const appcontext::Context& ctx, const appcontext::ContextInfo& info,
                                       const contract::CreatePaymentMethodRequest& req) override;
    util::Response DeletePaymentMethod(const appcontext::Context& ctx, const util::Uuid& id) override;
    util::Response GetActivePaymentMethodsByOrganization(const appcontext::Context& ctx,
                                                         const util::Uuid& organization_id) override;
    util::Response GetPaymentMethodByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    util::Response ListPaymentMethods(const appcontext::Context& ctx,
                                      const contract::ListPaymentMethodsRequest& req) override;
    util::Response UpdatePaymentMethod(const appcontext::Context& ctx, const util::Uuid& id,
                                       const contract::UpdatePaymentMethodRequest& req) override;

private:
    std::shared_ptr<processor::PaymentMethodProcessor> paymentMethodProcessor_;
};

}  // namespace pos::service
