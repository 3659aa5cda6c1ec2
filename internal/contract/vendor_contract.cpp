/*
 * Decodes vendor create and update bodies and writes vendors as JSON, singly, as a bare list or as
 * a page. Both FromJson functions read the same nine keys and differ only in how they treat the
 * name. Replies nest: the page calls VendorsToJson, which calls VendorResponse::to_json for each
 * vendor.
 */
#include "internal/contract/vendor_contract.hpp"

#include "internal/contract/request_fields.hpp"
#include "internal/util/shapes.hpp"

namespace pos::contract {

Result<CreateVendorRequest> CreateVendorRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "CreateVendorRequest");
    if (!f) return fail(f.error());
    CreateVendorRequest r;
    // All nine reads run before the loop looks at any result, and the first failure in this order
    // is the one returned. is_active stays optional, so the caller can tell an omitted flag from
    // an explicit false.
    for (auto st : {f->Text("name", r.name), f->OptText("email", r.email), f->OptText("phone_number", r.phone_number),
                    f->OptText("address", r.address), f->OptText("contact_person", r.contact_person),
                    f->OptText("tax_number", r.tax_number), f->OptText("payment_terms", r.payment_terms),
                    f->OptText("notes", r.notes), f->OptBool("is_active", r.is_active)}) {
        if (!st) return fail(st.error());
    }
    return r;
}

Result<UpdateVendorRequest> UpdateVendorRequest::FromJson(const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", "UpdateVendorRequest");
    if (!f) return fail(f.error());
    UpdateVendorRequest r;
    // Here the name is optional too: left out, it stays unset, whereas the create form would read
    // it as empty text.
    for (auto st : {f->OptText("name", r.name), f->OptText("email", r.email),
                    f->OptText("phone_number", r.phone_number), f->OptText("address", r.address),
                    f->OptText("contact_person", r.contact_person), f->OptText("tax_number", r.tax_number),
                    f->OptText("payment_terms", r.payment_terms), f->OptText("notes", r.notes),
                    f->OptBool("is_active", r.is_active)}) {
        if (!st) return fail(st.error());
    }
    return r;
}

util::Json VendorResponse::to_json() const {
    util::Json j = util::Json::object();
    j["id"] = util::json_uuid(id);
    j["organization_id"] = util::json_uuid(organization_id);
    j["name"] = name;
    j["email"] = util::json_opt(email);
    j["phone_number"] = util::json_opt(phone_number);
    j["address"] = util::json_opt(address);
    j["contact_person"] = util::json_opt(contact_person);
    j["tax_number"] = util::json_opt(tax_number);
    j["payment_terms"] = util::json_opt(payment_terms);
    j["notes"] = util::json_opt(notes);
    j["is_active"] = is_active;
    j["created_at"] = util::json_time(created_at);
    j["updated_at"] = util::json_time(updated_at);
    return j;
}

util::Json VendorsToJson(const std::vector<VendorResponse>& vendors) {
    // Starting from an explicit array makes an empty vector come out as [] rather than null.
    util::Json list = util::Json::array();
    for (const auto& v : vendors) list.push_back(v.to_json());
    return list;
}

util::Json ListVendorsResponse::to_json() const {
    util::Json j = util::Json::object();
    j["vendors"] = VendorsToJson(vendors);
    // The counts are copied as the caller set them; nothing here derives them from the vendors or
    // checks that they agree.
    j["total_count"] = total_count;
    j["page"] = page;
    j["limit"] = limit;
    j["total_pages"] = total_pages;
    return j;
}

}  // namespace pos::contract
