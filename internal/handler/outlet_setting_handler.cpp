/*
 * Reads and changes the printer settings of one outlet, with a reply form of its own. Both methods
 * end in replySettings, which writes the settings or hands the failure to the route's refusal
 * function. That function is set in the route constants, so early refusals and service failures
 * share one JSON shape.
 */
#include "internal/handler/outlet_setting_handler.hpp"

#include "internal/contract/outlet_setting_contract.hpp"
#include "internal/handler/handler_helpers.hpp"
#include "internal/util/error_response.hpp"
#include "internal/util/response.hpp"

namespace pos::handler {

namespace {

// The printer-setting routes answer {"error": cause, "message": reason, "code": 0}
// with the status of the code.
void RefuseAsPrinterSetting(web::Context& c, const Route&, Refusal refusal) {
    // The refusal's code decides only the HTTP status; the code in the body is the literal 0
    // whatever the status. Refusal is taken by value, so its texts can be moved out.
    util::WriteErrorResponse(c, util::StatusForCode(refusal.code),
                             util::ErrorResponse{std::move(refusal.cause), std::move(refusal.reason), {}, 0});
}

// Adds the shared refusal function and the quiet flag to a method name, so both routes behave
// alike.
constexpr Route route(std::string_view method) {
    return Route{.method = method, .refuse = &RefuseAsPrinterSetting, .quiet = true};
}

constexpr Route kGet = route("OutletSettingHandler::GetPrinterSettings");
constexpr Route kUpdate = route("OutletSettingHandler::UpdatePrinterSettings");

constexpr PathIDRefusal kInvalidOutletID{.cause = "Invalid outlet ID", .reason = "Outlet ID must be a valid UUID"};

// The settings of a successful operation, or the failure.
void replySettings(web::Context& c, const Route& route, const Result<models::OutletPrinterSettings>& settings,
                   std::string_view failure) {
    // The error is read only when there are no settings, and returning here keeps the dereference
    // below from touching an empty result.
    if (!settings) return RefuseFailure(c, route, settings.error(), failure);
    c.write_json(200, util::SuccessResponse{"", contract::OutletPrinterSettingsJson(*settings)}.to_json());
}

}  // namespace

void OutletSettingHandlerImpl::GetPrinterSettings(web::Context& c) {
    auto id = ReadPathID(c, kGet, kInvalidOutletID, "outlet_id");
    if (!id) return;
    replySettings(c, kGet, outletSettingService_->GetPrinterSettings(c.app_context(), *id),
                  "Failed to get printer settings");
}

// With a bad body and a bad outlet id together, the answer is "Invalid request body"; swapping the
// two reads would change that reply.
void OutletSettingHandlerImpl::UpdatePrinterSettings(web::Context& c) {
    // The body is decoded before the path is looked at.
    auto req = BindBodyWith(c, kUpdate, &contract::DecodeUpdateOutletPrinterSettingsRequest, "Invalid request body");
    if (!req) return;
    auto id = ReadPathID(c, kUpdate, kInvalidOutletID, "outlet_id");
    if (!id) return;
    replySettings(c, kUpdate, outletSettingService_->UpdatePrinterSettings(c.app_context(), *id, *req),
                  "Failed to update printer settings");
}

}  // namespace pos::handler
