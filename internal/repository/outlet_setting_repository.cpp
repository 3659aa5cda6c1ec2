/*
 * Stores and loads the key/value settings of an outlet, one table row per setting. The statements
 * that return whole settings share one column list, and ScanOutletSettingRow reads it back by
 * name. Lookups turn an empty result into a not-found error, whereas the list and the printer map
 * simply come back empty. Saving goes from Upsert to Update and, when the id is nil or matches no
 * row, on to Create, which refreshes the caller's record from the stored row.
 */
#include "internal/repository/outlet_setting_repository.hpp"

#include "internal/repository/scan.hpp"

#include <optional>

namespace pos::repository {

namespace {

// A macro and not a constant, because the compiler joins adjacent string literals and the
// statements below are pieced together that way. Its names must cover those read in
// ScanOutletSettingRow.
#define OUTLET_SETTING_COLUMNS "id, outlet_id, key, value, created_at, updated_at"

const db::Statement kInsertOutletSetting{"outlet_setting_insert",
    "INSERT INTO outlet_settings (id, outlet_id, key, value, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, now(), now()) RETURNING " OUTLET_SETTING_COLUMNS};
const db::Statement kSelectOutletSettingById{"outlet_setting_get_by_id",
    "SELECT " OUTLET_SETTING_COLUMNS " FROM outlet_settings WHERE id = $1 ORDER BY id LIMIT 1"};
// If an outlet has several rows with the same key, the one with the smallest id is returned, so
// repeated lookups agree.
const db::Statement kSelectOutletSettingByOutletAndKey{"outlet_setting_by_outlet_and_key",
    "SELECT " OUTLET_SETTING_COLUMNS
    " FROM outlet_settings WHERE outlet_id = $1 AND key = $2 ORDER BY id LIMIT 1"};
// Has no ORDER BY, so callers of GetByOutletID can't count on any order of the settings.
const db::Statement kSelectOutletSettingsByOutlet{"outlet_settings_by_outlet",
    "SELECT " OUTLET_SETTING_COLUMNS " FROM outlet_settings WHERE outlet_id = $1"};
// Both outlet_id and created_at are written from the record, so a caller should change a setting
// it has loaded before; a record built by hand would replace the stored creation time with its
// own.
const db::Statement kUpdateOutletSetting{"outlet_setting_update",
    "UPDATE outlet_settings SET outlet_id = $2, key = $3, value = $4, created_at = $5, updated_at = now() "
    "WHERE id = $1 RETURNING " OUTLET_SETTING_COLUMNS};
const db::Statement kDeleteOutletSetting{"outlet_setting_delete", "DELETE FROM outlet_settings WHERE id = $1"};
const db::Statement kDeleteOutletSettingsByOutletAndKey{"outlet_settings_delete_by_outlet_and_key",
    "DELETE FROM outlet_settings WHERE outlet_id = $1 AND key = $2"};
// The six placeholders $2 to $7 match the six printer keys bound in GetPrinterSettingsByOutletID.
// A new key needs another placeholder here and another add there.
const db::Statement kSelectPrinterSettings{"outlet_printer_settings",
    "SELECT key, value FROM outlet_settings WHERE outlet_id = $1 AND key IN ($2, $3, $4, $5, $6, $7)"};

#undef OUTLET_SETTING_COLUMNS

entities::OutletSetting ScanOutletSettingRow(const db::Row& r, std::string_view prefix = "") {
    RowReader rr(r, prefix);
    entities::OutletSetting s;
    s.id = rr.uuid("id");
    s.outlet_id = rr.uuid("outlet_id");
    s.key = rr.text("key");
    s.value = rr.text("value");
    s.created_at = rr.time("created_at");
    s.updated_at = rr.time("updated_at");
    return s;
}

}  // namespace

Status OutletSettingRepositoryImpl::Create(const appcontext::Context& ctx, entities::OutletSetting& setting) {
    // Runs before the parameters are built, because the id it may assign is bound as $1.
    setting.BeforeCreate();
    auto stored = db_->run<entities::OutletSetting>(ctx, [&](db::Session& s) -> Result<entities::OutletSetting> {
        auto res = s.exec(kInsertOutletSetting,
                          db::Params().add(setting.id).add(setting.outlet_id).add(setting.key).add(setting.value));
        // An INSERT of one VALUES row with RETURNING yields that one row, so res[0] is read
        // without the empty check the lookups need.
        return ScanOutletSettingRow(res[0]);
    });
    if (!stored) return fail(stored.error());
    setting = std::move(*stored);
    return ok();
}

Result<entities::OutletSetting> OutletSettingRepositoryImpl::GetByID(const appcontext::Context& ctx,
                                                                     const util::Uuid& id) {
    return db_->run<entities::OutletSetting>(ctx, [&](db::Session& s) -> Result<entities::OutletSetting> {
        auto res = s.exec(kSelectOutletSettingById, db::Params().add(id));
        // Has to come before res[0], which exists only if a row matched.
        if (res.empty()) return fail(Error::not_found());
        return ScanOutletSettingRow(res[0]);
    });
}

Result<entities::OutletSetting> OutletSettingRepositoryImpl::GetByOutletIDAndKey(const appcontext::Context& ctx,
                                                                                 const util::Uuid& outlet_id,
                                                                                 const std::string& key) {
    return db_->run<entities::OutletSetting>(ctx, [&](db::Session& s) -> Result<entities::OutletSetting> {
        auto res = s.exec(kSelectOutletSettingByOutletAndKey,
                                   db::Params().add(outlet_id).add(key));
        if (res.empty()) return fail(Error::not_found());
        return ScanOutletSettingRow(res[0]);
    });
}

Result<std::vector<entities::OutletSetting>> OutletSettingRepositoryImpl::GetByOutletID(
    const appcontext::Context& ctx, const util::Uuid& outlet_id) {
    return db_->run<std::vector<entities::OutletSetting>>(
        ctx, [&](db::Session& s) -> Result<std::vector<entities::OutletSetting>> {
            // Stays empty when the outlet has no settings, and that counts as success, unlike in
            // the single-row lookups.
            std::vector<entities::OutletSetting> out;
            for (const auto& r : s.exec(kSelectOutletSettingsByOutlet, db::Params().add(outlet_id))) {
                out.push_back(ScanOutletSettingRow(r));
            }
            return out;
        });
}

Status OutletSettingRepositoryImpl::Update(const appcontext::Context& ctx, entities::OutletSetting& setting) {
    if (util::is_nil(setting.id)) return Create(ctx, setting);
    // The optional inside the Result keeps three outcomes apart: a database error, no row with
    // this id, and the updated row. Only the second one leads to the insert.
    auto stored = db_->run<std::optional<entities::OutletSetting>>(
        ctx, [&](db::Session& s) -> Result<std::optional<entities::OutletSetting>> {
            // The order of the adds fixes the numbers: id is $1 for the WHERE clause, then
            // outlet_id, key, value and created_at fill $2 to $5.
            auto res = s.exec(kUpdateOutletSetting, db::Params()
                                                        .add(setting.id)
                                                        .add(setting.outlet_id)
                                                        .add(setting.key)
                                                        .add(setting.value)
                                                        .add(setting.created_at));
            if (res.empty()) return std::optional<entities::OutletSetting>{};
            return ScanOutletSettingRow(res[0]);
        });
    if (!stored) return fail(stored.error());
    // Saving a record whose row is gone writes it anew.
    if (!*stored) return Create(ctx, setting);
    // The first dereference opens the Result and the second the optional; both were checked above.
    setting = std::move(**stored);
    return ok();
}

Status OutletSettingRepositoryImpl::Upsert(const appcontext::Context& ctx, entities::OutletSetting& setting) {
    // The row is matched by id, not by outlet and key. To replace an existing value, the caller
    // needs that row's id, for example from GetByOutletIDAndKey; with a nil id the record goes
    // straight to the insert.
    return Update(ctx, setting);
}

Status OutletSettingRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kDeleteOutletSetting, db::Params().add(id));
        return ok();
    });
}

