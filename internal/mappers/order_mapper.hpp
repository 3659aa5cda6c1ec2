#pragma once
// Conversions of the sales rows into the domain views, with the figures worked
// out from the loaded payments (total paid, payment count, split kind, units
// paid per line). Nothing is read from the database here.

#include "internal/entities/order_entity.hpp"
#include "internal/entities/payment_entity.hpp"
#include "internal/models/order_model.hpp"

namespace pos::mappers {

models::OrderResponse OrderEntityToResponse(const entities::Order& order);
// Paid units 0; product name and printer type from the loaded product, the
// variant name from the loaded variant.
models::OrderItemResponse OrderItemEntityToResponse(const entities::OrderItem& item);
models::PaymentResponse PaymentEntityToResponse(const entities::Payment& payment);

}  // namespace pos::mappers
