/*
 * Stores file records, that is the data about uploaded files and not their contents. Fixed
 * statements serve the lookups and writes, and the list builds its query from the caller's
 * filters, limited to the columns in kFileFilterColumns. Create and Update bind the same run of
 * columns through add_columns, then take the returned row over into the caller's record. Rows
 * become records through ScanFileRow, singly or as a whole result.
 */
#include "internal/repository/file_repository.hpp"

#include "internal/repository/paged_query.hpp"
#include "internal/repository/scan.hpp"

#include <array>
#include <string>

namespace pos::repository {

// Gives a Result because the metadata may fail to read, in which case the error is returned in
// place of a partly filled record.
Result<entities::File> ScanFileRow(const db::Row& row, std::string_view prefix) {
    RowReader r(row, prefix);
    entities::File f;
    f.id = r.uuid("id");
    f.organization_id = r.uuid("organization_id");
    f.user_id = r.uuid("user_id");
    f.file_name = r.text("file_name");
    f.original_name = r.text("original_name");
    f.file_url = r.text("file_url");
    f.file_size = r.integer("file_size");
    f.mime_type = r.text("mime_type");
    f.file_type = r.text("file_type");
    f.upload_path = r.text("upload_path");
    f.is_public = r.boolean("is_public");
    auto metadata = r.metadata("metadata");
    if (!metadata) return fail(metadata.error());
    f.metadata = std::move(*metadata);
    f.created_at = r.time("created_at");
    f.updated_at = r.time("updated_at");
    return f;
}

namespace {

// A macro, because adjacent string literals are joined at compile time and the statements can then
// be written as one literal. It is undefined after the last of them. The columns must cover the
// names ScanFileRow reads.
#define FILE_COLUMNS                                                                                          \
    "id, organization_id, user_id, file_name, original_name, file_url, file_size, mime_type, file_type, "    \
    "upload_path, is_public, metadata, created_at, updated_at"

// Columns the file rules may filter List on.
constexpr std::array<std::string_view, 4> kFileFilterColumns = {
    "organization_id", "user_id", "file_type", "is_public",
};

// The id is not among the inserted columns, so an id the caller set is not sent; the record gets
// the stored one from RETURNING.
const db::Statement kInsertFile{"file_insert",
    "INSERT INTO files (organization_id, user_id, file_name, original_name, file_url, file_size, mime_type, "
    "file_type, upload_path, is_public, metadata, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11::jsonb, now(), now()) RETURNING " FILE_COLUMNS};
const db::Statement kDeleteFile{"file_delete", "DELETE FROM files WHERE id = $1"};
// Counts over the whole table, whatever the organization, as does the lookup by name below.
const db::Statement kCountFilesByName{"file_count_by_name",
    "SELECT count(*) FROM files WHERE file_name = $1"};
const db::Statement kSelectFileByName{"file_by_name",
    "SELECT " FILE_COLUMNS " FROM files WHERE file_name = $1 ORDER BY id LIMIT 1"};
const db::Statement kSelectOrganizationFileById{
    "file_get_by_id_in_organization",
    "SELECT " FILE_COLUMNS " FROM files WHERE id = $1 AND organization_id = $2 ORDER BY id LIMIT 1"};
// Has no ORDER BY, so callers can't rely on the order of the rows; the same holds for the
// selection by user.
const db::Statement kSelectFilesByOrganization{"files_by_organization",
    "SELECT " FILE_COLUMNS " FROM files WHERE organization_id = $1"};
const db::Statement kSelectFilesByUser{"files_by_user", "SELECT " FILE_COLUMNS " FROM files WHERE user_id = $1"};
// Unlike the insert, this writes created_at from the record. A caller should therefore update a
// record it has loaded, or the stored creation time is replaced by whatever the field holds.
const db::Statement kUpdateFile{"file_update",
    "UPDATE files SET organization_id = $2, user_id = $3, file_name = $4, original_name = $5, file_url = $6, "
    "file_size = $7, mime_type = $8, file_type = $9, upload_path = $10, is_public = $11, metadata = $12::jsonb, "
    "created_at = $13, updated_at = now() WHERE id = $1 RETURNING " FILE_COLUMNS};

#undef FILE_COLUMNS

Result<std::vector<entities::File>> scan_files(const db::Rows& res) {
    return ScanRows(res, ScanFileRow);
}

// The columns after id, as the insert and the update write them.
db::Params& add_columns(db::Params& p, const entities::File& f) {
    // Ten values whose order is fixed by the statements: they land on $1 to $10 in the insert, and
    // on $2 to $11 in the update, where the id is bound first. Metadata is left to the callers,
    // who add it next.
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
        // A successful insert of one VALUES row returns exactly one row, so it is read directly,
        // without the empty-result handling of ScanOne.
        return ScanFileRow(s.exec(kInsertFile, p)[0]);
    });
    if (!stored) return fail(stored.error());
    file = std::move(*stored);
    return ok();
}

