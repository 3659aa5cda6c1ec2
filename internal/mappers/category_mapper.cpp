/*
 * Builds the category reply from its row, taking the image URL and the sort order out of the
 * free-form metadata instead of columns. A missing key or a value of another type does not fail
 * the conversion; the reply field just keeps its default.
 */
#include "internal/mappers/category_mapper.hpp"

#include <cmath>

namespace pos::mappers {

models::CategoryResponse CategoryEntityToResponse(const entities::Category& c) {
    models::CategoryResponse r;
    r.id = c.id;
    r.organization_id = c.organization_id;
    r.name = c.name;
    r.description = c.description;
    if (c.metadata.is_object()) {
        if (auto it = c.metadata.find("image_url"); it != c.metadata.end() && it->is_string()) {
            r.image_url = it->get<std::string>();
        }
        if (auto it = c.metadata.find("sort_order"); it != c.metadata.end()) {
            if (it->is_number_integer()) {
                r.sort_order = it->get<std::int64_t>();
            } else if (it->is_number_float()) {
                // 2.9 becomes 2 and -2.9 becomes -2. A number held as text, such as "3", enters
                // neither branch.
                r.sort_order = static_cast<std::int64_t>(std::trunc(it->get<double>()));
            }
        }
    }
    r.is_active = true;
    r.created_at = c.created_at;
    r.updated_at = c.updated_at;
    return r;
}

}  // namespace pos::mappers
