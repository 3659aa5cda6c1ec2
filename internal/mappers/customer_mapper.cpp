/*
 * Fills the customer reply from a positional list, so the values must stay in the order
 * models::CustomerResponse expects.
 */
#include "internal/mappers/customer_mapper.hpp"

namespace pos::mappers {

models::CustomerResponse CustomerEntityToResponse(const entities::Customer& c) {
    return {c.id,         c.organization_id, c.name,     c.email,      c.phone,     c.address,
            c.is_default, c.is_active,       c.metadata, c.created_at, c.updated_at};
}

}  // namespace pos::mappers
