/*
 * Builds and runs the SQL behind the categories store and turns result rows into category
 * entities. A method binds its arguments to one of the named statements and runs it in the session
 * handed out by db_->run; ScanOne, ScanRows or ScanCount then read the result. Count and List
 * instead assemble their query from the caller's filters through list_query, so both apply the
 * same conditions. Create and Update share one parameter list and replace the caller's record with
 * the row the database returns.
 */
#include "internal/repository/category_repository.hpp"

#include <string>

#include "internal/repository/paged_query.hpp"
#include "internal/repository/scan.hpp"

namespace pos::repository {

namespace {

// Common head of the lookups below. It has to stay defined above them, because namespace-scope
// strings in a file are initialized in order of definition and the statements copy its text.
const std::string kSelectCategories = std::string("SELECT ") + kCategoryColumns + " FROM categories";

// Defaults are filled in by the database: an empty business_type becomes NULL through NULLIF and
// then 'restaurant', and NULL metadata becomes '{}'. RETURNING hands back the row with these
// values applied, in the columns ScanCategoryRow reads.
const db::Statement kInsertCategory{
    "category_insert",
    std::string("INSERT INTO categories (id, organization_id, name, description, business_type, metadata, created_at, "
                "updated_at) "
                "VALUES ($1, $2, $3, $4, COALESCE(NULLIF($5, ''), 'restaurant'), COALESCE($6::jsonb, '{}'), now(), "
                "now()) RETURNING ") +
        kCategoryColumns};
// Uses the same $1 to $6 as the insert, with id and organization_id serving as the row's key here.
// The insert's defaults do not apply: an empty business_type is written as empty and null metadata
// as NULL.
const db::Statement kUpdateCategory{
    "category_update",
    std::string("UPDATE categories SET name = $3, description = $4, business_type = $5, metadata = $6::jsonb, "
                "updated_at = now() WHERE id = $1 AND organization_id = $2 RETURNING ") +
        kCategoryColumns};
const db::Statement kDeleteCategory{"category_delete",
                                    "DELETE FROM categories WHERE id = $1 AND organization_id = $2"};
const db::Statement kSelectCategoryById{"category_get_by_id",
                                        kSelectCategories + " WHERE id = $1 AND organization_id = $2 ORDER BY id LIMIT 1"};
// Should several rows share the name, the one with the smallest id is taken, so repeated calls
// agree.
const db::Statement kSelectCategoryByName{
    "category_get_by_name", kSelectCategories + " WHERE organization_id = $1 AND name = $2 ORDER BY id LIMIT 1"};
// The id after created_at settles ties, which keeps the order stable for rows created at the same
// instant.
const db::Statement kSelectCategoriesByOrganization{
    "category_list_by_organization", kSelectCategories + " WHERE organization_id = $1 ORDER BY created_at, id"};
// There is no organization condition here, so the rows may belong to different organizations.
const db::Statement kSelectCategoriesByBusinessType{
    "category_list_by_business_type", kSelectCategories + " WHERE business_type = $1 ORDER BY created_at, id"};
const db::Statement kCountCategoriesByName{
    "category_count_by_name", "SELECT count(*) FROM categories WHERE organization_id = $1 AND name = $2"};
// A statement of its own, since id != NULL is never true in SQL: binding NULL as $3 would count
// nothing instead of leaving nothing out.
const db::Statement kCountCategoriesByNameExcept{
    "category_count_by_name_except",
    "SELECT count(*) FROM categories WHERE organization_id = $1 AND name = $2 AND id != $3"};
// Has no organization condition itself; GetWithProducts runs it only after finding the category in
// the caller's organization.
const db::Statement kSelectCategoryProductIds{"category_product_ids",
                                              "SELECT id FROM products WHERE category_id = $1 ORDER BY id"};

// Count and List: one condition per filter key, from this fixed set.
Result<PagedQuery> list_query(const Filters& filters) {
    // Conditions are added one filter at a time; an empty filter set adds none, and the query then
    // covers the whole table.
    PagedQuery q("categories", kCategoryColumns);
    for (const auto& [key, value] : filters) {
        if (key == "search") {
            // One bound value serves both {p} marks. A search for "tea" binds "%tea%" and matches
            // "Iced Tea", since ILIKE ignores case. A NULL description does not match, but the
            // name can still satisfy the OR.
            q.where("(name ILIKE {p} OR description ILIKE {p})", "%" + value + "%");
        } else if (key == "organization_id") {
            q.where("organization_id = {p}", value);
        } else if (key == "business_type") {
            q.where("business_type = {p}", value);
        } else {
            // The key is caller input and would be a column name, so an unknown one is rejected
            // rather than put into the SQL text. The values go in as parameters.
            return fail(Error::invalid("unknown filter column: " + key));
        }
    }
    q.order_by("created_at, id");
    return q;
}

// The order here is the $1 to $6 numbering of both kInsertCategory and kUpdateCategory; moving or
// adding a value means changing both statements.
db::Params write_params(const entities::Category& c) {
    db::Params p;
    p.add(c.id).add(c.organization_id).add(c.name).add(c.description).add(c.business_type);
    // Null metadata is bound as SQL NULL, not as the JSON text null, because COALESCE in the
    // insert replaces only an SQL NULL.
    if (c.metadata.is_null()) {
        p.add(std::nullopt);
    } else {
        p.add_json(c.metadata);
    }
    return p;
}

// One product id of the category.
util::Uuid ScanCategoryProductIDRow(const db::Row& row, std::string_view prefix) { return RowReader(row, prefix).uuid("id"); }

}  // namespace

// Returns a Result because reading the metadata can fail, and that error is passed on instead of a
// half-filled category. product_ids is not among the columns and stays at its default;
// GetWithProducts fills it.
Result<entities::Category> ScanCategoryRow(const db::Row& row, std::string_view prefix) {
    RowReader r(row, prefix);
    entities::Category c;
    c.id = r.uuid("id");
    c.organization_id = r.uuid("organization_id");
    c.name = r.text("name");
    c.description = r.opt_text("description");
    c.business_type = r.text("business_type");
    auto metadata = r.metadata("metadata");
    if (!metadata) return fail(metadata.error());
    c.metadata = std::move(*metadata);
    c.created_at = r.time("created_at");
    c.updated_at = r.time("updated_at");
    return c;
}

Result<std::int64_t> CategoryRepositoryImpl::Count(const appcontext::Context& ctx, const Filters& filters) {
    // Built before db_->run, so an unknown filter key fails without reaching the database.
    auto q = list_query(filters);
    if (!q) return fail(q.error());
    return db_->run<std::int64_t>(ctx, [&](db::Session& s) -> Result<std::int64_t> { return q->count(s); });
}

Status CategoryRepositoryImpl::Create(const appcontext::Context& ctx, entities::Category& category) {
    // Must come before write_params, which binds the id this call provides.
    category.BeforeCreate();
    auto stored = db_->run<entities::Category>(
        ctx, [&](db::Session& s) { return ScanOne(s.exec(kInsertCategory, write_params(category)), ScanCategoryRow); });
    if (!stored) return fail(stored.error());
    // Reached only on success. The caller then sees the database's timestamps and defaults, such
    // as 'restaurant' for an empty business_type.
    category = std::move(*stored);
    return ok();
}

Status CategoryRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id,
                                      const util::Uuid& organization_id) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        // The result is dropped, so a delete that matches no row also ends in ok().
        s.exec(kDeleteCategory, db::Params().add(id).add(organization_id));
        return ok();
    });
}

