#include "internal/repository/file_repository.hpp"

#include "internal/repository/scan.hpp"

#include <array>
#include <string>

namespace pos::repository {

namespace {

#define FILE_COLUMNS                                                                                          \
    "id, organization_id, user_id, file_name, original_name, file_url, file_size, mime_type, file_type, "    \
    "upload_path, is_public, metadata, created_at, updated_at"

// Columns the file rules may filter List on.
constexpr std::array<std::string_view, 4> kFileFilterColumns = {
    "organization_id", "user_id", "file_type", "is_public",
};

constexpr const char* kInsertFile =
    "INSERT INTO files (organization_id, user_id, file_name, original_name, file_url, file_size, mime_type, "
    "file_type, upload_path, is_public, metadata, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11::jsonb, now(), now()) RETURNING " FILE_COLUMNS;
constexpr const char* kDeleteFile = "DELETE FROM files WHERE id = $1";
const db::Statement kCountFilesByName{"file_count_by_name",
    "SELECT count(*) FROM files WHERE file_name = $1"};
constexpr const char* kSelectFileByName =
    "SELECT " FILE_COLUMNS " FROM files WHERE file_name = $1 ORDER BY id LIMIT 1";
const db::Statement kSelectFileById{"file_get_by_id",
    "SELECT " FILE_COLUMNS " FROM files WHERE id = $1 ORDER BY id LIMIT 1"};
const db::Statement kSelectOrganizationFileById{
    "file_get_by_id_in_organization",
    "SELECT " FILE_COLUMNS " FROM files WHERE id = $1 AND organization_id = $2 ORDER BY id LIMIT 1"};
constexpr const char* kSelectFilesByOrganization = "SELECT " FILE_COLUMNS " FROM files WHERE organization_id = $1";
constexpr const char* kSelectFilesByUser = "SELECT " FILE_COLUMNS " FROM files WHERE user_id = $1";
constexpr const char* kCountFilesWhere = "SELECT count(*) FROM files";
constexpr const char* kSelectFilesWhere = "SELECT " FILE_COLUMNS " FROM files";
constexpr const char* kUpdateFile =
    "UPDATE files SET organization_id = $2, user_id = $3, file_name = $4, original_name = $5, file_url = $6, "
    "file_size = $7, mime_type = $8, file_type = $9, upload_path = $10, is_public = $11, metadata = $12::jsonb, "
    "created_at = $13, updated_at = now() WHERE id = $1 RETURNING " FILE_COLUMNS;

#undef FILE_COLUMNS

Result<entities::File> ScanFileRow(const db::Row& r, std::string_view prefix = "") {
    entities::File f;
    f.id = RowReader(r).uuid("id");
    f.organization_id = RowReader(r).uuid("organization_id");
    f.user_id = RowReader(r).uuid("user_id");
    f.file_name = RowReader(r).text("file_name");
    f.original_name = RowReader(r).text("original_name");
    f.file_url = RowReader(r).text("file_url");
    f.file_size = RowReader(r).integer("file_size");
    f.mime_type = RowReader(r).text("mime_type");
    f.file_type = RowReader(r).text("file_type");
    f.upload_path = RowReader(r).text("upload_path");
    f.is_public = RowReader(r).boolean("is_public");
    auto metadata = RowReader(r).metadata("metadata");
    if (!metadata) return fail(metadata.error());
    f.metadata = std::move(*metadata);
    f.created_at = RowReader(r).time("created_at");
    f.updated_at = RowReader(r).time("updated_at");
    return f;
}

Result<std::vector<entities::File>> scan_files(const db::Rows& res) {
    std::vector<entities::File> out;
    out.reserve(res.size());
    for (const auto& r : res) {
        auto f = ScanFileRow(r);
        if (!f) return fail(f.error());
        out.push_back(std::move(*f));
    }
    return out;
}

// The columns after id, as the insert and the update write them.
db::Params& add_columns(db::Params& p, const entities::File& f) {
    p.add(f.organization_id).add(f.user_id).add(f.file_name).add(f.original_name).add(f.file_url)
        .add(f.file_size).add(f.mime_type).add(f.file_type).add(f.upload_path).add(f.is_public);
    return p;
}

}  // namespace

Status FileRepositoryImpl::Create(const appcontext::Context& ctx, entities::File& file) {
    db::Params p;
    add_columns(p, file);
    // An absent map is written as the JSON text null, as a save writes it too.
    p.add_json(file.metadata);
    auto stored = db_->run<entities::File>(ctx, [&](db::Session& s) -> Result<entities::File> {
        return ScanFileRow(s.exec(kInsertFile, p)[0]);
    });
    if (!stored) return fail(stored.error());
    file = std::move(*stored);
    return ok();
}

Status FileRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kDeleteFile, db::Params().add(id));
        return ok();
    });
}

