#pragma once
// The printer-setting routes of the outlets group: read and change the six
// receipt printer settings of an outlet.

#include <memory>

#include "internal/service/outlet_setting_service.hpp"
#include "internal/web/context.hpp"

namespace pos::handler {

// The settings answer in a SuccessResponse; refusals and failures as an
// ErrorResponse with "code" 0 (the routes' own refusal family). Nothing is logged.
class OutletSettingHandlerImpl {
public:
    explicit OutletSettingHandlerImpl(std::shared_ptr<service::OutletSettingService> service)
        : outletSettingService_(std::move(service)) {}

    void GetPrinterSettings(web::Context& c);
    void UpdatePrinterSettings(web::Context& c);

private:
    std::shared_ptr<service::OutletSettingService> outletSettingService_;
};

}  // namespace pos::handler
