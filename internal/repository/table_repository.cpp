#include "internal/repository/table_repository.hpp"

#include <string>

#include "internal/repository/columns.hpp"
#include "internal/util/shapes.hpp"

namespace pos::repository {

namespace {

constexpr const char* kTableColumns =
    "id, organization_id, outlet_id, table_name, start_time, status, order_id, payment_amount, position_x, "
    "position_y, capacity, is_active, metadata, created_at, updated_at";
// The occupying order's own columns, read under the prefix "o_".
constexpr const char* kTableOrderColumns =
    "id, organization_id, outlet_id, user_id, customer_id, order_number, table_number, order_type, status, "
    "subtotal, tax_amount, discount_amount, total_amount, metadata, created_at, updated_at";

// A table with its order: only an order of the table's own organization is joined.
const std::string kSelectWithOrder = "SELECT " + QualifiedColumns("t", kTableColumns) + ", " +
                                     QualifiedColumns("o", kTableOrderColumns, "o_") +
                                     " FROM tables t LEFT JOIN orders o ON o.id = t.order_id AND "
                                     "o.organization_id = t.organization_id";
const std::string kSelectWithoutOrder = "SELECT " + QualifiedColumns("t", kTableColumns) + " FROM tables t";

const db::Statement kInsertTable{
    "table_insert",
    std::string("INSERT INTO tables (id, organization_id, outlet_id, table_name, start_time, status, order_id, "
                "payment_amount, position_x, position_y, capacity, is_active, metadata, created_at, updated_at) "
                "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13::jsonb, now(), now()) RETURNING ") +
        kTableColumns};
const db::Statement kSelectTableById{"table_get_by_id",
                                     kSelectWithOrder + " WHERE t.id = $1 AND t.organization_id = $2 "
                                                        "ORDER BY t.id LIMIT 1"};
const db::Statement kSelectTableByOrderId{"table_get_by_order_id",
                                          kSelectWithOrder + " WHERE t.order_id = $1 AND t.organization_id = $2 "
                                                             "ORDER BY t.id LIMIT 1"};
const db::Statement kSelectTablesByOrganization{
    "table_get_by_organization", kSelectWithOrder + " WHERE t.organization_id = $1 ORDER BY t.table_name, t.id"};
const db::Statement kSelectTablesByOutlet{
    "table_get_by_outlet",
    kSelectWithOrder + " WHERE t.outlet_id = $1 AND t.organization_id = $2 ORDER BY t.table_name, t.id"};
const db::Statement kSelectAvailableTables{
    "table_get_available",
    kSelectWithoutOrder + " WHERE t.outlet_id = $1 AND t.organization_id = $2 AND t.status = 'available' AND "
                          "t.is_active = true ORDER BY t.table_name, t.id"};
const db::Statement kSelectOccupiedTables{
    "table_get_occupied",
    kSelectWithOrder + " WHERE t.outlet_id = $1 AND t.organization_id = $2 AND t.status = 'occupied' AND "
                       "t.is_active = true ORDER BY t.table_name, t.id"};
// The status test and the write are one statement: a concurrent occupation
// waits for the row and then finds it no longer free.
const db::Statement kOccupyTable{"table_occupy",
                                 "UPDATE tables SET status = 'occupied', order_id = $3, start_time = $4, "
                                 "updated_at = now() WHERE id = $1 AND organization_id = $2 AND "
                                 "status IN ('available', 'cleaning')"};
const db::Statement kReleaseTable{"table_release",
                                  "UPDATE tables SET order_id = NULL, start_time = NULL, status = 'available', "
                                  "payment_amount = $3, updated_at = now() WHERE id = $1 AND organization_id = $2"};
const db::Statement kUpdateTable{
    "table_update",
    std::string("UPDATE tables SET table_name = $3, status = $4, position_x = $5, position_y = $6, capacity = $7, "
                "is_active = $8, metadata = $9::jsonb, updated_at = now() WHERE id = $1 AND organization_id = $2 "
                "RETURNING ") +
        kTableColumns};
// An occupied table is never deleted, even when it became occupied after the caller looked.
const db::Statement kDeleteTable{"table_delete",
                                 "DELETE FROM tables WHERE id = $1 AND organization_id = $2 AND "
                                 "status IS DISTINCT FROM 'occupied'"};

// List: the conditions, each added when its filter is given, in this order.
constexpr const char* kCountTables = "SELECT count(*) FROM tables t";
constexpr const char* kListOrder = " ORDER BY t.table_name, t.id";

Result<entities::Table> scan_table(const db::Row& r, const std::string& prefix, bool with_order) {
    auto col = [&](const char* name) { return prefix + name; };
    entities::Table t;
    t.id = db::get_uuid(r, col("id").c_str());
    t.organization_id = db::get_uuid(r, col("organization_id").c_str());
    t.outlet_id = db::get_uuid(r, col("outlet_id").c_str());
    t.table_name = db::get_text(r, col("table_name").c_str());
    t.start_time = db::get_opt_time(r, col("start_time").c_str());
    t.status = db::get_text(r, col("status").c_str());
    t.order_id = db::get_opt_uuid(r, col("order_id").c_str());
    t.payment_amount = db::get_double(r, col("payment_amount").c_str());
    t.position_x = db::get_double(r, col("position_x").c_str());
    t.position_y = db::get_double(r, col("position_y").c_str());
    t.capacity = db::get_int(r, col("capacity").c_str());
    t.is_active = db::get_bool(r, col("is_active").c_str());
    auto metadata = db::get_metadata(r, col("metadata").c_str());
    if (!metadata) return fail(metadata.error());
    t.metadata = std::move(*metadata);
    t.created_at = db::get_time(r, col("created_at").c_str());
    t.updated_at = db::get_time(r, col("updated_at").c_str());
    if (with_order && !db::is_null(r, "o_id")) {
        entities::Order o;
        o.id = db::get_uuid(r, "o_id");
        o.organization_id = db::get_uuid(r, "o_organization_id");
        o.outlet_id = db::get_uuid(r, "o_outlet_id");
        o.user_id = db::get_uuid(r, "o_user_id");
        o.customer_id = db::get_opt_uuid(r, "o_customer_id");
        o.order_number = db::get_text(r, "o_order_number");
        o.table_number = db::get_opt_text(r, "o_table_number");
        o.order_type = db::get_text(r, "o_order_type");
        o.status = db::get_text(r, "o_status");
        o.subtotal = db::get_double(r, "o_subtotal");
        o.tax_amount = db::get_double(r, "o_tax_amount");
        o.discount_amount = db::get_double(r, "o_discount_amount");
        o.total_amount = db::get_double(r, "o_total_amount");
        auto order_metadata = db::get_metadata(r, "o_metadata");
        if (!order_metadata) return fail(order_metadata.error());
        o.metadata = std::move(*order_metadata);
        o.created_at = db::get_time(r, "o_created_at");
        o.updated_at = db::get_time(r, "o_updated_at");
        t.order = std::move(o);
    }
    return t;
}

// A joined row ("t_"-less columns come out under their own names from "t.col").
Result<entities::Table> scan_joined(const db::Row& r) { return scan_table(r, "", true); }
Result<entities::Table> scan_plain(const db::Row& r) { return scan_table(r, "", false); }

Result<std::vector<entities::Table>> scan_all(const db::Rows& rows, bool with_order) {
    std::vector<entities::Table> out;
    out.reserve(rows.size());
    for (const auto& r : rows) {
        auto t = scan_table(r, "", with_order);
        if (!t) return fail(t.error());
        out.push_back(std::move(*t));
    }
    return out;
}

db::Params& add_metadata(db::Params& p, const util::JsonMap& metadata) {
    return p.add_json(metadata.is_null() ? util::JsonMap::object() : metadata);
}

}  // namespace

Status TableRepository::Create(const appcontext::Context& ctx, entities::Table& table) {
    table.BeforeCreate();
    auto stored = db_->run<entities::Table>(ctx, [&](db::Session& s) -> Result<entities::Table> {
        db::Params p;
        p.add(table.id)
            .add(table.organization_id)
            .add(table.outlet_id)
            .add(table.table_name)
            .add(table.start_time)
            .add(table.status)
            .add(table.order_id)
            .add(table.payment_amount)
            .add(table.position_x)
            .add(table.position_y)
            .add(table.capacity)
            .add(table.is_active);
        add_metadata(p, table.metadata);
        auto res = s.exec(kInsertTable, p);
        return scan_plain(res[0]);
    });
    if (!stored) return fail(stored.error());
    table = std::move(*stored);
    return ok();
}

Result<bool> TableRepository::Delete(const appcontext::Context& ctx, const util::Uuid& id,
                                     const util::Uuid& organization_id) {
    return db_->run<bool>(ctx, [&](db::Session& s) -> Result<bool> {
        return s.exec(kDeleteTable, db::Params().add(id).add(organization_id)).affected_rows() > 0;
    });
}

Result<std::vector<entities::Table>> TableRepository::GetAvailableTables(const appcontext::Context& ctx,
                                                                         const util::Uuid& outlet_id,
                                                                         const util::Uuid& organization_id) {
    return db_->run<std::vector<entities::Table>>(ctx, [&](db::Session& s) {
        return scan_all(s.exec(kSelectAvailableTables, db::Params().add(outlet_id).add(organization_id)), false);
    });
}

Result<entities::Table> TableRepository::GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                 const util::Uuid& organization_id) {
    return db_->run<entities::Table>(ctx, [&](db::Session& s) -> Result<entities::Table> {
        auto res = s.exec(kSelectTableById, db::Params().add(id).add(organization_id));
        if (res.empty()) return fail(Error::not_found());
        return scan_joined(res[0]);
    });
}

