/*
 * Turns table requests into calls on the table store and maps the entities that come back to
 * responses. The organization is taken from the context and never from the request, and it narrows
 * the store's reads, so an id alone does not reach a table. Operations that change an existing
 * table read it first, which makes a missing table fail before any write. Occupying and releasing
 * end with a second read, because the store reports only success or failure for those writes. The
 * first failing step ends the operation with its error.
 */
#include "internal/processor/table_processor.hpp"

#include "internal/mappers/table_mapper.hpp"
#include "internal/util/shapes.hpp"

namespace pos::processor {

namespace {

// Maps a whole list or passes its error on. An empty list is a success with an empty vector, so a
// caller can tell "no tables" from a failed read.
Result<std::vector<models::TableResponse>> views(Result<std::vector<entities::Table>> rows) {
    if (!rows) return fail(rows.error());
    std::vector<models::TableResponse> out;
    out.reserve(rows->size());
    for (const auto& t : *rows) out.push_back(mappers::TableEntityToResponse(t));
    return out;
}

// The single-row counterpart of views: a store call can be passed straight in, and the entity is
// touched only after the error test.
Result<models::TableResponse> view(Result<entities::Table> row) {
    if (!row) return fail(row.error());
    return mappers::TableEntityToResponse(*row);
}

}  // namespace

Result<models::TableResponse> TableProcessorImpl::Create(const appcontext::Context& ctx,
                                                         const models::CreateTableRequest& req) {
    entities::Table t;
    t.organization_id = appcontext::CallerOrganizationID(ctx);
    t.outlet_id = req.outlet_id;
    t.table_name = req.table_name;
    t.position_x = req.position_x;
    t.position_y = req.position_y;
    t.capacity = req.capacity;
    // Without metadata in the request the entity keeps its default-constructed value.
    if (req.metadata) t.metadata = *req.metadata;
    // The starting state is fixed here and not taken from the request, so a new table cannot begin
    // its life occupied, inactive or with an amount already paid.
    t.status = std::string(constants::TableStatusAvailable);
    t.is_active = true;
    t.payment_amount = 0;
    // No id is set here. The reply is mapped from this same object without another read, so it
    // shows what t holds after the call.
    if (auto st = tableRepo_->Create(ctx, t); !st) return fail(st.error());
    return mappers::TableEntityToResponse(t);
}

Result<models::TableResponse> TableProcessorImpl::GetByID(const appcontext::Context& ctx, const util::Uuid& id) {
    return view(tableRepo_->GetByID(ctx, id, appcontext::CallerOrganizationID(ctx)));
}

// Partial update by read, overlay and write: an absent field keeps its stored value, a present one
// replaces it even when it is zero or false. A request holding only capacity 6 turns a table of
// capacity 4 into one of 6 and leaves name, position and status as they were read.
Result<models::TableResponse> TableProcessorImpl::Update(const appcontext::Context& ctx, const util::Uuid& id,
                                                         const models::UpdateTableRequest& req) {
    auto t = tableRepo_->GetByID(ctx, id, appcontext::CallerOrganizationID(ctx));
    if (!t) return fail(t.error());
    if (req.table_name) t->table_name = *req.table_name;
    if (req.status) t->status = *req.status;
    if (req.position_x) t->position_x = *req.position_x;
    if (req.position_y) t->position_y = *req.position_y;
    if (req.capacity) t->capacity = *req.capacity;
    if (req.is_active) t->is_active = *req.is_active;
    if (req.metadata) t->metadata = *req.metadata;
    if (auto st = tableRepo_->Update(ctx, *t); !st) return fail(st.error());
    return mappers::TableEntityToResponse(*t);
}

Status TableProcessorImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    auto t = tableRepo_->GetByID(ctx, id, organization_id);
    if (!t) return fail(t.error());
    if (t->IsOccupied()) return fail(Error::conflict("cannot delete occupied table"));
    // The answer has two layers: an error means the call itself failed, while a false value means
    // it ran but deleted nothing.
    auto deleted = tableRepo_->Delete(ctx, id, organization_id);
    if (!deleted) return fail(deleted.error());
    // Occupied between the read and the delete: refused as well. (A table that
    // went away meanwhile is gone, as asked.)
    if (!*deleted) {
        // This read only explains the false above. A table that is found and occupied turns the
        // reply into a conflict; other outcomes fall through to ok.
        auto again = tableRepo_->GetByID(ctx, id, organization_id);
        if (again && again->IsOccupied()) return fail(Error::conflict("cannot delete occupied table"));
    }
    return ok();
}

