/*
 * Converts printer settings between the models layer and JSON. The reply side writes each setting
 * unconditionally, while the request side runs a table of key and field pairs through the reader
 * and gives up at the first failure.
 */
#include "internal/contract/outlet_setting_contract.hpp"

#include "internal/contract/request_fields.hpp"

namespace pos::contract {

util::Json OutletPrinterSettingsJson(const models::OutletPrinterSettings& s) {
    util::Json j = util::Json::object();
    j["outlet_name"] = s.outlet_name;
    j["address"] = s.address;
    j["phone_number"] = s.phone_number;
    j["paper_size"] = s.paper_size;
    j["footer"] = s.footer;
    j["footer_hashtag"] = s.footer_hashtag;
    return j;
}

Result<models::UpdateOutletPrinterSettingsRequest> DecodeUpdateOutletPrinterSettingsRequest(
    const nlohmann::json& body) {
    // The request shape is declared by the models layer.
    auto reader = RequestFields::Of(body, "models", "UpdateOutletPrinterSettingsRequest");
    if (!reader) return fail(reader.error());
    models::UpdateOutletPrinterSettingsRequest req;
    // The pointers lead into req, so OptText fills the request that is returned. The braced list
    // compiles only while its pairs share one type, so a setting that is not a text needs its own
    // read.
    for (auto [key, field] : {
             std::pair{"outlet_name", &req.outlet_name},
             std::pair{"address", &req.address},
             std::pair{"phone_number", &req.phone_number},
             std::pair{"paper_size", &req.paper_size},
             std::pair{"footer", &req.footer},
             std::pair{"footer_hashtag", &req.footer_hashtag},
         }) {
        if (auto st = reader->OptText(key, *field); !st) return fail(st.error());
    }
    return req;
}

}  // namespace pos::contract
