/*
 * Keeps settings for each outlet as rows of key and text value, and presents a fixed group of them
 * as the printer settings. Every public operation first confirms through callerOutlet that the
 * outlet belongs to the caller's organization, because the setting lookups take only the outlet id
 * and would not notice a foreign one. Printer settings are assembled from whatever rows exist,
 * with defaults filling the gaps, so an outlet with no rows still gets a complete answer. The
 * general operations work on one key at a time and report a missing or duplicate key as an error.
 */
#include "internal/processor/outlet_setting_processor.hpp"

#include "internal/mappers/outlet_setting_mapper.hpp"

namespace pos::processor {

namespace {

// These defaults are applied when settings are read and are not stored by that. Changing one
// therefore changes the answer for every outlet that has no row of its own for the key.
constexpr const char* kDefaultPaperSize = "80mm";
constexpr const char* kDefaultFooter = "Thank you for your purchase!";
constexpr const char* kDefaultFooterHashtag = "#ThankYou";

}  // namespace

Result<entities::Outlet> OutletSettingProcessorImpl::callerOutlet(const appcontext::Context& ctx,
                                                                  const util::Uuid& outlet_id) {
    // This is the ownership check for the whole class. A new operation that takes an outlet id has
    // to call it before using the setting repository.
    auto outlet = outletRepo_->GetByID(ctx, outlet_id, appcontext::CallerOrganizationID(ctx));
    if (!outlet) return fail(outlet.error().wrap("outlet not found"));
    return outlet;
}

std::string OutletSettingProcessorImpl::getSettingValue(const std::map<std::string, std::string>& values,
                                                        const std::string& key, const std::string& fallback) {
    auto it = values.find(key);
    // Only a missing key falls back. A stored empty string is returned as it is, so an outlet can
    // blank its footer. For the paper size, a stored "58mm" gives "58mm" and no row gives "80mm".
    return it == values.end() ? fallback : it->second;
}

Result<models::OutletPrinterSettings> OutletSettingProcessorImpl::printerSettingsOf(const appcontext::Context& ctx,
                                                                                    const entities::Outlet& outlet) {
    // Fetches the group in one call, so the six fields below come from the same read. A failed
    // read is an error and does not turn into defaults.
    auto values = settingRepo_->GetPrinterSettingsByOutletID(ctx, outlet.id);
    if (!values) return fail(values.error().wrap("failed to get printer settings"));
    models::OutletPrinterSettings s;
    // The name falls back to the outlet's current name, which is why the entity is passed in and
    // not just its id. Until a printer name is stored, renaming the outlet also changes this
    // field.
    s.outlet_name = getSettingValue(*values, repository::kPrinterOutletNameKey, outlet.name);
    // Address and phone number fall back to empty text, even when the outlet itself has an
    // address.
    s.address = getSettingValue(*values, repository::kPrinterAddressKey, "");
    s.phone_number = getSettingValue(*values, repository::kPrinterPhoneNumberKey, "");
    s.paper_size = getSettingValue(*values, repository::kPrinterPaperSizeKey, kDefaultPaperSize);
    s.footer = getSettingValue(*values, repository::kPrinterFooterKey, kDefaultFooter);
    s.footer_hashtag = getSettingValue(*values, repository::kPrinterFooterHashtagKey, kDefaultFooterHashtag);
    return s;
}

Status OutletSettingProcessorImpl::upsertSetting(const appcontext::Context& ctx, const util::Uuid& outlet_id,
                                                 const std::string& key, const std::string& value) {
    auto existing = settingRepo_->GetByOutletIDAndKey(ctx, outlet_id, key);
    if (!existing) {
        // No row (or the lookup failed): write a new one.
        entities::OutletSetting row;
        row.outlet_id = outlet_id;
        row.key = key;
        row.value = value;
        return settingRepo_->Create(ctx, row);
    }
    // Reuses the loaded row, so its identity and key stay the same and only the value changes.
    existing->value = value;
    return settingRepo_->Update(ctx, *existing);
}

Result<models::OutletPrinterSettings> OutletSettingProcessorImpl::GetPrinterSettings(const appcontext::Context& ctx,
                                                                                     const util::Uuid& outlet_id) {
    auto outlet = callerOutlet(ctx, outlet_id);
    if (!outlet) return fail(outlet.error());
    return printerSettingsOf(ctx, *outlet);
}

Result<models::OutletPrinterSettings> OutletSettingProcessorImpl::UpdatePrinterSettings(
    const appcontext::Context& ctx, const util::Uuid& outlet_id,
    const models::UpdateOutletPrinterSettingsRequest& req) {
    auto outlet = callerOutlet(ctx, outlet_id);
    if (!outlet) return fail(outlet.error());

    // The value is a reference into the request, not a copy. That holds because the table is local
    // to this call and the request outlives it.
    struct Write {
        const std::optional<std::string>& value;
        const char* key;
        const char* failure;
    };
    // Ties each request field to its storage key and its error message. A new printer setting
    // needs an entry here and a matching line in printerSettingsOf, or it would be written but not
    // returned.
    const Write writes[] = {
        {req.outlet_name, repository::kPrinterOutletNameKey, "failed to update outlet name"},
        {req.address, repository::kPrinterAddressKey, "failed to update address"},
        {req.phone_number, repository::kPrinterPhoneNumberKey, "failed to update phone number"},
        {req.paper_size, repository::kPrinterPaperSizeKey, "failed to update paper size"},
        {req.footer, repository::kPrinterFooterKey, "failed to update footer"},
        {req.footer_hashtag, repository::kPrinterFooterHashtagKey, "failed to update footer hashtag"},
    };
    for (const auto& w : writes) {
        // A field that was not sent leaves its row alone. A request with only a footer skips five
        // entries and writes one. An empty string counts as sent and is stored.
        if (!w.value) continue;
        // The first failure ends the loop, so the entries after it are not attempted, and the
        // message names the field concerned.
        if (auto st = upsertSetting(ctx, outlet_id, w.key, *w.value); !st) return fail(st.error().wrap(w.failure));
    }
    // Reads the settings again instead of echoing the request, so the answer also holds the fields
    // that were not sent, with defaults where no row exists.
    return printerSettingsOf(ctx, *outlet);
}

Result<models::OutletSettingResponse> OutletSettingProcessorImpl::CreateSetting(
    const appcontext::Context& ctx, const models::CreateOutletSettingRequest& req) {
    auto outlet = callerOutlet(ctx, req.outlet_id);
    if (!outlet) return fail(outlet.error());
    // A key may occur once per outlet. The same key under a different outlet is no conflict,
    // because the lookup uses both.
    if (auto existing = settingRepo_->GetByOutletIDAndKey(ctx, req.outlet_id, req.key); existing) {
        return fail(Error::conflict("setting with key '" + req.key + "' already exists for this outlet"));
    }
    entities::OutletSetting row;
    row.outlet_id = req.outlet_id;
    row.key = req.key;
    row.value = req.value;
    if (auto st = settingRepo_->Create(ctx, row); !st) return fail(st.error().wrap("failed to create setting"));
    return mappers::OutletSettingEntityToResponse(row);
}

Result<models::OutletSettingResponse> OutletSettingProcessorImpl::GetSetting(const appcontext::Context& ctx,
                                                                             const util::Uuid& outlet_id,
                                                                             const std::string& key) {
    auto outlet = callerOutlet(ctx, outlet_id);
    if (!outlet) return fail(outlet.error());
    // Unlike the printer settings, a single key has no default here, so a missing row is an error.
    auto row = settingRepo_->GetByOutletIDAndKey(ctx, outlet_id, key);
    if (!row) return fail(row.error().wrap("setting not found"));
    return mappers::OutletSettingEntityToResponse(*row);
}

Result<models::OutletSettingResponse> OutletSettingProcessorImpl::UpdateSetting(
    const appcontext::Context& ctx, const util::Uuid& outlet_id, const std::string& key,
    const models::UpdateOutletSettingRequest& req) {
    auto outlet = callerOutlet(ctx, outlet_id);
    if (!outlet) return fail(outlet.error());
    auto row = settingRepo_->GetByOutletIDAndKey(ctx, outlet_id, key);
    if (!row) return fail(row.error().wrap("setting not found"));
    // Only the value can change. The outlet and the key identify the row and stay as loaded, and a
    // key that does not exist is not created.
    row->value = req.value;
    if (auto st = settingRepo_->Update(ctx, *row); !st) return fail(st.error().wrap("failed to update setting"));
    return mappers::OutletSettingEntityToResponse(*row);
}

Status OutletSettingProcessorImpl::DeleteSetting(const appcontext::Context& ctx, const util::Uuid& outlet_id,
                                                 const std::string& key) {
    auto outlet = callerOutlet(ctx, outlet_id);
    if (!outlet) return fail(outlet.error());
    // Deletes by outlet and key without loading the row first, so the repository decides how a
    // missing key is reported. After removing a printer key, reads return its default again.
    if (auto st = settingRepo_->DeleteByOutletIDAndKey(ctx, outlet_id, key); !st) {
        return fail(st.error().wrap("failed to delete setting"));
    }
    return ok();
}

}  // namespace pos::processor
