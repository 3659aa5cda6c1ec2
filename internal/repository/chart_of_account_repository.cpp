/*
 * Stores and reads the chart of accounts, a tree of entries linked by parent_id. Most reads fetch
 * an entry together with its type and parent in one joined row, then load the direct children of
 * all the entries found with a single second query in the same session. Lookup by code and the
 * insert work on the plain columns alone. Relations go one level deep: a loaded parent or child
 * carries its own columns but not its own relations. The organization id is a condition of the
 * reads, the update and the delete, and also of the parent join and the children query.
 */
#include "internal/repository/chart_of_account_repository.hpp"

#include <map>
#include <string>

#include "internal/db/statement.hpp"
#include "internal/repository/chart_of_account_type_repository.hpp"
#include "internal/repository/columns.hpp"
#include "internal/repository/scan.hpp"

namespace pos::repository {

namespace {

// A std::string copy of the column list, so that the statements below can join it to literals with
// +, which two character pointers do not allow. It must be defined before them, as they read it
// during initialization.
const std::string kColumns = kChartOfAccountColumns;

// An entry (c) with its type (t_ columns) and its parent of the same organization (p_ columns).
const std::string kWithRelationsColumns = QualifiedColumns("c", kChartOfAccountColumns) + ", " +
                                          QualifiedColumns("t", kChartOfAccountTypeColumns, "t_") + ", " +
                                          QualifiedColumns("p", kChartOfAccountColumns, "p_");
// LEFT JOIN keeps an entry that has no type row or no parent. The parent's organization is tested
// in ON rather than WHERE: a parent from elsewhere then gives NULL p_ columns, whereas in WHERE it
// would remove the entry itself.
constexpr const char* kWithRelationsFrom =
    "chart_of_accounts c"
    " LEFT JOIN chart_of_account_types t ON t.id = c.chart_of_account_type_id"
    " LEFT JOIN chart_of_accounts p ON p.id = c.parent_id AND p.organization_id = c.organization_id";
// Rows of this select are meant for ScanChartOfAccountWithRelationsRow, which relies on the t_ and
// p_ column prefixes.
const std::string kSelectWithRelations = "SELECT " + kWithRelationsColumns + " FROM " + kWithRelationsFrom;
// Qualified with c because the joined parent row has the same column names. The id settles ties in
// created_at.
constexpr const char* kOrder = "c.created_at, c.id";
const std::string kListOrder = std::string(" ORDER BY ") + kOrder;
// The lists are not paged.
constexpr PageRequest kAllRows{1, INT64_MAX};

// $1 to $10 follow the order in which Create binds them; both timestamps come from the database,
// not from the record.
const db::Statement kInsertChart{
    "chart_of_account_insert",
    "INSERT INTO chart_of_accounts (id, organization_id, outlet_id, chart_of_account_type_id, parent_id, name, code, "
    "description, is_active, is_system, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, now(), now()) RETURNING " + kColumns};
const db::Statement kDeleteChart{"chart_of_account_delete",
                                 "DELETE FROM chart_of_accounts WHERE id = $1 AND organization_id = $2"};
// IS NOT DISTINCT FROM treats two NULLs as equal, so one statement serves both scopes: an outlet
// id matches that outlet's entries, and NULL matches the entries without an outlet. A plain =
// would match nothing for NULL.
const db::Statement kSelectChartByCode{
    "chart_of_account_get_by_code",
    "SELECT " + kColumns +
        " FROM chart_of_accounts WHERE organization_id = $1 AND code = $2 AND outlet_id IS NOT DISTINCT FROM $3::uuid "
        "ORDER BY id LIMIT 1"};
const db::Statement kSelectChartById{
    "chart_of_account_get_by_id",
    kSelectWithRelations + " WHERE c.id = $1 AND c.organization_id = $2 ORDER BY c.id LIMIT 1"};
// Without an outlet this returns only the entries that have none, not those of every outlet.
const db::Statement kSelectChartsByOrganization{
    "chart_of_account_get_by_organization",
    kSelectWithRelations + " WHERE c.organization_id = $1 AND c.outlet_id IS NOT DISTINCT FROM $2::uuid" + kListOrder};
const db::Statement kSelectChartsByType{
    "chart_of_account_get_by_type",
    kSelectWithRelations +
        " WHERE c.organization_id = $1 AND c.chart_of_account_type_id = $2 AND c.outlet_id IS NOT DISTINCT FROM $3::uuid" +
        kListOrder};
// Takes the parent ids as one array, so the number of queries does not grow with the number of
// entries. The outlet is not a condition, so children are found whatever their outlet. The order
// here becomes the order within each children list.
const db::Statement kSelectChildren{
    "chart_of_account_children",
    "SELECT " + kColumns +
        " FROM chart_of_accounts WHERE parent_id = ANY($1::uuid[]) AND organization_id = $2 ORDER BY created_at, id"};
// outlet_id and is_system are not in the SET list, so changes to them in the record are not
// stored. Only updated_at is returned, as it is the one value the caller does not already have.
const db::Statement kUpdateChart{
    "chart_of_account_update",
    "UPDATE chart_of_accounts SET chart_of_account_type_id = $3, parent_id = $4, name = $5, code = $6, "
    "description = $7, is_active = $8, updated_at = now() WHERE id = $1 AND organization_id = $2 RETURNING updated_at"};

// A row of kSelectWithRelations: the entry with its loaded type and parent.
entities::ChartOfAccount ScanChartOfAccountWithRelationsRow(const db::Row& row, std::string_view) {
    // The unnamed prefix parameter is there to fit the row scanner signature; the prefixes of this
    // select are fixed.
    auto c = ScanChartOfAccountRow(row);
    RowReader r(row);
    // A LEFT JOIN without a match gives NULL in all columns of that side, so a NULL id shows there
    // is nothing to read, and the relation stays unset.
    if (!r.is_null("t_id")) c.chart_of_account_type = ScanChartOfAccountTypeRow(row, "t_");
    if (!r.is_null("p_id")) c.parent = std::make_shared<const entities::ChartOfAccount>(ScanChartOfAccountRow(row, "p_"));
    return c;
}

// Loads the direct children of the organization's entries in one read.
Status load_children(db::Session& s, std::vector<entities::ChartOfAccount>& charts, const util::Uuid& organization_id) {
    // Saves a query when there are no entries. It returns ok, so a caller that needs a row has to
    // test for emptiness itself, as GetByID does.
    if (charts.empty()) return ok();
    // Builds a PostgreSQL array literal, for example {id1,id2} for two entries. The ids need no
    // quoting, since a UUID's text holds only hex digits and hyphens. The map remembers each id's
    // position in charts, so a child can be placed without searching the vector.
    std::string ids = "{";
    std::map<util::Uuid, std::size_t> index;
    for (std::size_t i = 0; i < charts.size(); ++i) {
        if (i > 0) ids += ",";
        ids += util::to_string(charts[i].id);
        index.emplace(charts[i].id, i);
    }
    ids += "}";
    auto children = ScanRows(s.exec(kSelectChildren, db::Params().add(ids).add(organization_id)), ScanChartOfAccountRow);
    if (!children) return fail(children.error());
    for (auto& child : *children) {
        // The query selects children by parent_id, so a match is expected; the nil fallback only
        // gives the lookup a key if parent_id is empty, and a child without a match is skipped.
        if (auto it = index.find(child.parent_id.value_or(util::nil_uuid())); it != index.end()) {
            // Children are separate copies. If A is the parent of B and B of C, and all three are
            // in charts, A.children holds B and the listed B holds C, but the B inside A.children
            // has no children of its own.
            charts[it->second].children.push_back(std::move(child));
        }
    }
    return ok();
}

// The entries of a select with kSelectWithRelations, each with its type, parent and children.
Result<std::vector<entities::ChartOfAccount>> read_with_relations(db::Session& s, const db::Rows& rows,
                                                                  const util::Uuid& organization_id) {
    // The type and parent are already in the rows; only the children need the further query. A
    // failure in either step fails the whole read, so no caller gets entries with relations partly
    // loaded.
    auto charts = ScanRows(rows, ScanChartOfAccountWithRelationsRow);
    if (!charts) return fail(charts.error());
    if (auto st = load_children(s, *charts, organization_id); !st) return fail(st.error());
    return charts;
}

}  // namespace

// Reads the entry's own columns, with the prefix choosing the side of a join: "p_" reads p_id,
// p_name and so on for the parent. The type, parent object and children are left unset for the
// callers to fill.
entities::ChartOfAccount ScanChartOfAccountRow(const db::Row& row, std::string_view prefix) {
    RowReader r(row, prefix);
    entities::ChartOfAccount c;
    c.id = r.uuid("id");
    c.organization_id = r.uuid("organization_id");
    c.outlet_id = r.opt_uuid("outlet_id");
    c.chart_of_account_type_id = r.uuid("chart_of_account_type_id");
    c.parent_id = r.opt_uuid("parent_id");
    c.name = r.text("name");
    c.code = r.text("code");
    c.description = r.opt_text("description");
    // The null test comes first, so boolean() is called only on a value; a NULL flag reads as
    // false.
    c.is_active = !r.is_null("is_active") && r.boolean("is_active");
    c.is_system = !r.is_null("is_system") && r.boolean("is_system");
    c.created_at = r.time("created_at");
    c.updated_at = r.time("updated_at");
    return c;
}

Status ChartOfAccountRepositoryImpl::Create(const appcontext::Context& ctx, entities::ChartOfAccount& chart) {
    // Runs before the parameters are bound, because the id it sets is the first of them. Its
    // changes remain in the record even if the insert then fails.
    chart.BeforeCreate();
    auto stored = db_->run<entities::ChartOfAccount>(ctx, [&](db::Session& s) -> Result<entities::ChartOfAccount> {
        auto res = s.exec(kInsertChart, db::Params()
                                            .add(chart.id)
                                            .add(chart.organization_id)
                                            .add(chart.outlet_id)
                                            .add(chart.chart_of_account_type_id)
                                            .add(chart.parent_id)
                                            .add(chart.name)
                                            .add(chart.code)
                                            .add(chart.description)
                                            .add(chart.is_active)
                                            .add(chart.is_system));
        return ScanOne(res, ScanChartOfAccountRow);
    });
    if (!stored) return fail(stored.error());
    // Replaces the whole record with the plain columns, so a type, parent or children set on it
    // beforehand are gone after a successful insert.
    chart = std::move(*stored);
    return ok();
}

Status ChartOfAccountRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id,
                                            const util::Uuid& organization_id) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        // The number of deleted rows is not looked at, which makes deleting an absent entry
        // succeed.
        s.exec(kDeleteChart, db::Params().add(id).add(organization_id));
        return ok();
    });
}

