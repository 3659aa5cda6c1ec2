#pragma once
// The outlet settings store: key/value rows of an outlet.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/database.hpp"
#include "internal/entities/outlet_setting_entity.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::repository {

// The keys of the receipt printer's settings, in this order.
inline constexpr const char* kPrinterOutletNameKey = "printer_outlet_name";
inline constexpr const char* kPrinterAddressKey = "printer_address";
inline constexpr const char* kPrinterPhoneNumberKey = "printer_phone_number";
inline constexpr const char* kPrinterPaperSizeKey = "printer_paper_size";
inline constexpr const char* kPrinterFooterKey = "printer_footer";
inline constexpr const char* kPrinterFooterHashtagKey = "printer_footer_hashtag";

// Every operation runs in the transaction the context carries, if any. A lookup
// that matches no row fails with Error::not_found() ("record not found");
// database errors come back as they are.
class OutletSettingRepository {
public:
    virtual ~OutletSettingRepository() = default;

    // Inserts the record (a nil id gets a fresh one); afterwards it holds the timestamps.
    virtual Status Create(const appcontext::Context& ctx, entities::OutletSetting& setting) = 0;
    virtual Result<entities::OutletSetting> GetByID(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // The first row (by id) of the outlet with the key.
    virtual Result<entities::OutletSetting> GetByOutletIDAndKey(const appcontext::Context& ctx,
                                                                const util::Uuid& outlet_id,
                                                                const std::string& key) = 0;
    virtual Result<std::vector<entities::OutletSetting>> GetByOutletID(const appcontext::Context& ctx,
                                                                       const util::Uuid& outlet_id) = 0;
    // Saves every column; a record with a nil id, or whose row is gone, is inserted.
    virtual Status Update(const appcontext::Context& ctx, entities::OutletSetting& setting) = 0;
    // The same save as Update.
    virtual Status Upsert(const appcontext::Context& ctx, entities::OutletSetting& setting) = 0;
    virtual Status Delete(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // Deletes every row of the outlet with the key; deleting nothing is no error.
    virtual Status DeleteByOutletIDAndKey(const appcontext::Context& ctx, const util::Uuid& outlet_id,
                                          const std::string& key) = 0;
    // Key -> value of the outlet's rows with one of the six printer keys; of two
    // rows with the same key, the one read last wins.
    virtual Result<std::map<std::string, std::string>> GetPrinterSettingsByOutletID(
        const appcontext::Context& ctx, const util::Uuid& outlet_id) = 0;
};

class OutletSettingRepositoryImpl : public OutletSettingRepository {
public:
    explicit OutletSettingRepositoryImpl(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

    Status Create(const appcontext::Context& ctx, entities::OutletSetting& setting) override;
    Result<entities::OutletSetting> GetByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<entities::OutletSetting> GetByOutletIDAndKey(const appcontext::Context& ctx, const util::Uuid& outlet_id,
                                                        const std::string& key) override;
    Result<std::vector<entities::OutletSetting>> GetByOutletID(const appcontext::Context& ctx,
                                                               const util::Uuid& outlet_id) override;
    Status Update(const appcontext::Context& ctx, entities::OutletSetting& setting) override;
    Status Upsert(const appcontext::Context& ctx, entities::OutletSetting& setting) override;
    Status Delete(const appcontext::Context& ctx, const util::Uuid& id) override;
    Status DeleteByOutletIDAndKey(const appcontext::Context& ctx, const util::Uuid& outlet_id,
                                  const std::string& key) override;
    Result<std::map<std::string, std::string>> GetPrinterSettingsByOutletID(const appcontext::Context& ctx,
                                                                            const util::Uuid& outlet_id) override;

private:
    std::shared_ptr<db::Database> db_;
};

}  // namespace pos::repository
