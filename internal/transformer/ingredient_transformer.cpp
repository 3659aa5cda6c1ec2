/*
 * Copies ingredient requests into models and ingredient models into replies. Both requests go
 * through one template, and the page conversion calls the single-ingredient one for each row.
 * Fields are assigned by name, so their declaration order does not matter.
 */
#include "internal/transformer/ingredient_transformer.hpp"

namespace pos::transformer {

namespace {

// The fields a create and a change request share (every field of a change).
template <class Model, class Request>
Model RequestToModel(const Request& req) {
    // Both models and both requests must have every field named below, or one of the two
    // instantiations fails to compile.
    Model m;
    m.outlet_id = req.outlet_id;
    m.name = req.name;
    m.unit_id = req.unit_id;
    m.cost = req.cost;
    m.stock = req.stock;
    m.is_semi_finished = req.is_semi_finished;
    m.is_active = req.is_active;
    m.metadata = req.metadata;
    return m;
}

}  // namespace

models::CreateIngredientRequest CreateIngredientRequestToModel(const contract::CreateIngredientRequest& req) {
    // The model type must be named because it cannot be deduced; the request type follows from
    // req.
    return RequestToModel<models::CreateIngredientRequest>(req);
}

models::UpdateIngredientRequest UpdateIngredientRequestToModel(const contract::UpdateIngredientRequest& req) {
    return RequestToModel<models::UpdateIngredientRequest>(req);
}

contract::IngredientDetailResponse IngredientResponseToContract(const models::IngredientResponse& i) {
    contract::IngredientDetailResponse r;
    r.id = i.id;
    r.organization_id = i.organization_id;
    r.outlet_id = i.outlet_id;
    r.name = i.name;
    r.unit_id = i.unit_id;
    r.cost = i.cost;
    r.stock = i.stock;
    r.is_semi_finished = i.is_semi_finished;
    r.is_active = i.is_active;
    r.metadata = i.metadata;
    r.created_at = i.created_at;
    r.updated_at = i.updated_at;
    // The unit is passed on as the model holds it, next to unit_id, and is not looked up here.
    r.unit = i.unit;
    return r;
}

contract::ListIngredientsResponse IngredientPageToContract(
    const models::PaginatedResponse<models::IngredientResponse>& page) {
    contract::ListIngredientsResponse r;
    r.data.reserve(page.data.size());
    for (const auto& i : page.data) r.data.push_back(IngredientResponseToContract(i));
    // The whole paging record is copied, so its counts do not depend on the rows in data.
    r.pagination = page.pagination;
    return r;
}

}  // namespace pos::transformer