Result<bool> FileRepositoryImpl::ExistsByFileName(const appcontext::Context& ctx, const std::string& file_name) {
    return db_->run<bool>(ctx, [&](db::Session& s) -> Result<bool> {
        auto res = s.exec(kCountFilesByName, db::Params().add(file_name));
        return ScanCount(res) > 0;
    });
}

Result<entities::File> FileRepositoryImpl::GetByFileName(const appcontext::Context& ctx,
                                                         const std::string& file_name) {
    return db_->run<entities::File>(ctx, [&](db::Session& s) -> Result<entities::File> {
        auto res = s.exec(kSelectFileByName, db::Params().add(file_name));
        if (res.empty()) return fail(Error::not_found());
        return ScanFileRow(res[0]);
    });
}

Result<entities::File> FileRepositoryImpl::GetByID(const appcontext::Context& ctx, const util::Uuid& id) {
    return db_->run<entities::File>(ctx, [&](db::Session& s) -> Result<entities::File> {
        auto res = s.exec(kSelectFileById, db::Params().add(id));
        if (res.empty()) return fail(Error::not_found());
        return ScanFileRow(res[0]);
    });
}

Result<entities::File> FileRepositoryImpl::GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                   const util::Uuid& organization_id) {
    return db_->run<entities::File>(ctx, [&](db::Session& s) {
        return ScanOne(s.exec(kSelectOrganizationFileById, db::Params().add(id).add(organization_id)), ScanFileRow);
    });
}

Result<std::vector<entities::File>> FileRepositoryImpl::GetByOrganizationID(const appcontext::Context& ctx,
                                                                            const util::Uuid& organization_id) {
    return db_->run<std::vector<entities::File>>(ctx, [&](db::Session& s) -> Result<std::vector<entities::File>> {
        return scan_files(s.exec(kSelectFilesByOrganization, db::Params().add(organization_id)));
    });
}

Result<std::vector<entities::File>> FileRepositoryImpl::GetByUserID(const appcontext::Context& ctx,
                                                                    const util::Uuid& user_id) {
    return db_->run<std::vector<entities::File>>(ctx, [&](db::Session& s) -> Result<std::vector<entities::File>> {
        return scan_files(s.exec(kSelectFilesByUser, db::Params().add(user_id)));
    });
}

Result<PagedRows<entities::File>> FileRepositoryImpl::List(const appcontext::Context& ctx, const Filters& filters,
                                                           std::int64_t limit, std::int64_t offset) {
    db::Params params;
    auto where = BuildEqualityWhere(filters, kFileFilterColumns, params);
    if (!where) return fail(where.error());
    const std::string count_sql = kCountFilesWhere + *where;
    db::Params page_params = params;
    const std::string offset_ph = page_params.next_placeholder();
    page_params.add(offset);
    const std::string limit_ph = page_params.next_placeholder();
    page_params.add(limit);
    const std::string page_sql = std::string(kSelectFilesWhere) + *where + " ORDER BY created_at DESC OFFSET " +
                                 offset_ph + " LIMIT " + limit_ph;
    return db_->run<PagedRows<entities::File>>(ctx, [&](db::Session& s) -> Result<PagedRows<entities::File>> {
        PagedRows<entities::File> page;
        page.total = ScanCount(s.exec(count_sql, params));
        auto rows = scan_files(s.exec(page_sql, page_params));
        if (!rows) return fail(rows.error());
        page.rows = std::move(*rows);
        return page;
    });
}

Status FileRepositoryImpl::Update(const appcontext::Context& ctx, entities::File& file) {
    db::Params p;
    p.add(file.id);
    add_columns(p, file);
    p.add_json(file.metadata);
    p.add(file.created_at);
    auto stored = db_->run<entities::File>(ctx, [&](db::Session& s) -> Result<entities::File> {
        auto res = s.exec(kUpdateFile, p);
        if (res.empty()) return fail(Error::not_found());
        return ScanFileRow(res[0]);
    });
    if (!stored) return fail(stored.error());
    file = std::move(*stored);
    return ok();
}

}  // namespace pos::repository
