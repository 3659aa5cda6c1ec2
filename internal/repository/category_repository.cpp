#include "internal/repository/category_repository.hpp"

#include <string>

#include "internal/repository/columns.hpp"

namespace pos::repository {

namespace {

const std::string kInsertCategory =
    std::string("INSERT INTO categories (id, organization_id, name, description, business_type, metadata, "
                "created_at, updated_at) "
                "VALUES ($1, $2, $3, $4, COALESCE(NULLIF($5, ''), 'restaurant'), COALESCE($6::jsonb, '{}'), now(), "
                "now()) RETURNING ") +
    kCategoryColumns;
const std::string kUpdateCategory =
    std::string("UPDATE categories SET organization_id = $2, name = $3, description = $4, business_type = $5, "
                "metadata = $6::jsonb, updated_at = now() WHERE id = $1 RETURNING ") +
    kCategoryColumns;
constexpr const char* kDeleteCategory = "DELETE FROM categories WHERE id = $1";
const std::string kSelectCategoryById =
    std::string("SELECT ") + kCategoryColumns + " FROM categories WHERE id = $1 ORDER BY id LIMIT 1";
const std::string kSelectCategoryByName = std::string("SELECT ") + kCategoryColumns +
                                          " FROM categories WHERE organization_id = $1 AND name = $2 ORDER BY id LIMIT 1";
const std::string kSelectCategoriesByOrganization = std::string("SELECT ") + kCategoryColumns +
                                                    " FROM categories WHERE organization_id = $1 ORDER BY created_at, id";
const std::string kSelectCategoriesByBusinessType = std::string("SELECT ") + kCategoryColumns +
                                                    " FROM categories WHERE business_type = $1 ORDER BY created_at, id";
constexpr const char* kCountCategoriesByName = "SELECT count(*) FROM categories WHERE organization_id = $1 AND name = $2";
constexpr const char* kCountCategoriesByNameExcept =
    "SELECT count(*) FROM categories WHERE organization_id = $1 AND name = $2 AND id != $3";
constexpr const char* kSelectCategoryProductIds = "SELECT id FROM products WHERE category_id = $1 ORDER BY id";

// Count and List: one condition per filter key, from this fixed set.
constexpr const char* kCountCategories = "SELECT count(*) FROM categories";
constexpr const char* kOrganizationCondition = "organization_id = ";
constexpr const char* kBusinessTypeCondition = "business_type = ";
constexpr const char* kSearchCondition = "(name ILIKE {p} OR description ILIKE {p})";
constexpr const char* kListOrder = " ORDER BY created_at, id";

Result<std::string> build_where(const Filters& filters, db::Params& params) {
    std::string where;
    for (const auto& [key, value] : filters) {
        where += where.empty() ? " WHERE " : " AND ";
        const std::string ph = params.next_placeholder();
        if (key == "search") {
            where += FillPlaceholder(kSearchCondition, ph);
            params.add("%" + value + "%");
        } else if (key == "organization_id") {
            where += kOrganizationCondition + ph;
            params.add(value);
        } else if (key == "business_type") {
            where += kBusinessTypeCondition + ph;
            params.add(value);
        } else {
            return fail(Error::invalid("unknown filter column: " + key));
        }
    }
    return where;
}

Result<std::vector<entities::Category>> scan_categories(const db::Rows& res) {
    std::vector<entities::Category> out;
    out.reserve(res.size());
    for (const auto& r : res) {
        auto c = ScanCategoryRow(r);
        if (!c) return fail(c.error());
        out.push_back(std::move(*c));
    }
    return out;
}

db::Params write_params(const entities::Category& c) {
    db::Params p;
    p.add(c.id).add(c.organization_id).add(c.name).add(c.description).add(c.business_type);
    if (c.metadata.is_null()) {
        p.add(std::nullopt);
    } else {
        p.add_json(c.metadata);
    }
    return p;
}

}  // namespace

Result<entities::Category> ScanCategoryRow(const db::Row& r, const std::string& prefix) {
    auto col = [&](const char* name) { return prefix + name; };
    entities::Category c;
    c.id = db::get_uuid(r, col("id").c_str());
    c.organization_id = db::get_uuid(r, col("organization_id").c_str());
    c.name = db::get_text(r, col("name").c_str());
    c.description = db::get_opt_text(r, col("description").c_str());
    c.business_type = db::get_text(r, col("business_type").c_str());
    auto metadata = db::get_metadata(r, col("metadata").c_str());
    if (!metadata) return fail(metadata.error());
    c.metadata = std::move(*metadata);
    c.created_at = db::get_time(r, col("created_at").c_str());
    c.updated_at = db::get_time(r, col("updated_at").c_str());
    return c;
}

Result<std::int64_t> CategoryRepositoryImpl::Count(const appcontext::Context& ctx, const Filters& filters) {
    db::Params params;
    auto where = build_where(filters, params);
    if (!where) return fail(where.error());
    const std::string sql = kCountCategories + *where;
    return db_->run<std::int64_t>(ctx, [&](db::Session& s) -> Result<std::int64_t> {
        return db::first_int(s.exec(sql, params));
    });
}

Status CategoryRepositoryImpl::Create(const appcontext::Context& ctx, entities::Category& category) {
    category.BeforeCreate();
    auto stored = db_->run<entities::Category>(ctx, [&](db::Session& s) -> Result<entities::Category> {
        return ScanCategoryRow(s.exec(kInsertCategory, write_params(category))[0]);
    });
    if (!stored) return fail(stored.error());
    category = std::move(*stored);
    return ok();
}

Status CategoryRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kDeleteCategory, db::Params().add(id));
        return ok();
    });
}

