/*
 * Declares an order service as an abstract interface with one implementation, which works from a
 * bundle of shared repositories, a transaction manager and a split bill processor. Each call
 * brings its own context, ids and organization and returns a value or an error. The implementation
 * has no data member besides that bundle, so the object itself remembers nothing about an order
 * between calls. Creating an order takes two calls in a fixed order: DrawOrderNumber first, then
 * CreateOrder with the number it returned. Two private helpers stand behind the public operations,
 * one pricing requested lines and one applying the stock effects of a payment.
 */
#pragma once
// The order rules: creating orders, adding lines, completing, reading and
// listing them, and taking and refunding payments with their stock effects.
// Every operation works within the caller's organization: an order, payment,
// product or payment method of another organization is not found.

#include <cstdint>
#include <memory>
#include <string>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/tx_manager.hpp"
#include "internal/entities/order_entity.hpp"
#include "internal/entities/payment_entity.hpp"
#include "internal/models/order_model.hpp"
#include "internal/processor/split_bill_processor.hpp"
#include "internal/repository/customer_repository.hpp"
#include "internal/repository/ingredient_repository.hpp"
#include "internal/repository/inventory_movement_repository.hpp"
#include "internal/repository/inventory_repository.hpp"
#include "internal/repository/order_item_repository.hpp"
#include "internal/repository/order_repository.hpp"
#include "internal/repository/outlet_repository.hpp"
#include "internal/repository/payment_method_repository.hpp"
#include "internal/repository/payment_repository.hpp"
#include "internal/repository/product_recipe_repository.hpp"
#include "internal/repository/product_repository.hpp"
#include "internal/repository/product_variant_repository.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::processor {

// Each operation takes the organization as a parameter, unlike the outlet processors, which take
// it from the request context. The caller therefore has to pass the organization it acts for.
// Failures travel in Result or Status, so a Result must be tested before its value is read.
class OrderProcessor {
public:
    // Virtual so that deleting an implementation through a pointer to this interface also runs the
    // derived destructor, which releases the shared stores.
    virtual ~OrderProcessor() = default;

    // The order must exist already, since it is named by id and not created here. order_id and
    // organization_id have the same type, so the compiler does not notice if they are exchanged.
    virtual Result<models::AddToOrderResponse> AddToOrder(const appcontext::Context& ctx, const util::Uuid& order_id,
                                                          const models::AddToOrderRequest& req,
                                                          const util::Uuid& organization_id) = 0;
    // order_number: drawn beforehand with DrawOrderNumber.
    virtual Result<models::OrderResponse> CreateOrder(const appcontext::Context& ctx,
                                                      const models::CreateOrderRequest& req,
                                                      const util::Uuid& organization_id,
                                                      const std::string& order_number) = 0;
    // There is no order parameter here: what is being paid has to be named inside the request.
    virtual Result<models::PaymentResponse> CreatePayment(const appcontext::Context& ctx,
                                                          const models::CreatePaymentRequest& req,
                                                          const util::Uuid& organization_id) = 0;
    // The next order number of the outlet, committed at once ("failed to generate order number: %w").
    virtual Result<std::string> DrawOrderNumber(const appcontext::Context& ctx, const util::Uuid& organization_id,
                                                const util::Uuid& outlet_id) = 0;
    // The two ids stand side by side and share a type. The order comes first and the organization
    // last, as in the other operations that take an order id.
    virtual Result<models::OrderResponse> GetOrderByID(const appcontext::Context& ctx, const util::Uuid& order_id,
                                                       const util::Uuid& organization_id) = 0;
    virtual Result<models::ListOrdersResponse> ListOrders(const appcontext::Context& ctx,
                                                          const models::ListOrdersRequest& req,
                                                          const util::Uuid& organization_id) = 0;
    // Returns only success or failure, not the changed order. A caller that needs the state after
    // the refund has to read it again, for example with GetOrderByID. Of the three ids, the acting
    // user comes before the organization.
    virtual Status RefundOrder(const appcontext::Context& ctx, const util::Uuid& order_id,
                               const models::RefundOrderRequest& req, const util::Uuid& refunded_by,
                               const util::Uuid& organization_id) = 0;
    // Addressed by the payment instead of the order, with the amount and the reason as plain
    // arguments where RefundOrder takes a request object.
    virtual Status RefundPayment(const appcontext::Context& ctx, const util::Uuid& payment_id, double refund_amount,
                                 const std::string& reason, const util::Uuid& refunded_by,
                                 const util::Uuid& organization_id) = 0;
    virtual Result<models::SetOrderCustomerResponse> SetOrderCustomer(const appcontext::Context& ctx,
                                                                      const util::Uuid& order_id,
                                                                      const models::SetOrderCustomerRequest& req,
                                                                      const util::Uuid& organization_id) = 0;
    virtual Result<models::SplitBillResponse> SplitBill(const appcontext::Context& ctx,
                                                        const models::SplitBillRequest& req,
                                                        const util::Uuid& organization_id) = 0;
    // The order to void is named in the request, so the two ids here are the acting user and then
    // the organization. Both have the same type, and exchanging them still compiles.
    virtual Status VoidOrder(const appcontext::Context& ctx, const models::VoidOrderRequest& req,
                             const util::Uuid& voided_by, const util::Uuid& organization_id) = 0;
    virtual Result<models::OrderResponse> UpdateOrder(const appcontext::Context& ctx, const util::Uuid& order_id,
                                                      const models::UpdateOrderRequest& req,
                                                      const util::Uuid& organization_id) = 0;
};