Result<entities::ChartOfAccount> ChartOfAccountRepositoryImpl::GetByCode(const appcontext::Context& ctx,
                                                                         const util::Uuid& organization_id,
                                                                         const std::string& code,
                                                                         const std::optional<util::Uuid>& outlet_id) {
    return db_->run<entities::ChartOfAccount>(ctx, [&](db::Session& s) -> Result<entities::ChartOfAccount> {
        // An empty outlet_id is bound as NULL, which the statement takes as the scope without an
        // outlet. The plain scanner is used, so a caller that needs relations has to read the
        // entry through GetByID.
        return ScanOne(s.exec(kSelectChartByCode, db::Params().add(organization_id).add(code).add(outlet_id)),
                       ScanChartOfAccountRow);
    });
}

Result<entities::ChartOfAccount> ChartOfAccountRepositoryImpl::GetByID(const appcontext::Context& ctx,
                                                                       const util::Uuid& id,
                                                                       const util::Uuid& organization_id) {
    return db_->run<entities::ChartOfAccount>(ctx, [&](db::Session& s) -> Result<entities::ChartOfAccount> {
        auto rows = read_with_relations(s, s.exec(kSelectChartById, db::Params().add(id).add(organization_id)),
                                        organization_id);
        if (!rows) return fail(rows.error());
        // read_with_relations reports no rows as an empty list rather than an error, so not-found
        // is decided here, before front() is used.
        if (rows->empty()) return fail(Error::not_found());
        return std::move(rows->front());
    });
}