// Passing the category's own id as exclude_id suits a rename check: if it is the only one called
// "Drinks", the count is 0 and the answer false, while without exclude_id the count is 1 and the
// answer true.
Result<bool> CategoryRepositoryImpl::ExistsByName(const appcontext::Context& ctx, const util::Uuid& organization_id,
                                                  const std::string& name,
                                                  const std::optional<util::Uuid>& exclude_id) {
    return db_->run<bool>(ctx, [&](db::Session& s) -> Result<bool> {
        auto res = exclude_id
                       ? s.exec(kCountCategoriesByNameExcept, db::Params().add(organization_id).add(name).add(*exclude_id))
                       : s.exec(kCountCategoriesByName, db::Params().add(organization_id).add(name));
        return ScanCount(res) > 0;
    });
}

Result<std::vector<entities::Category>> CategoryRepositoryImpl::GetByBusinessType(const appcontext::Context& ctx,
                                                                                  const std::string& business_type) {
    return db_->run<std::vector<entities::Category>>(ctx, [&](db::Session& s) {
        return ScanRows(s.exec(kSelectCategoriesByBusinessType, db::Params().add(business_type)), ScanCategoryRow);
    });
}

Result<entities::Category> CategoryRepositoryImpl::GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                           const util::Uuid& organization_id) {
    return db_->run<entities::Category>(ctx, [&](db::Session& s) {
        return ScanOne(s.exec(kSelectCategoryById, db::Params().add(id).add(organization_id)), ScanCategoryRow);
    });
}