Status OutletSettingRepositoryImpl::DeleteByOutletIDAndKey(const appcontext::Context& ctx,
                                                           const util::Uuid& outlet_id, const std::string& key) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        // No LIMIT applies here, so duplicates of the key go too, whereas GetByOutletIDAndKey sees
        // just one of them.
        s.exec(kDeleteOutletSettingsByOutletAndKey, db::Params().add(outlet_id).add(key));
        return ok();
    });
}

Result<std::map<std::string, std::string>> OutletSettingRepositoryImpl::GetPrinterSettingsByOutletID(
    const appcontext::Context& ctx, const util::Uuid& outlet_id) {
    return db_->run<std::map<std::string, std::string>>(
        ctx, [&](db::Session& s) -> Result<std::map<std::string, std::string>> {
            // The outlet must be added first, as $1. The order among the six keys doesn't matter
            // to the IN list, but their number does.
            db::Params p;
            p.add(outlet_id)
                .add(kPrinterOutletNameKey)
                .add(kPrinterAddressKey)
                .add(kPrinterPhoneNumberKey)
                .add(kPrinterPaperSizeKey)
                .add(kPrinterFooterKey)
                .add(kPrinterFooterHashtagKey);
            std::map<std::string, std::string> values;
            for (const auto& r : s.exec(kSelectPrinterSettings, p)) {
                // Assignment through operator[] overwrites, so two rows with one key leave a
                // single entry. A key without a row is missing from the map, not present with an
                // empty value, so callers have to allow for fewer than six entries.
                values[RowReader(r).text("key")] = RowReader(r).text("value");
            }
            return values;
        });
}

}  // namespace pos::repository
