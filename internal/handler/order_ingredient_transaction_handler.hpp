#pragma once
// HTTP handlers of the ingredient-use routes under
// "/api/v1/order-ingredient-transactions". Every reply is the envelope; every
// failure carries one error with an empty code and entity and the failure's
// text as cause, and so answers 500.

#include <memory>

#include "internal/service/order_ingredient_transaction_service.hpp"
#include "internal/validator/order_ingredient_transaction_validator.hpp"
#include "internal/web/context.hpp"

namespace pos::handler {

class OrderIngredientTransactionHandler {
public:
    // The validator is held for the routes' requests; the routes apply only the
    // quantity rules of the service.
    OrderIngredientTransactionHandler(std::shared_ptr<service::OrderIngredientTransactionService> service,
                                      std::shared_ptr<validator::OrderIngredientTransactionValidator> validator)
        : orderIngredientTransactionService_(std::move(service)), orderIngredientTransactionValidator_(std::move(validator)) {}

    void CreateOrderIngredientTransaction(web::Context& c);            // POST ""
    void ListOrderIngredientTransactions(web::Context& c);             // GET ""
    void GetOrderIngredientTransactionByID(web::Context& c);           // GET "/:id"
    void UpdateOrderIngredientTransaction(web::Context& c);            // PUT "/:id"
    void DeleteOrderIngredientTransaction(web::Context& c);            // DELETE "/:id"
    void GetOrderIngredientTransactionsByOrder(web::Context& c);       // GET "/order/:order_id"
    void GetOrderIngredientTransactionsByOrderItem(web::Context& c);   // GET "/order-item/:order_item_id"
    void GetOrderIngredientTransactionsByIngredient(web::Context& c);  // GET "/ingredient/:ingredient_id"
    void GetOrderIngredientTransactionSummary(web::Context& c);        // GET "/summary"
    void BulkCreateOrderIngredientTransactions(web::Context& c);       // POST "/bulk"

private:
    std::shared_ptr<service::OrderIngredientTransactionService> orderIngredientTransactionService_;
    std::shared_ptr<validator::OrderIngredientTransactionValidator> orderIngredientTransactionValidator_;
};

}  // namespace pos::handler
