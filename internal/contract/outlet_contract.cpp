/*
 * Turns an outlet into its reply object and decodes the body of an outlet change into optional
 * fields. FromJson gets a reader from RequestFields::Of and lets it fill one field after another,
 * so a caller receives either a complete request or the first error met.
 */
#include "internal/contract/outlet_contract.hpp"

#include "internal/contract/request_fields.hpp"
#include "internal/util/shapes.hpp"

namespace pos::contract {

util::Json OutletResponse::to_json() const {
    util::Json j = util::Json::object();
    j["id"] = util::json_uuid(id);
    j["organization_id"] = util::json_uuid(organization_id);
    j["name"] = name;
    j["address"] = address;
    j["phone_number"] = util::json_opt(phone_number);
    j["business_type"] = business_type;
    j["currency"] = currency;
    j["tax_rate"] = tax_rate;
    j["is_active"] = is_active;
    j["created_at"] = util::json_time(created_at);
    j["updated_at"] = util::json_time(updated_at);
    return j;
}

Result<UpdateOutletRequest> UpdateOutletRequest::FromJson(const nlohmann::json& body) {
    auto reader = RequestFields::Of(body, "contract", "UpdateOutletRequest");
    if (!reader) return fail(reader.error());
    // organization_id is not taken from the body; it leaves here with its default and has to be
    // set before the request is used.
    UpdateOutletRequest req;
    Status st;
    // Reading stops at the first failure: with a bad name and a bad tax_rate, just the name error
    // is returned.
    if (!(st = reader->OptText("name", req.name))) return fail(st.error());
    if (!(st = reader->OptText("address", req.address))) return fail(st.error());
    if (!(st = reader->OptText("phone_number", req.phone_number))) return fail(st.error());
    if (!(st = reader->OptNumber("tax_rate", req.tax_rate))) return fail(st.error());
    if (!(st = reader->OptBool("is_active", req.is_active))) return fail(st.error());
    return req;
}

}  // namespace pos::contract
