#include "internal/handler/outlet_setting_handler.hpp"

#include <optional>

#include "internal/handler/handler_helpers.hpp"
#include "internal/contract/outlet_setting_contract.hpp"
#include "internal/util/error_response.hpp"
#include "internal/util/response.hpp"
#include "internal/util/uuid.hpp"

namespace pos::handler {

namespace {

void write_error(web::Context& c, int status, std::string error, std::string message) {
    util::WriteErrorResponse(c, status, util::ErrorResponse{std::move(error), std::move(message), {}, 0});
}

void write_settings(web::Context& c, const models::OutletPrinterSettings& settings) {
    c.write_json(200, util::SuccessResponse{"", contract::OutletPrinterSettingsJson(settings)}.to_json());
}

// The path outlet id, or the 400 reply "Invalid outlet ID".
std::optional<util::Uuid> outlet_id(web::Context& c) {
    if (auto id = util::parse_uuid(c.param("outlet_id"))) return id;
    write_error(c, 400, "Invalid outlet ID", "Outlet ID must be a valid UUID");
    return std::nullopt;
}

}  // namespace

void OutletSettingHandlerImpl::GetPrinterSettings(web::Context& c) {
    auto id = outlet_id(c);
    if (!id) return;
    auto settings = outletSettingService_->GetPrinterSettings(c.app_context(), *id);
    if (!settings) {
        write_error(c, 500, "Failed to get printer settings", settings.error().text());
        return;
    }
    write_settings(c, *settings);
}

void OutletSettingHandlerImpl::UpdatePrinterSettings(web::Context& c) {
    // The body is decoded before the path is looked at.
    auto body = ReadJsonBody(c);
    if (!body) {
        write_error(c, 400, "Invalid request body", body.error().text());
        return;
    }
    auto req = contract::DecodeUpdateOutletPrinterSettingsRequest(*body);
    if (!req) {
        write_error(c, 400, "Invalid request body", req.error().text());
        return;
    }
    auto id = outlet_id(c);
    if (!id) return;

    auto settings = outletSettingService_->UpdatePrinterSettings(c.app_context(), *id, *req);
    if (!settings) {
        write_error(c, 500, "Failed to update printer settings", settings.error().text());
        return;
    }
    write_settings(c, *settings);
}

}  // namespace pos::handler