Result<entities::Category> CategoryRepositoryImpl::GetByName(const appcontext::Context& ctx,
                                                             const util::Uuid& organization_id,
                                                             const std::string& name) {
    return db_->run<entities::Category>(ctx, [&](db::Session& s) {
        return ScanOne(s.exec(kSelectCategoryByName, db::Params().add(organization_id).add(name)), ScanCategoryRow);
    });
}

Result<std::vector<entities::Category>> CategoryRepositoryImpl::GetByOrganization(const appcontext::Context& ctx,
                                                                                  const util::Uuid& organization_id) {
    return db_->run<std::vector<entities::Category>>(ctx, [&](db::Session& s) {
        return ScanRows(s.exec(kSelectCategoriesByOrganization, db::Params().add(organization_id)), ScanCategoryRow);
    });
}

Result<entities::Category> CategoryRepositoryImpl::GetWithProducts(const appcontext::Context& ctx,
                                                                   const util::Uuid& id,
                                                                   const util::Uuid& organization_id) {
    // Both reads share one session. A missing category returns early with the error from ScanOne,
    // before the products are queried; a category without products is returned with an empty
    // product_ids.
    return db_->run<entities::Category>(ctx, [&](db::Session& s) -> Result<entities::Category> {
        auto category =
            ScanOne(s.exec(kSelectCategoryById, db::Params().add(id).add(organization_id)), ScanCategoryRow);
        if (!category) return category;
        auto ids = ScanRows(s.exec(kSelectCategoryProductIds, db::Params().add(id)), ScanCategoryProductIDRow);
        if (!ids) return fail(ids.error());
        category->product_ids = std::move(*ids);
        return category;
    });
}

Result<PagedRows<entities::Category>> CategoryRepositoryImpl::List(const appcontext::Context& ctx,
                                                                   const Filters& filters, const PageRequest& page) {
    auto q = list_query(filters);
    if (!q) return fail(q.error());
    // The query returns the same columns as the fixed statements, so ScanCategoryRow reads these
    // rows too. The lambda may capture q by reference because it is used only during this call.
    return db_->run<PagedRows<entities::Category>>(
        ctx, [&](db::Session& s) { return q->run(s, page, ScanCategoryRow); });
}

Status CategoryRepositoryImpl::Update(const appcontext::Context& ctx, entities::Category& category) {
    // The organization is part of the WHERE clause, so changing organization_id in the record does
    // not move the category; it makes the update match a different row or none. When no row comes
    // back, ScanOne fails and the record stays as the caller passed it.
    auto stored = db_->run<entities::Category>(
        ctx, [&](db::Session& s) { return ScanOne(s.exec(kUpdateCategory, write_params(category)), ScanCategoryRow); });
    if (!stored) return fail(stored.error());
    // The whole record is replaced by the stored row, so product_ids loaded earlier by
    // GetWithProducts are not carried over.
    category = std::move(*stored);
    return ok();
}

}  // namespace pos::repository
