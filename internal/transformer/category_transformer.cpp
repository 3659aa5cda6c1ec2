/*
 * Copies category requests into models and category models into replies. The list conversion calls
 * the single one for each element, so a change to one reply shows in both. Two reply fields are
 * fixed here and not read from the model.
 */
#include "internal/transformer/category_transformer.hpp"

namespace pos::transformer {

models::CreateCategoryRequest CreateCategoryRequestToModel(const contract::CreateCategoryRequest& req) {
    // Starts from a default model, so the fields not assigned below keep their defaults.
    models::CreateCategoryRequest m;
    m.name = req.name;
    m.description = req.description;
    return m;
}

models::UpdateCategoryRequest UpdateCategoryRequestToModel(const contract::UpdateCategoryRequest& req) {
    models::UpdateCategoryRequest m;
    m.name = req.name;
    m.description = req.description;
    return m;
}

contract::CategoryResponse CategoryResponseToContract(const models::CategoryResponse& c) {
    contract::CategoryResponse r;
    r.id = c.id;
    r.organization_id = c.organization_id;
    r.name = c.name;
    r.description = c.description;
    // These two assignments ignore c, so a caller cannot learn the stored values from this reply.
    r.business_type = "restaurant";
    r.metadata = util::JsonMap::object();
    r.created_at = c.created_at;
    r.updated_at = c.updated_at;
    return r;
}

std::vector<contract::CategoryResponse> CategoryResponsesToContract(const std::vector<models::CategoryResponse>& list) {
    std::vector<contract::CategoryResponse> out;
    out.reserve(list.size());
    for (const auto& c : list) out.push_back(CategoryResponseToContract(c));
    return out;
}

}  // namespace pos::transformer
