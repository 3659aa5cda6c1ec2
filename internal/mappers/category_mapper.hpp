#pragma once
// Conversion of category records to the domain reply.

#include "internal/entities/category_entity.hpp"
#include "internal/models/category_model.hpp"

namespace pos::mappers {

// The image URL is the metadata's "image_url" when it is a text; the sort order
// its "sort_order" when it is a number (a fraction truncated toward zero), else
// 0; the active flag is always true.
models::CategoryResponse CategoryEntityToResponse(const entities::Category& category);

}  // namespace pos::mappers
