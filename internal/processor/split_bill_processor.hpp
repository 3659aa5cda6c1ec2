#pragma once
// Split bills: one part-payment of an open order, for chosen units of chosen
// lines with their tax ("ITEM") or for a sum of money ("AMOUNT"). Called inside
// the caller's unit of work with the order row locked, so two splits of one
// order never spend the same balance or units.

#include <memory>

#include "internal/appcontext/appcontext.hpp"
#include "internal/entities/customer_entity.hpp"
#include "internal/entities/order_entity.hpp"
#include "internal/entities/payment_method_entity.hpp"
#include "internal/models/order_model.hpp"
#include "internal/repository/order_item_repository.hpp"
#include "internal/repository/order_repository.hpp"
#include "internal/repository/outlet_repository.hpp"
#include "internal/repository/payment_repository.hpp"
#include "internal/util/error.hpp"

namespace pos::processor {

class SplitBillProcessor {
public:
    virtual ~SplitBillProcessor() = default;
    // order: read with its lines and payments; customer: empty when none was found.
    virtual Result<models::SplitBillResponse> SplitByAmount(const appcontext::Context& ctx,
                                                            const models::SplitBillRequest& req,
                                                            entities::Order& order,
                                                            const entities::PaymentMethod& method,
                                                            const entities::Customer& customer) = 0;
    virtual Result<models::SplitBillResponse> SplitByItem(const appcontext::Context& ctx,
                                                          const models::SplitBillRequest& req, entities::Order& order,
                                                          const entities::PaymentMethod& method,
                                                          const entities::Customer& customer) = 0;
};

class SplitBillProcessorImpl : public SplitBillProcessor {
public:
    SplitBillProcessorImpl(std::shared_ptr<repository::OrderRepository> orderRepo,
                           std::shared_ptr<repository::OrderItemRepository> orderItemRepo,
                           std::shared_ptr<repository::PaymentRepository> paymentRepo,
                           std::shared_ptr<repository::PaymentOrderItemRepository> paymentOrderItemRepo,
                           std::shared_ptr<repository::OutletRepository> outletRepo)
        : orderRepo_(std::move(orderRepo)),
          orderItemRepo_(std::move(orderItemRepo)),
          paymentRepo_(std::move(paymentRepo)),
          paymentOrderItemRepo_(std::move(paymentOrderItemRepo)),
          outletRepo_(std::move(outletRepo)) {}

    Result<models::SplitBillResponse> SplitByAmount(const appcontext::Context& ctx, const models::SplitBillRequest& req,
                                                    entities::Order& order, const entities::PaymentMethod& method,
                                                    const entities::Customer& customer) override;
    Result<models::SplitBillResponse> SplitByItem(const appcontext::Context& ctx, const models::SplitBillRequest& req,
                                                  entities::Order& order, const entities::PaymentMethod& method,
                                                  const entities::Customer& customer) override;

private:
    // Inserts the split payment, numbered after every payment the order has.
    Result<entities::Payment> createSplitPayment(const appcontext::Context& ctx, const entities::Order& order,
                                                 const entities::PaymentMethod& method, double amount,
                                                 const std::string& type, const std::string& description,
                                                 util::JsonMap metadata);
    // The order's remaining balance, payment status (and status) after paid_now more.
    Status updateOrderAfterSplit(const appcontext::Context& ctx, entities::Order& order, double paid_before,
                                 double paid_now);

    std::shared_ptr<repository::OrderRepository> orderRepo_;
    std::shared_ptr<repository::OrderItemRepository> orderItemRepo_;
    std::shared_ptr<repository::PaymentRepository> paymentRepo_;
    std::shared_ptr<repository::PaymentOrderItemRepository> paymentOrderItemRepo_;
    std::shared_ptr<repository::OutletRepository> outletRepo_;
};

}  // namespace pos::processor
