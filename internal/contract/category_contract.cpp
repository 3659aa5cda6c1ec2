/*
 * Turns category request bodies into typed values, and category records into reply JSON. A
 * FromJson opens the body through RequestFields, fills a fresh request and returns either that
 * request or the first error. The reply always has the same eight keys.
 */
#include "internal/contract/category_contract.hpp"

#include "internal/contract/request_fields.hpp"
#include "internal/util/shapes.hpp"

namespace pos::contract {

Result<CreateCategoryRequest> CreateCategoryRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "CreateCategoryRequest");
    if (!f) return fail(f.error());
    CreateCategoryRequest r;
    // The braces run all four reads, left to right, before the loop checks a result; with two
    // wrong values, the one listed first is reported.
    for (auto st : {f->Text("name", r.name), f->OptText("description", r.description),
                    f->OptText("business_type", r.business_type), f->OptObject("metadata", r.metadata)}) {
        if (!st) return fail(st.error());
    }
    return r;
}

Result<UpdateCategoryRequest> UpdateCategoryRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "UpdateCategoryRequest");
    if (!f) return fail(f.error());
    UpdateCategoryRequest r;
    // Here name is optional too, so the caller can tell "not sent" from an empty text.
    for (auto st : {f->OptText("name", r.name), f->OptText("description", r.description),
                    f->OptText("business_type", r.business_type), f->OptObject("metadata", r.metadata)}) {
        if (!st) return fail(st.error());
    }
    return r;
}

util::Json CategoryResponse::to_json() const {
    util::Json j = util::Json::object();
    j["id"] = util::json_uuid(id);
    j["organization_id"] = util::json_uuid(organization_id);
    j["name"] = name;
    j["description"] = util::json_opt(description);
    j["business_type"] = business_type;
    j["metadata"] = util::Json(metadata);
    j["created_at"] = util::json_time(created_at);
    j["updated_at"] = util::json_time(updated_at);
    return j;
}

}  // namespace pos::contract
