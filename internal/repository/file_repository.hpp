#pragma once
// The files store.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/database.hpp"
#include "internal/entities/file_entity.hpp"
#include "internal/repository/filters.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::repository {

// The file columns in record order, and the reader of one row selected with
// them (prefix as for ScanUnitRow).
inline constexpr const char* kFileColumns =
    "id, organization_id, user_id, file_name, original_name, file_url, file_size, mime_type, file_type, "
    "upload_path, is_public, metadata, created_at, updated_at";
Result<entities::File> ScanFileRow(const db::Row& r, std::string_view prefix = "");

// Every operation runs in the transaction the context carries, if any. A lookup
// that matches no row fails with Error::not_found() ("record not found");
// database errors come back as they are.
class FileRepository {
public:
    virtual ~FileRepository() = default;

    // Inserts the record; afterwards it holds the id the database gave and the timestamps.
    virtual Status Create(const appcontext::Context& ctx, entities::File& file) = 0;
    // Hard delete; deleting nothing is no error.
    virtual Status Delete(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // Whether any row, of any organization, records this key.
    virtual Result<bool> ExistsByFileName(const appcontext::Context& ctx, const std::string& file_name) = 0;
    virtual Result<entities::File> GetByFileName(const appcontext::Context& ctx, const std::string& file_name) = 0;
    // The organization's file with this id; another organization's file is not found.
    virtual Result<entities::File> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                           const util::Uuid& organization_id) = 0;
    // Every row of the organization (or of the user), unpaged, in no defined order.
    virtual Result<std::vector<entities::File>> GetByOrganizationID(const appcontext::Context& ctx,
                                                                    const util::Uuid& organization_id) = 0;
    virtual Result<std::vector<entities::File>> GetByUserID(const appcontext::Context& ctx,
                                                            const util::Uuid& user_id) = 0;
    // Rows matching every filter (column = value), newest first, one page, with their total.
    // Filter keys are file columns chosen by the calling code.
    virtual Result<PagedRows<entities::File>> List(const appcontext::Context& ctx, const Filters& filters,
                                                   std::int64_t limit, std::int64_t offset) = 0;
    // Saves every column of the record (updated_at becomes now).
    virtual Status Update(const appcontext::Context& ctx, entities::File& file) = 0;
};

class FileRepositoryImpl : public FileRepository {
public:
    explicit FileRepositoryImpl(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

    Status Create(const appcontext::Context& ctx, entities::File& file) override;
    Status Delete(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<bool> ExistsByFileName(const appcontext::Context& ctx, const std::string& file_name) override;
    Result<entities::File> GetByFileName(const appcontext::Context& ctx, const std::string& file_name) override;
    Result<entities::File> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                   const util::Uuid& organization_id) override;
    Result<std::vector<entities::File>> GetByOrganizationID(const appcontext::Context& ctx,
                                                            const util::Uuid& organization_id) override;
    Result<std::vector<entities::File>> GetByUserID(const appcontext::Context& ctx,
                                                    const util::Uuid& user_id) override;
    Result<PagedRows<entities::File>> List(const appcontext::Context& ctx, const Filters& filters,
                                           std::int64_t limit, std::int64_t offset) override;
    Status Update(const appcontext::Context& ctx, entities::File& file) override;

private:
    std::shared_ptr<db::Database> db_;
};

}  // namespace pos::repository