// Everything the implementation depends on, gathered in one value so that a new dependency becomes
// a new field and not another constructor parameter. Each pointer starts out null. Whoever fills
// the struct has to set every store that the operations use, because calling through an empty
// shared_ptr is undefined behaviour.
struct OrderProcessorStores {
    std::shared_ptr<repository::OrderRepository> orders;
    std::shared_ptr<repository::OrderItemRepository> orderItems;
    std::shared_ptr<repository::PaymentRepository> payments;
    std::shared_ptr<repository::ProductRepository> products;
    std::shared_ptr<repository::PaymentMethodRepository> paymentMethods;
    std::shared_ptr<repository::InventoryRepository> inventory;
    std::shared_ptr<repository::InventoryMovementRepository> movements;
    std::shared_ptr<repository::ProductVariantRepository> variants;
    std::shared_ptr<repository::OutletRepository> outlets;
    // Opens the transactions in which writes to several of these stores can commit or roll back
    // together. Repository calls join one by receiving the context that the transaction hands to
    // its callback, not the outer one.
    std::shared_ptr<db::TxManager> txManager;
    std::shared_ptr<repository::ProductRecipeRepository> recipes;
    std::shared_ptr<repository::IngredientRepository> ingredients;
    std::shared_ptr<repository::CustomerRepository> customers;
    // The one member that is itself a processor and not a store or the transaction manager. It is
    // shared like the others, so it lives at least as long as this bundle does.
    std::shared_ptr<SplitBillProcessor> splitBill;
    std::shared_ptr<repository::PaymentOrderItemRepository> paymentOrderItems;
};

// Each public method repeats a signature of the interface and is marked override. A signature
// changed on one side only therefore fails to compile instead of quietly adding an unrelated
// overload.
class OrderProcessorImpl : public OrderProcessor {
public:
    // Takes the bundle by value and moves it into place, so a caller that passes a temporary or a
    // moved bundle pays for no extra reference counting. Explicit, so a bare bundle is never
    // converted to a processor by accident.
    explicit OrderProcessorImpl(OrderProcessorStores stores) : s_(std::move(stores)) {}

    Result<models::AddToOrderResponse> AddToOrder(const appcontext::Context& ctx, const util::Uuid& order_id,
                                                  const models::AddToOrderRequest& req,
                                                  const util::Uuid& organization_id) override;
    Result<models::OrderResponse> CreateOrder(const appcontext::Context& ctx, const models::CreateOrderRequest& req,
                                              const util::Uuid& organization_id,
                                              const std::string& order_number) override;
    Result<models::PaymentResponse> CreatePayment(const appcontext::Context& ctx,
                                                  const models::CreatePaymentRequest& req,
                                                  const util::Uuid& organization_id) override;
    Result<std::string> DrawOrderNumber(const appcontext::Context& ctx, const util::Uuid& organization_id,
                                        const util::Uuid& outlet_id) override;
    Result<models::OrderResponse> GetOrderByID(const appcontext::Context& ctx, const util::Uuid& order_id,
                                               const util::Uuid& organization_id) override;
    Result<models::ListOrdersResponse> ListOrders(const appcontext::Context& ctx, const models::ListOrdersRequest& req,
                                                  const util::Uuid& organization_id) override;
    Status RefundOrder(const appcontext::Context& ctx, const util::Uuid& order_id, const models::RefundOrderRequest& req,
                       const util::Uuid& refunded_by, const util::Uuid& organization_id) override;
    Status RefundPayment(const appcontext::Context& ctx, const util::Uuid& payment_id, double refund_amount,
                         const std::string& reason, const util::Uuid& refunded_by,
                         const util::Uuid& organization_id) override;
    Result<models::SetOrderCustomerResponse> SetOrderCustomer(const appcontext::Context& ctx,
                                                              const util::Uuid& order_id,
                                                              const models::SetOrderCustomerRequest& req,
                                                              const util::Uuid& organization_id) override;
    Result<models::SplitBillResponse> SplitBill(const appcontext::Context& ctx, const models::SplitBillRequest& req,
                                                const util::Uuid& organization_id) override;
    Status VoidOrder(const appcontext::Context& ctx, const models::VoidOrderRequest& req, const util::Uuid& voided_by,
                     const util::Uuid& organization_id) override;
    Result<models::OrderResponse> UpdateOrder(const appcontext::Context& ctx, const util::Uuid& order_id,
                                              const models::UpdateOrderRequest& req,
                                              const util::Uuid& organization_id) override;

private:
    // Result of priceLines: the order lines together with their totals, so that a caller gets both
    // from one pass. A new value stands for no lines at all, with both amounts at 0, and is a
    // valid starting point for adding up.
    struct PricedLines {
        std::vector<entities::OrderItem> lines;
        double subtotal = 0;
        double cost = 0;
    };
    // Returns either the complete set of lines or an error, never a partly priced set, because a
    // Result holds one or the other. The organization is passed along so that product lookups stay
    // inside it.
    Result<PricedLines> priceLines(const appcontext::Context& ctx, const std::vector<models::CreateOrderItemRequest>& req,
                                   const util::Uuid& organization_id);
    // The stock effects of paying the order: every line that is not cancelled
    // lowers its product's stock at the order's outlet and writes its "sale"
    // movement and the "ingredient" movements of its recipes.
    Status processInventoryAdjustments(const appcontext::Context& ctx, const entities::Order& order,
                                       const entities::Payment& payment);

    // Set once by the constructor. Because the pointers are shared, other processors may hold the
    // same repositories, and destroying this object closes none that are still in use elsewhere.
    OrderProcessorStores s_;
};

}  // namespace pos::processor