Status FileRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        // The number of deleted rows is not looked at, so an unknown id also ends in ok.
        s.exec(kDeleteFile, db::Params().add(id));
        return ok();
    });
}

Result<bool> FileRepositoryImpl::ExistsByFileName(const appcontext::Context& ctx, const std::string& file_name) {
    return db_->run<bool>(ctx, [&](db::Session& s) -> Result<bool> {
        auto res = s.exec(kCountFilesByName, db::Params().add(file_name));
        // count(*) yields one row even when nothing matches, so there is no not-found case: a
        // missing name gives 0 and so false.
        return ScanCount(res) > 0;
    });
}

Result<entities::File> FileRepositoryImpl::GetByFileName(const appcontext::Context& ctx,
                                                         const std::string& file_name) {
    return db_->run<entities::File>(ctx, [&](db::Session& s) -> Result<entities::File> {
        return ScanOne(s.exec(kSelectFileByName, db::Params().add(file_name)), ScanFileRow);
    });
}

Result<entities::File> FileRepositoryImpl::GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                   const util::Uuid& organization_id) {
    return db_->run<entities::File>(ctx, [&](db::Session& s) {
        // Both ids must match, so a file of another organization is reported as not found, just
        // like one that doesn't exist.
        return ScanOne(s.exec(kSelectOrganizationFileById, db::Params().add(id).add(organization_id)), ScanFileRow);
    });
}

Result<std::vector<entities::File>> FileRepositoryImpl::GetByOrganizationID(const appcontext::Context& ctx,
                                                                            const util::Uuid& organization_id) {
    return db_->run<std::vector<entities::File>>(ctx, [&](db::Session& s) -> Result<std::vector<entities::File>> {
        // No match gives an empty result to scan and is not treated as a missing record, unlike in
        // the single lookups.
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
    PagedQuery q("files", kFileColumns);
    // Runs before the database is used: if the filters are refused, the error is returned and no
    // query is sent.
    if (auto st = AddEqualityFilters(q, filters, kFileFilterColumns); !st) return fail(st.error());
    q.order_by("created_at DESC");
    // The window is given as a row limit and a row offset, not as a page number as in the customer
    // list.
    return db_->run<PagedRows<entities::File>>(
        ctx, [&](db::Session& s) { return q.run_window(s, limit, offset, ScanFileRow); });
}

Status FileRepositoryImpl::Update(const appcontext::Context& ctx, entities::File& file) {
    db::Params p;
    // The binding order makes up the statement's numbers: the id is $1, the ten shared columns $2
    // to $11, the metadata $12 and created_at $13. Moving a line shifts the values into the wrong
    // columns.
    p.add(file.id);
    add_columns(p, file);
    p.add_json(file.metadata);
    p.add(file.created_at);
    auto stored = db_->run<entities::File>(ctx, [&](db::Session& s) -> Result<entities::File> {
        // An id without a row returns nothing from the UPDATE, so ScanOne fails with not found and
        // the caller's record stays as it was.
        return ScanOne(s.exec(kUpdateFile, p), ScanFileRow);
    });
    if (!stored) return fail(stored.error());
    file = std::move(*stored);
    return ok();
}

}  // namespace pos::repository
