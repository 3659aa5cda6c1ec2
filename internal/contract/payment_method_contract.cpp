/*
 * Decodes the create and update bodies of payment methods and writes their replies. Both decoders
 * get a reader from RequestFields::Of, read their fields into one request and return the first
 * failure in list order. PaymentMethodsToJson builds its array from the single-method form.
 */
#include "internal/contract/payment_method_contract.hpp"

#include "internal/contract/request_fields.hpp"
#include "internal/util/shapes.hpp"

namespace pos::contract {

Result<CreatePaymentMethodRequest> CreatePaymentMethodRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "CreatePaymentMethodRequest");
    if (!f) return fail(f.error());
    CreatePaymentMethodRequest r;
    // The braced list runs all the reads, left to right, before the loop looks at a status. With a
    // bad name and a bad type both are read, but the name error is the one returned.
    for (auto st : {f->Uuid("organization_id", r.organization_id), f->Uuid("outlet_id", r.outlet_id),
                    f->Text("name", r.name), f->Text("type", r.type), f->OptText("processor", r.processor),
                    f->OptObject("configuration", r.configuration), f->OptBool("is_active", r.is_active)}) {
        if (!st) return fail(st.error());
    }
    return r;
}

Result<UpdatePaymentMethodRequest> UpdatePaymentMethodRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "UpdatePaymentMethodRequest");
    if (!f) return fail(f.error());
    UpdatePaymentMethodRequest r;
    for (auto st : {f->OptText("name", r.name), f->OptText("type", r.type), f->OptText("processor", r.processor),
                    f->OptObject("configuration", r.configuration), f->OptBool("is_active", r.is_active)}) {
        if (!st) return fail(st.error());
    }
    return r;
}

util::Json PaymentMethodResponse::to_json() const {
    util::Json j = util::Json::object();
    j["id"] = util::json_uuid(id);
    j["organization_id"] = util::json_uuid(organization_id);
    j["name"] = name;
    j["type"] = type;
    if (processor) j["processor"] = *processor;
    // An engaged configuration can still hold {} or a value that is no object; the key is dropped
    // in both cases.
    if (configuration && configuration->is_object() && !configuration->empty()) {
        j["configuration"] = util::Json(*configuration);
    }
    j["is_active"] = is_active;
    j["created_at"] = util::json_time(created_at);
    j["updated_at"] = util::json_time(updated_at);
    return j;
}

util::Json PaymentMethodsToJson(const std::vector<PaymentMethodResponse>& methods) {
    // Starting from an array, not a default null value, is what makes an empty list come out as
    // [].
    util::Json list = util::Json::array();
    for (const auto& m : methods) list.push_back(m.to_json());
    return list;
}


}  // namespace pos::contract