Result<bool> CategoryRepositoryImpl::ExistsByName(const appcontext::Context& ctx, const util::Uuid& organization_id,
                                                  const std::string& name,
                                                  const std::optional<util::Uuid>& exclude_id) {
    return db_->run<bool>(ctx, [&](db::Session& s) -> Result<bool> {
        auto res = exclude_id
                       ? s.exec(kCountCategoriesByNameExcept, db::Params().add(organization_id).add(name).add(*exclude_id))
                       : s.exec(kCountCategoriesByName, db::Params().add(organization_id).add(name));
        return db::first_int(res) > 0;
    });
}

Result<std::vector<entities::Category>> CategoryRepositoryImpl::GetByBusinessType(const appcontext::Context& ctx,
                                                                                  const std::string& business_type) {
    return db_->run<std::vector<entities::Category>>(
        ctx, [&](db::Session& s) -> Result<std::vector<entities::Category>> {
            return scan_categories(s.exec(kSelectCategoriesByBusinessType, db::Params().add(business_type)));
        });
}

Result<entities::Category> CategoryRepositoryImpl::GetByID(const appcontext::Context& ctx, const util::Uuid& id) {
    return db_->run<entities::Category>(ctx, [&](db::Session& s) -> Result<entities::Category> {
        auto res = s.exec_prepared("category_get_by_id", kSelectCategoryById, db::Params().add(id));
        if (res.empty()) return fail(Error::not_found());
        return ScanCategoryRow(res[0]);
    });
}

Result<entities::Category> CategoryRepositoryImpl::GetByName(const appcontext::Context& ctx,
                                                             const util::Uuid& organization_id,
                                                             const std::string& name) {
    return db_->run<entities::Category>(ctx, [&](db::Session& s) -> Result<entities::Category> {
        auto res = s.exec(kSelectCategoryByName, db::Params().add(organization_id).add(name));
        if (res.empty()) return fail(Error::not_found());
        return ScanCategoryRow(res[0]);
    });
}

Result<std::vector<entities::Category>> CategoryRepositoryImpl::GetByOrganization(const appcontext::Context& ctx,
                                                                                  const util::Uuid& organization_id) {
    return db_->run<std::vector<entities::Category>>(
        ctx, [&](db::Session& s) -> Result<std::vector<entities::Category>> {
            return scan_categories(s.exec(kSelectCategoriesByOrganization, db::Params().add(organization_id)));
        });
}

Result<entities::Category> CategoryRepositoryImpl::GetWithProducts(const appcontext::Context& ctx,
                                                                   const util::Uuid& id) {
    return db_->run<entities::Category>(ctx, [&](db::Session& s) -> Result<entities::Category> {
        auto res = s.exec_prepared("category_get_by_id", kSelectCategoryById, db::Params().add(id));
        if (res.empty()) return fail(Error::not_found());
        auto category = ScanCategoryRow(res[0]);
        if (!category) return category;
        for (const auto& r : s.exec(kSelectCategoryProductIds, db::Params().add(id))) {
            category->product_ids.push_back(db::get_uuid(r, "id"));
        }
        return category;
    });
}

Result<PagedRows<entities::Category>> CategoryRepositoryImpl::List(const appcontext::Context& ctx,
                                                                   const Filters& filters, std::int64_t limit,
                                                                   std::int64_t offset) {
    db::Params params;
    auto where = build_where(filters, params);
    if (!where) return fail(where.error());
    const std::string count_sql = kCountCategories + *where;
    db::Params page_params = params;
    const std::string page_sql = std::string("SELECT ") + kCategoryColumns + " FROM categories" + *where + kListOrder +
                                 AddLimitOffset(page_params, limit, offset);
    return db_->run<PagedRows<entities::Category>>(ctx, [&](db::Session& s) -> Result<PagedRows<entities::Category>> {
        PagedRows<entities::Category> out;
        out.total = db::first_int(s.exec(count_sql, params));
        auto rows = scan_categories(s.exec(page_sql, page_params));
        if (!rows) return fail(rows.error());
        out.rows = std::move(*rows);
        return out;
    });
}

Status CategoryRepositoryImpl::Update(const appcontext::Context& ctx, entities::Category& category) {
    auto stored = db_->run<entities::Category>(ctx, [&](db::Session& s) -> Result<entities::Category> {
        auto res = s.exec(kUpdateCategory, write_params(category));
        if (res.empty()) return fail(Error::not_found());
        return ScanCategoryRow(res[0]);
    });
    if (!stored) return fail(stored.error());
    category = std::move(*stored);
    return ok();
}

}  // namespace pos::repository
