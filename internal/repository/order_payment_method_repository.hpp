#pragma once
// The payment method lookup that the payment rules hold: a method's name and
// type by id within one organization.

#include <memory>

#include "internal/db/database.hpp"
#include "internal/processor/order_processor.hpp"

namespace pos::repository {

class OrderPaymentMethodRepositoryImpl : public processor::PaymentMethodRepository {
public:
    explicit OrderPaymentMethodRepositoryImpl(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

    Result<entities::PaymentMethodRef> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                               const util::Uuid& organization_id) override;

private:
    std::shared_ptr<db::Database> db_;
};

}  // namespace pos::repository