Result<models::ListTablesResponse> TableProcessorImpl::List(const appcontext::Context& ctx,
                                                            const models::ListTablesRequest& req) {
    // The values are given by position, so their order must follow the field order of
    // TableListFilter.
    repository::TableListFilter filter{appcontext::CallerOrganizationID(ctx), req.outlet_id, req.status, req.is_active,
                                       req.search};
    auto page = tableRepo_->List(ctx, filter, models::PageRequest{req.page, req.limit});
    if (!page) return fail(page.error());
    models::ListTablesResponse out;
    out.tables.reserve(page->rows.size());
    for (const auto& t : page->rows) out.tables.push_back(mappers::TableEntityToResponse(t));
    // The store's total is not the size of this page: out.tables may hold fewer entries than
    // total_count says. Page and limit are echoed as they were asked for.
    out.total_count = page->total;
    out.page = req.page;
    out.limit = req.limit;
    out.total_pages = util::total_pages(page->total, req.limit);
    return out;
}

// The order of the checks decides which error is reported: a missing table, then a table that is
// not free, then an unknown order. Nothing is written until these have passed.
Result<models::TableResponse> TableProcessorImpl::OccupyTable(const appcontext::Context& ctx, const util::Uuid& id,
                                                              const models::OccupyTableRequest& req) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    auto t = tableRepo_->GetByID(ctx, id, organization_id);
    if (!t) return fail(t.error());
    if (!t->CanBeOccupied()) return fail(Error::conflict(repository::kTableNotAvailable));
    // Only an order of the table's own organization can sit at it.
    if (auto order = orderRepo_->GetByID(ctx, req.order_id, organization_id); !order) {
        return fail(Error::not_found("order not found"));
    }
    std::optional<util::Timestamp> start;
    // A zero start_time counts as not given and reaches the store as an empty optional, so the
    // zero timestamp itself is not handed on as a start.
    if (!req.start_time.is_zero()) start = req.start_time;
    // The store takes the table only if it is still free: of two occupations
    // at the same moment, the later one fails here with the same text.
    if (auto st = tableRepo_->OccupyTable(ctx, id, organization_id, req.order_id, start); !st) return fail(st.error());
    // The entity read at the top predates the write, so the row is fetched again to show the new
    // state.
    return view(tableRepo_->GetByID(ctx, id, organization_id));
}

// The reverse of OccupyTable, with the same read, test, write and read again. The payment amount
// goes to the store as it came.
Result<models::TableResponse> TableProcessorImpl::ReleaseTable(const appcontext::Context& ctx, const util::Uuid& id,
                                                               const models::ReleaseTableRequest& req) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    auto t = tableRepo_->GetByID(ctx, id, organization_id);
    if (!t) return fail(t.error());
    if (!t->IsOccupied()) return fail(Error::conflict("table is not occupied"));
    if (auto st = tableRepo_->ReleaseTable(ctx, id, organization_id, req.payment_amount); !st) {
        return fail(st.error());
    }
    return view(tableRepo_->GetByID(ctx, id, organization_id));
}

Result<std::vector<models::TableResponse>> TableProcessorImpl::GetAvailableTables(const appcontext::Context& ctx,
                                                                                  const util::Uuid& outlet_id) {
    // The choice of rows is left to the store; no status test is made here.
    return views(tableRepo_->GetAvailableTables(ctx, outlet_id, appcontext::CallerOrganizationID(ctx)));
}

Result<std::vector<models::TableResponse>> TableProcessorImpl::GetOccupiedTables(const appcontext::Context& ctx,
                                                                                 const util::Uuid& outlet_id) {
    return views(tableRepo_->GetOccupiedTables(ctx, outlet_id, appcontext::CallerOrganizationID(ctx)));
}

}  // namespace pos::processor
