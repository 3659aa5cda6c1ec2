/*
 * Checks an order type by exact text against the header's constants.
 */
#include "internal/models/order_model.hpp"

namespace pos::models {

bool IsValidOrderType(std::string_view t) {
    return t == OrderTypeDineIn || t == OrderTypeTakeout || t == OrderTypeDelivery;
}

}  // namespace pos::models