Result<std::vector<entities::ChartOfAccount>> ChartOfAccountRepositoryImpl::GetByOrganization(
    const appcontext::Context& ctx, const util::Uuid& organization_id, const std::optional<util::Uuid>& outlet_id) {
    return db_->run<std::vector<entities::ChartOfAccount>>(
        ctx, [&](db::Session& s) -> Result<std::vector<entities::ChartOfAccount>> {
            // An organization without entries in this scope gives an empty list, not a not-found
            // error.
            return read_with_relations(
                s, s.exec(kSelectChartsByOrganization, db::Params().add(organization_id).add(outlet_id)),
                organization_id);
        });
}

Result<std::vector<entities::ChartOfAccount>> ChartOfAccountRepositoryImpl::GetByType(
    const appcontext::Context& ctx, const util::Uuid& organization_id, const util::Uuid& type_id,
    const std::optional<util::Uuid>& outlet_id) {
    return db_->run<std::vector<entities::ChartOfAccount>>(
        ctx, [&](db::Session& s) -> Result<std::vector<entities::ChartOfAccount>> {
            // The type narrows only the entries themselves; their children are loaded whatever
            // type they have.
            return read_with_relations(
                s, s.exec(kSelectChartsByType, db::Params().add(organization_id).add(type_id).add(outlet_id)),
                organization_id);
        });
}

