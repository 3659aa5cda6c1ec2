/*
 * Converts table requests from JSON and table replies to JSON. Each FromJson first lets
 * RequestFields::Of settle that the body is an object or null, then fills a default-made struct
 * and returns the first failure in the order its fields are listed. Times have no reader in
 * RequestFields, so read_time looks them up in the body directly. For replies, TablesToJson calls
 * TableResponse::to_json, which in turn writes the order at the table when there is one.
 */
#include "internal/contract/table_contract.hpp"

#include "internal/contract/json_fields.hpp"
#include "internal/contract/request_fields.hpp"
#include "internal/util/shapes.hpp"

namespace pos::contract {

namespace {

// An RFC 3339 time under the key; absent or null leaves out as it is.
Status read_time(const nlohmann::json& body, std::string_view key, util::Timestamp& out) {
    // Uses the same lookup as RequestFields, so start_time is matched by the same key rules as the
    // other fields.
    const auto* v = fields::Find(body, key);
    if (!v || v->is_null()) return ok();
    // Neither this text nor the parser's error below names the key, unlike the field errors of
    // RequestFields.
    if (!v->is_string()) return fail(Error::invalid("Time.UnmarshalJSON: input is not a JSON string"));
    auto t = util::parse_rfc3339(v->get<std::string>());
    if (!t) return fail(t.error());
    out = *t;
    return ok();
}

}  // namespace

// Only JSON types are checked, so a body of {} succeeds with an empty name and a capacity of 0;
// judging those values is left to the caller.
Result<CreateTableRequest> CreateTableRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "CreateTableRequest");
    if (!f) return fail(f.error());
    CreateTableRequest r;
    for (auto st : {f->Uuid("outlet_id", r.outlet_id), f->Text("table_name", r.table_name),
                    f->Number("position_x", r.position_x), f->Number("position_y", r.position_y),
                    f->Int("capacity", r.capacity), f->OptObject("metadata", r.metadata)}) {
        if (!st) return fail(st.error());
    }
    return r;
}

// Optional fields let a caller tell a value that was sent from one that was not: a position_x of 0
// or an is_active of false arrives as present, not as missing.
Result<UpdateTableRequest> UpdateTableRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "UpdateTableRequest");
    if (!f) return fail(f.error());
    UpdateTableRequest r;
    for (auto st : {f->OptText("table_name", r.table_name), f->OptText("status", r.status),
                    f->OptNumber("position_x", r.position_x), f->OptNumber("position_y", r.position_y),
                    f->OptInt("capacity", r.capacity), f->OptBool("is_active", r.is_active),
                    f->OptObject("metadata", r.metadata)}) {
        if (!st) return fail(st.error());
    }
    return r;
}

Result<OccupyTableRequest> OccupyTableRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "OccupyTableRequest");
    if (!f) return fail(f.error());
    OccupyTableRequest r;
    // Both reads run before either result is tested. With a bad order_id and a bad start_time, the
    // order_id failure is the one returned.
    for (auto st : {f->Uuid("order_id", r.order_id), read_time(body, "start_time", r.start_time)}) {
        if (!st) return fail(st.error());
    }
    return r;
}

Result<ReleaseTableRequest> ReleaseTableRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "ReleaseTableRequest");
    if (!f) return fail(f.error());
    ReleaseTableRequest r;
    if (auto st = f->Number("payment_amount", r.payment_amount); !st) return fail(st.error());
    return r;
}

// Some keys are fixed values rather than fields of the struct, so total_paid is 0 here whatever
// was paid on the order.
util::Json TableOrderResponse::to_json() const {
    util::Json j = util::Json::object();
    j["id"] = util::json_uuid(id);
    j["order_number"] = order_number;
    j["outlet_id"] = util::json_uuid(outlet_id);
    j["user_id"] = util::json_uuid(user_id);
    j["table_number"] = util::json_opt(table_number);
    j["order_type"] = order_type;
    j["status"] = status;
    j["subtotal"] = subtotal;
    j["tax_amount"] = tax_amount;
    j["discount_amount"] = discount_amount;
    j["total_amount"] = total_amount;
    // The order's figures that a table does not carry are written empty.
    j["total_cost"] = 0;
    j["remaining_amount"] = 0;
    j["payment_status"] = "";
    j["refund_amount"] = 0;
    j["is_void"] = false;
    j["is_refund"] = false;
    j["notes"] = nullptr;
    // Metadata that is not an object, or is {}, leaves the key out instead of writing null or an
    // empty object.
    if (metadata.is_object() && !metadata.empty()) j["metadata"] = util::Json(metadata);
    j["created_at"] = util::json_time(created_at);
    j["updated_at"] = util::json_time(updated_at);
    j["total_paid"] = 0;
    j["payment_count"] = 0;
    return j;
}

util::Json TableResponse::to_json() const {
    util::Json j = util::Json::object();
    j["id"] = util::json_uuid(id);
    j["organization_id"] = util::json_uuid(organization_id);
    j["outlet_id"] = util::json_uuid(outlet_id);
    j["table_name"] = table_name;
    // start_time and order_id are dropped when unset, so a reader must test for the key and not
    // for null.
    if (start_time) j["start_time"] = util::json_time(*start_time);
    j["status"] = status;
    if (order_id) j["order_id"] = util::json_uuid(*order_id);
    j["payment_amount"] = payment_amount;
    j["position_x"] = position_x;
    j["position_y"] = position_y;
    j["capacity"] = capacity;
    j["is_active"] = is_active;
    if (metadata.is_object() && !metadata.empty()) j["metadata"] = util::Json(metadata);
    j["created_at"] = util::json_time(created_at);
    j["updated_at"] = util::json_time(updated_at);
    // Depends only on whether the caller filled in order: a table can carry an order_id without
    // the order itself.
    if (order) j["order"] = order->to_json();
    return j;
}

util::Json TablesToJson(const std::vector<TableResponse>& tables) {
    // Starting from array() matters for an empty vector: a default nlohmann value would be written
    // as null, not [].
    util::Json list = util::Json::array();
    for (const auto& t : tables) list.push_back(t.to_json());
    return list;
}


}  // namespace pos::contract
