#pragma once
// The rules of outlet settings: the receipt printer's six settings with their
// defaults, and single settings of any key.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "internal/appcontext/appcontext.hpp"
#include "internal/models/outlet_setting_model.hpp"
#include "internal/repository/outlet_repository.hpp"
#include "internal/repository/outlet_setting_repository.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::processor {

// Every operation first reads the outlet, which must belong to the caller's
// organization (request context); another organization's outlet fails exactly
// as a missing one: "outlet not found: record not found".
class OutletSettingProcessor {
public:
    virtual ~OutletSettingProcessor() = default;
    virtual Result<models::OutletPrinterSettings> GetPrinterSettings(const appcontext::Context& ctx,
                                                                     const util::Uuid& outlet_id) = 0;
    // Writes each given field (no transaction: the writes before a failure stay),
    // then answers all six settings.
    virtual Result<models::OutletPrinterSettings> UpdatePrinterSettings(
        const appcontext::Context& ctx, const util::Uuid& outlet_id,
        const models::UpdateOutletPrinterSettingsRequest& req) = 0;
    virtual Result<models::OutletSettingResponse> CreateSetting(const appcontext::Context& ctx,
                                                                const models::CreateOutletSettingRequest& req) = 0;
    virtual Result<models::OutletSettingResponse> GetSetting(const appcontext::Context& ctx,
                                                             const util::Uuid& outlet_id, const std::string& key) = 0;
    virtual Result<models::OutletSettingResponse> UpdateSetting(const appcontext::Context& ctx,
                                                                const util::Uuid& outlet_id, const std::string& key,
                                                                const models::UpdateOutletSettingRequest& req) = 0;
    virtual Status DeleteSetting(const appcontext::Context& ctx, const util::Uuid& outlet_id,
                                 const std::string& key) = 0;
};

class OutletSettingProcessorImpl : public OutletSettingProcessor {
public:
    OutletSettingProcessorImpl(std::shared_ptr<repository::OutletSettingRepository> settingRepo,
                               std::shared_ptr<repository::OutletRepository> outletRepo)
        : settingRepo_(std::move(settingRepo)), outletRepo_(std::move(outletRepo)) {}

    Result<models::OutletPrinterSettings> GetPrinterSettings(const appcontext::Context& ctx,
                                                             const util::Uuid& outlet_id) override;
    Result<models::OutletPrinterSettings> UpdatePrinterSettings(
        const appcontext::Context& ctx, const util::Uuid& outlet_id,
        const models::UpdateOutletPrinterSettingsRequest& req) override;
    Result<models::OutletSettingResponse> CreateSetting(const appcontext::Context& ctx,
                                                        const models::CreateOutletSettingRequest& req) override;
    Result<models::OutletSettingResponse> GetSetting(const appcontext::Context& ctx, const util::Uuid& outlet_id,
                                                     const std::string& key) override;
    Result<models::OutletSettingResponse> UpdateSetting(const appcontext::Context& ctx, const util::Uuid& outlet_id,
                                                        const std::string& key,
                                                        const models::UpdateOutletSettingRequest& req) override;
    Status DeleteSetting(const appcontext::Context& ctx, const util::Uuid& outlet_id,
                         const std::string& key) override;

private:
    // The caller's outlet, or "outlet not found: ...".
    Result<entities::Outlet> callerOutlet(const appcontext::Context& ctx, const util::Uuid& outlet_id);
    // The six settings of a read outlet, stored values or defaults.
    Result<models::OutletPrinterSettings> printerSettingsOf(const appcontext::Context& ctx,
                                                            const entities::Outlet& outlet);
    // Changes the outlet's row with the key, or inserts one.
    Status upsertSetting(const appcontext::Context& ctx, const util::Uuid& outlet_id, const std::string& key,
                         const std::string& value);
    static std::string getSettingValue(const std::map<std::string, std::string>& values, const std::string& key,
                                       const std::string& fallback);

    std::shared_ptr<repository::OutletSettingRepository> settingRepo_;
    std::shared_ptr<repository::OutletRepository> outletRepo_;
};

}  // namespace pos::processor
