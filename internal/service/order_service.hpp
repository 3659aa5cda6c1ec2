#pragma once
// The order service: checks each order and payment request by hand, runs the
// creation of an order and the addition of lines as one unit of work with
// their ingredient-use records (and, for a new order, the occupation of its
// table), releases a table once its order is paid, and wraps each failure in
// a short text. Every operation works within the caller's organization, taken
// from the request context.

#include <memory>
#include <optional>
#include <string>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/tx_manager.hpp"
#include "internal/models/order_model.hpp"
#include "internal/processor/order_processor.hpp"
#include "internal/repository/product_recipe_repository.hpp"
#include "internal/repository/table_repository.hpp"
#include "internal/repository/unit_repository.hpp"
#include "internal/service/order_ingredient_transaction_service.hpp"
#include "internal/util/error.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::service {

class OrderService {
public:
    virtual ~OrderService() = default;

    virtual Result<models::AddToOrderResponse> AddToOrder(const appcontext::Context& ctx, const util::Uuid& order_id,
                                                          const models::AddToOrderRequest& req) = 0;
    virtual Result<models::OrderResponse> CreateOrder(const appcontext::Context& ctx,
                                                      const models::CreateOrderRequest& req) = 0;
    virtual Result<models::PaymentResponse> CreatePayment(const appcontext::Context& ctx,
                                                          const models::CreatePaymentRequest& req) = 0;
    virtual Result<models::OrderResponse> GetOrderByID(const appcontext::Context& ctx, const util::Uuid& order_id) = 0;
    virtual Result<models::ListOrdersResponse> ListOrders(const appcontext::Context& ctx,
                                                          const models::ListOrdersRequest& req) = 0;
    virtual Status RefundOrder(const appcontext::Context& ctx, const util::Uuid& order_id,
                               const models::RefundOrderRequest& req, const util::Uuid& refunded_by) = 0;
    virtual Status RefundPayment(const appcontext::Context& ctx, const util::Uuid& payment_id, double refund_amount,
                                 const std::string& reason, const util::Uuid& refunded_by) = 0;
    virtual Result<models::SetOrderCustomerResponse> SetOrderCustomer(const appcontext::Context& ctx,
                                                                      const util::Uuid& order_id,
                                                                      const models::SetOrderCustomerRequest& req) = 0;
    virtual Result<models::SplitBillResponse> SplitBill(const appcontext::Context& ctx,
                                                        const models::SplitBillRequest& req) = 0;
    virtual Status VoidOrder(const appcontext::Context& ctx, const models::VoidOrderRequest& req,
                             const util::Uuid& voided_by) = 0;
    virtual Result<models::OrderResponse> UpdateOrder(const appcontext::Context& ctx, const util::Uuid& order_id,
                                                      const models::UpdateOrderRequest& req) = 0;
};

class OrderServiceImpl : public OrderService {
public:
    OrderServiceImpl(std::shared_ptr<processor::OrderProcessor> orderProcessor,
                     std::shared_ptr<repository::TableRepositoryInterface> tableRepo,
                     std::shared_ptr<OrderIngredientTransactionService> ingredientTransactionService,
                     std::shared_ptr<repository::ProductRecipeRepository> recipeRepo,
                     std::shared_ptr<repository::UnitRepository> unitRepo, std::shared_ptr<db::TxManager> txManager)
        : orderProcessor_(std::move(orderProcessor)),
          tableRepo_(std::move(tableRepo)),
          ingredientTransactionService_(std::move(ingredientTransactionService)),
          recipeRepo_(std::move(recipeRepo)),
          unitRepo_(std::move(unitRepo)),
          txManager_(std::move(txManager)) {}

    Result<models::AddToOrderResponse> AddToOrder(const appcontext::Context& ctx, const util::Uuid& order_id,
                                                  const models::AddToOrderRequest& req) override;
    Result<models::OrderResponse> CreateOrder(const appcontext::Context& ctx,
                                              const models::CreateOrderRequest& req) override;
    Result<models::PaymentResponse> CreatePayment(const appcontext::Context& ctx,
                                                  const models::CreatePaymentRequest& req) override;
    Result<models::OrderResponse> GetOrderByID(const appcontext::Context& ctx, const util::Uuid& order_id) override;
    Result<models::ListOrdersResponse> ListOrders(const appcontext::Context& ctx,
                                                  const models::ListOrdersRequest& req) override;
    Status RefundOrder(const appcontext::Context& ctx, const util::Uuid& order_id, const models::RefundOrderRequest& req,
                       const util::Uuid& refunded_by) override;
    Status RefundPayment(const appcontext::Context& ctx, const util::Uuid& payment_id, double refund_amount,
                         const std::string& reason, const util::Uuid& refunded_by) override;
    Result<models::SetOrderCustomerResponse> SetOrderCustomer(const appcontext::Context& ctx,
                                                              const util::Uuid& order_id,
                                                              const models::SetOrderCustomerRequest& req) override;
    Result<models::SplitBillResponse> SplitBill(const appcontext::Context& ctx,
                                                const models::SplitBillRequest& req) override;
    Status VoidOrder(const appcontext::Context& ctx, const models::VoidOrderRequest& req,
                     const util::Uuid& voided_by) override;
    Result<models::OrderResponse> UpdateOrder(const appcontext::Context& ctx, const util::Uuid& order_id,
                                              const models::UpdateOrderRequest& req) override;

    // The ingredient-use records of new lines: one per recipe of the line's own
    // variant (or, without one, of the product without a variant).
    Result<std::vector<models::CreateOrderIngredientTransactionRequest>> createIngredientTransactions(
        const appcontext::Context& ctx, const std::vector<models::OrderItemResponse>& lines,
        const util::Uuid& order_id);

private:
    Status recordIngredientUse(const appcontext::Context& ctx, const std::vector<models::OrderItemResponse>& lines,
                               const util::Uuid& order_id);
    // warning_suffix follows the order id in the warning line (" after split bill" or "").
    void releaseTableOfPaidOrder(const appcontext::Context& ctx, const util::Uuid& order_id,
                                 const std::string& warning_suffix = "");

    std::shared_ptr<processor::OrderProcessor> orderProcessor_;
    std::shared_ptr<repository::TableRepositoryInterface> tableRepo_;
    std::shared_ptr<OrderIngredientTransactionService> ingredientTransactionService_;
    std::shared_ptr<repository::ProductRecipeRepository> recipeRepo_;
    std::shared_ptr<repository::UnitRepository> unitRepo_;
    std::shared_ptr<db::TxManager> txManager_;
};

// An ingredient-use record's quantities for a recipe of quantity per unit and
// waste percentage, sold quantity times: net and gross rounded to 3 decimals,
// waste the difference of the two rounded values, rounded again.
struct IngredientUse {
    double net = 0;
    double gross = 0;
    double waste = 0;
};
IngredientUse CalculateIngredientUse(double recipe_quantity, double waste_percentage, std::int64_t quantity);

}  // namespace pos::service