Result<entities::Table> TableRepository::GetByOrderID(const appcontext::Context& ctx, const util::Uuid& order_id,
                                                      const util::Uuid& organization_id) {
    return db_->run<entities::Table>(ctx, [&](db::Session& s) -> Result<entities::Table> {
        auto res = s.exec(kSelectTableByOrderId, db::Params().add(order_id).add(organization_id));
        if (res.empty()) return fail(Error::not_found());
        return scan_joined(res[0]);
    });
}

Result<std::vector<entities::Table>> TableRepository::GetByOrganizationID(const appcontext::Context& ctx,
                                                                          const util::Uuid& organization_id) {
    return db_->run<std::vector<entities::Table>>(ctx, [&](db::Session& s) {
        return scan_all(s.exec(kSelectTablesByOrganization, db::Params().add(organization_id)), true);
    });
}

Result<std::vector<entities::Table>> TableRepository::GetByOutletID(const appcontext::Context& ctx,
                                                                    const util::Uuid& outlet_id,
                                                                    const util::Uuid& organization_id) {
    return db_->run<std::vector<entities::Table>>(ctx, [&](db::Session& s) {
        return scan_all(s.exec(kSelectTablesByOutlet, db::Params().add(outlet_id).add(organization_id)), true);
    });
}

Result<std::vector<entities::Table>> TableRepository::GetOccupiedTables(const appcontext::Context& ctx,
                                                                        const util::Uuid& outlet_id,
                                                                        const util::Uuid& organization_id) {
    return db_->run<std::vector<entities::Table>>(ctx, [&](db::Session& s) {
        return scan_all(s.exec(kSelectOccupiedTables, db::Params().add(outlet_id).add(organization_id)), true);
    });
}

