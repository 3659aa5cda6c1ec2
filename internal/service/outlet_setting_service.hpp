/*
 * Offers create, read, update and delete for single outlet settings, plus a read and an update for
 * an outlet's printer settings as one object. The implementation is a plain pass-through:
 * arguments and results cross it unchanged, in model types, with no mapping and no checks.
 * Outcomes come back as Result or Status rather than as a finished response, so the caller has to
 * test for failure and build the reply itself.
 */
#pragma once
// The outlet setting service: hands each operation to the outlet setting rules.
// It exists as the handler's one dependency, so that
// the handler never reaches the rules directly.

#include <memory>
#include <string>

#include "internal/appcontext/appcontext.hpp"
#include "internal/models/outlet_setting_model.hpp"
#include "internal/processor/outlet_setting_processor.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::service {

// A single setting is addressed by its outlet id together with a text key, so the same key can be
// asked for under different outlets.
class OutletSettingService {
public:
    virtual ~OutletSettingService() = default;
    // Takes no separate outlet id or key, unlike the other single-setting calls; whatever
    // identifies the new setting has to arrive with the request or the context.
    virtual Result<models::OutletSettingResponse> CreateSetting(const appcontext::Context& ctx,
                                                                const models::CreateOutletSettingRequest& req) = 0;
    // Returns a Status because there is no value to hand back, just success or an error.
    virtual Status DeleteSetting(const appcontext::Context& ctx, const util::Uuid& outlet_id,
                                 const std::string& key) = 0;
    // Takes no key: the printer settings of an outlet are read together as one typed object.
    virtual Result<models::OutletPrinterSettings> GetPrinterSettings(const appcontext::Context& ctx,
                                                                     const util::Uuid& outlet_id) = 0;
    virtual Result<models::OutletSettingResponse> GetSetting(const appcontext::Context& ctx,
                                                             const util::Uuid& outlet_id, const std::string& key) = 0;
    // Answers with the same type as GetPrinterSettings, so a caller can show the outcome without a
    // second read.
    virtual Result<models::OutletPrinterSettings> UpdatePrinterSettings(
        const appcontext::Context& ctx, const util::Uuid& outlet_id,
        const models::UpdateOutletPrinterSettingsRequest& req) = 0;
    virtual Result<models::OutletSettingResponse> UpdateSetting(const appcontext::Context& ctx,
                                                                const util::Uuid& outlet_id, const std::string& key,
                                                                const models::UpdateOutletSettingRequest& req) = 0;
};

// Holds no rules of its own. A check added here would cover just the callers that come through
// this service, not those that use the processor directly.
class OutletSettingServiceImpl : public OutletSettingService {
public:
    explicit OutletSettingServiceImpl(std::shared_ptr<processor::OutletSettingProcessor> processor)
        : outletSettingProcessor_(std::move(processor)) {}

    Result<models::OutletSettingResponse> CreateSetting(const appcontext::Context& ctx,
                                                        const models::CreateOutletSettingRequest& req) override {
        // The processor's Result is returned as it is, so an error reaches the caller with nothing
        // added; the same holds for the methods below.
        return outletSettingProcessor_->CreateSetting(ctx, req);
    }
    Status DeleteSetting(const appcontext::Context& ctx, const util::Uuid& outlet_id,
                         const std::string& key) override {
        return outletSettingProcessor_->DeleteSetting(ctx, outlet_id, key);
    }
    Result<models::OutletPrinterSettings> GetPrinterSettings(const appcontext::Context& ctx,
                                                             const util::Uuid& outlet_id) override {
        return outletSettingProcessor_->GetPrinterSettings(ctx, outlet_id);
    }
    Result<models::OutletSettingResponse> GetSetting(const appcontext::Context& ctx, const util::Uuid& outlet_id,
                                                     const std::string& key) override {
        return outletSettingProcessor_->GetSetting(ctx, outlet_id, key);
    }
    Result<models::OutletPrinterSettings> UpdatePrinterSettings(
        const appcontext::Context& ctx, const util::Uuid& outlet_id,
        const models::UpdateOutletPrinterSettingsRequest& req) override {
        return outletSettingProcessor_->UpdatePrinterSettings(ctx, outlet_id, req);
    }
    Result<models::OutletSettingResponse> UpdateSetting(const appcontext::Context& ctx, const util::Uuid& outlet_id,
                                                        const std::string& key,
                                                        const models::UpdateOutletSettingRequest& req) override {
        return outletSettingProcessor_->UpdateSetting(ctx, outlet_id, key, req);
    }

private:
    // Shared with any other holder of the processor. It must be non-null, since each method
    // dereferences it straight away.
    std::shared_ptr<processor::OutletSettingProcessor> outletSettingProcessor_;
};

}  // namespace pos::service
