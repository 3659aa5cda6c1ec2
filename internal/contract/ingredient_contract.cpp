/*
 * Reads ingredient bodies and writes single ingredients or a page of them. Both readers pass
 * "models" as the package, so their error texts name models.<Shape> where the sibling shapes say
 * contract. A page is built by calling the ingredient's own to_json for each item and adding the
 * pagination block beside the list.
 */
#include "internal/contract/ingredient_contract.hpp"

#include "internal/contract/request_fields.hpp"
#include "internal/contract/unit_contract.hpp"

namespace pos::contract {

Result<CreateIngredientRequest> CreateIngredientRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "models", "CreateIngredientRequest");
    if (!f) return fail(f.error());
    CreateIngredientRequest r;
    // organization_id is read first, so a malformed one fails the request ahead of any other wrong
    // field.
    for (auto st : {f->Uuid("organization_id", r.organization_id), f->OptUuid("outlet_id", r.outlet_id),
                    f->Text("name", r.name), f->Uuid("unit_id", r.unit_id), f->Number("cost", r.cost),
                    f->Number("stock", r.stock), f->Bool("is_semi_finished", r.is_semi_finished),
                    f->Bool("is_active", r.is_active), f->OptObject("metadata", r.metadata)}) {
        if (!st) return fail(st.error());
    }
    return r;
}

Result<UpdateIngredientRequest> UpdateIngredientRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "models", "UpdateIngredientRequest");
    if (!f) return fail(f.error());
    UpdateIngredientRequest r;
    // Most reads are the plain kind, because an update replaces the whole record. A body of
    // {"name":"Salt"} yields cost 0, stock 0 and is_active false, so clients must send the values
    // they want to keep.
    for (auto st : {f->OptUuid("outlet_id", r.outlet_id), f->Text("name", r.name), f->Uuid("unit_id", r.unit_id),
                    f->Number("cost", r.cost), f->Number("stock", r.stock),
                    f->Bool("is_semi_finished", r.is_semi_finished), f->Bool("is_active", r.is_active),
                    f->OptObject("metadata", r.metadata)}) {
        if (!st) return fail(st.error());
    }
    return r;
}

util::Json IngredientDetailResponse::to_json() const {
    util::Json j = util::Json::object();
    j["id"] = util::json_uuid(id);
    j["organization_id"] = util::json_uuid(organization_id);
    j["outlet_id"] = util::json_opt_uuid(outlet_id);
    j["name"] = name;
    j["unit_id"] = util::json_uuid(unit_id);
    j["cost"] = cost;
    j["stock"] = stock;
    j["is_semi_finished"] = is_semi_finished;
    j["is_active"] = is_active;
    j["metadata"] = util::Json(metadata);
    j["created_at"] = util::json_time(created_at);
    j["updated_at"] = util::json_time(updated_at);
    // A unit that was not loaded leaves its key out, whereas outlet_id is written even without a
    // value.
    if (unit) j["unit"] = UnitToJson(*unit);
    return j;
}

util::Json ListIngredientsResponse::to_json() const {
    util::Json items = util::Json::array();
    for (const auto& item : data) items.push_back(item.to_json());
    util::Json j = util::Json::object();
    j["data"] = std::move(items);
    j["pagination"] = pagination.to_json();
    return j;
}

}  // namespace pos::contract