Result<PagedRows<entities::ChartOfAccount>> ChartOfAccountRepositoryImpl::List(const appcontext::Context& ctx,
                                                                               const ChartOfAccountFilter& filter) {
    PagedQuery q(kWithRelationsFrom, kWithRelationsColumns);
    q.where("c.organization_id = {p}", filter.organization_id);
    // An unset outlet_id adds no condition, so the list covers entries of every outlet and those
    // without one. This differs from GetByOrganization, where no outlet means outlet_id IS NULL.
    if (filter.outlet_id) q.where("c.outlet_id = {p}", *filter.outlet_id);
    if (filter.chart_of_account_type_id) q.where("c.chart_of_account_type_id = {p}", *filter.chart_of_account_type_id);
    // Unset means any parent; it does not limit the list to top-level entries.
    if (filter.parent_id) q.where("c.parent_id = {p}", *filter.parent_id);
    q.order_by(kOrder);
    return db_->run<PagedRows<entities::ChartOfAccount>>(
        ctx, [&](db::Session& s) -> Result<PagedRows<entities::ChartOfAccount>> {
            // kAllRows asks for page 1 with the largest possible size, so the shared paging code
            // returns the full list along with its count.
            auto out = q.run(s, kAllRows, ScanChartOfAccountWithRelationsRow);
            if (!out) return fail(out.error());
            // Fills the children inside out->rows in place. They are not added as rows of their
            // own, so the count still refers to the matching entries.
            if (auto st = load_children(s, out->rows, filter.organization_id); !st) return fail(st.error());
            return out;
        });
}

Status ChartOfAccountRepositoryImpl::Update(const appcontext::Context& ctx, entities::ChartOfAccount& chart) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        auto res = s.exec(kUpdateChart, db::Params()
                                            .add(chart.id)
                                            .add(chart.organization_id)
                                            .add(chart.chart_of_account_type_id)
                                            .add(chart.parent_id)
                                            .add(chart.name)
                                            .add(chart.code)
                                            .add(chart.description)
                                            .add(chart.is_active));
        // RETURNING yields a row only for an updated entry, so an empty result means that no entry
        // has this id in this organization. The check must precede res[0].
        if (res.empty()) return fail(Error::not_found());
        // The only field of the record that changes, and only on success; the loaded type, parent
        // and children may therefore be out of step with newly written ids until the entry is read
        // again.
        chart.updated_at = RowReader(res[0]).time("updated_at");
        return ok();
    });
}

}  // namespace pos::repository