Result<PagedRows<entities::Table>> TableRepository::List(const appcontext::Context& ctx,
                                                         const TableListFilter& filter, std::int64_t page,
                                                         std::int64_t limit) {
    db::Params params;
    std::string where;
    auto cond = [&](const char* fragment) {
        where += where.empty() ? " WHERE " : " AND ";
        where += fragment + params.next_placeholder();
    };
    if (filter.organization_id) {
        cond("t.organization_id = ");
        params.add(*filter.organization_id);
    }
    if (filter.outlet_id) {
        cond("t.outlet_id = ");
        params.add(*filter.outlet_id);
    }
    if (filter.status) {
        cond("t.status = ");
        params.add(*filter.status);
    }
    if (filter.is_active) {
        cond("t.is_active = ");
        params.add(*filter.is_active);
    }
    if (!filter.search.empty()) {
        cond("t.table_name ILIKE ");
        params.add("%" + filter.search + "%");
    }
    const std::string count_sql = kCountTables + where;
    db::Params page_params = params;
    const std::string page_sql =
        kSelectWithOrder + where + kListOrder + AddLimitOffset(page_params, limit, util::page_offset(page, limit));

    return db_->run<PagedRows<entities::Table>>(ctx, [&](db::Session& s) -> Result<PagedRows<entities::Table>> {
        PagedRows<entities::Table> out;
        out.total = db::first_int(s.exec(count_sql, params));
        auto rows = scan_all(s.exec(page_sql, page_params), true);
        if (!rows) return fail(rows.error());
        out.rows = std::move(*rows);
        return out;
    });
}

Status TableRepository::OccupyTable(const appcontext::Context& ctx, const util::Uuid& id,
                                    const util::Uuid& organization_id, const util::Uuid& order_id,
                                    const std::optional<util::Timestamp>& start_time) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        auto res =
            s.exec(kOccupyTable, db::Params().add(id).add(organization_id).add(order_id).add(start_time));
        if (res.affected_rows() == 0) return fail(Error::conflict(kTableNotAvailable));
        return ok();
    });
}

Status TableRepository::ReleaseTable(const appcontext::Context& ctx, const util::Uuid& id,
                                     const util::Uuid& organization_id, double payment_amount) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kReleaseTable, db::Params().add(id).add(organization_id).add(payment_amount));
        return ok();
    });
}

Status TableRepository::Update(const appcontext::Context& ctx, entities::Table& table) {
    auto stored = db_->run<entities::Table>(ctx, [&](db::Session& s) -> Result<entities::Table> {
        db::Params p;
        p.add(table.id)
            .add(table.organization_id)
            .add(table.table_name)
            .add(table.status)
            .add(table.position_x)
            .add(table.position_y)
            .add(table.capacity)
            .add(table.is_active);
        add_metadata(p, table.metadata);
        auto res = s.exec(kUpdateTable, p);
        if (res.empty()) return fail(Error::not_found());
        return scan_plain(res[0]);
    });
    if (!stored) return fail(stored.error());
    // The loaded order stays with the record.
    auto order = std::move(table.order);
    table = std::move(*stored);
    table.order = std::move(order);
    return ok();
}

}  // namespace pos::repository
