/*
 * Every table operation makes a single call to the table processor: bodies and queries become
 * model records on the way in, and answers become contract shapes on the way out. The two
 * to_contract overloads in the unnamed namespace hold the shared ending for one table and for a
 * plain list. ListTables writes the same steps out itself, because its answer is a page and
 * neither overload takes one. DeleteTable hands its Status straight back.
 */
#include "internal/service/table_service.hpp"

#include "internal/transformer/table_transformer.hpp"

namespace pos::service {

namespace {

using transformer::TableTransformer;

// The test comes before the dereference because a failed Result holds an error and no table to
// convert. Methods below can therefore pass the processor's answer in directly, without checking
// it first.
Result<contract::TableResponse> to_contract(const Result<models::TableResponse>& t) {
    if (!t) return fail(t.error());
    return TableTransformer::ToContract(*t);
}

// Picked by overload resolution when the processor answers a vector. An empty vector is a success
// and goes through the conversion; only a failed Result takes the error path.
Result<std::vector<contract::TableResponse>> to_contract(const Result<std::vector<models::TableResponse>>& tables) {
    if (!tables) return fail(tables.error());
    return TableTransformer::ToContract(*tables);
}

}  // namespace

Result<contract::TableResponse> TableServiceImpl::CreateTable(const appcontext::Context& ctx,
                                                              const contract::CreateTableRequest& req) {
    return to_contract(tableProcessor_->Create(ctx, transformer::CreateTableRequestToModel(req)));
}

Status TableServiceImpl::DeleteTable(const appcontext::Context& ctx, const util::Uuid& id) {
    return tableProcessor_->Delete(ctx, id);
}

Result<std::vector<contract::TableResponse>> TableServiceImpl::GetAvailableTables(const appcontext::Context& ctx,
                                                                                 const util::Uuid& outlet_id) {
    return to_contract(tableProcessor_->GetAvailableTables(ctx, outlet_id));
}

Result<std::vector<contract::TableResponse>> TableServiceImpl::GetOccupiedTables(const appcontext::Context& ctx,
                                                                                const util::Uuid& outlet_id) {
    return to_contract(tableProcessor_->GetOccupiedTables(ctx, outlet_id));
}

Result<contract::TableResponse> TableServiceImpl::GetTableByID(const appcontext::Context& ctx, const util::Uuid& id) {
    return to_contract(tableProcessor_->GetByID(ctx, id));
}

Result<contract::PagedList<contract::TableResponse>> TableServiceImpl::ListTables(
    const appcontext::Context& ctx, const contract::ListTablesQuery& query) {
    // Page numbers and limits are not checked at this level; the query goes on as the transformer
    // built it.
    auto page = tableProcessor_->List(ctx, transformer::ListTablesQueryToModel(query));
    if (!page) return fail(page.error());
    return TableTransformer::ToContract(*page);
}

Result<contract::TableResponse> TableServiceImpl::OccupyTable(const appcontext::Context& ctx, const util::Uuid& id,
                                                              const contract::OccupyTableRequest& req) {
    // The converted request is a temporary that lives until this statement ends, so the processor
    // can read it during the call but must not keep a reference to it.
    return to_contract(
        tableProcessor_->OccupyTable(ctx, id, transformer::OccupyTableRequestToModel(req)));
}

Result<contract::TableResponse> TableServiceImpl::ReleaseTable(const appcontext::Context& ctx, const util::Uuid& id,
                                                               const contract::ReleaseTableRequest& req) {
    return to_contract(tableProcessor_->ReleaseTable(ctx, id,
                                                     transformer::ReleaseTableRequestToModel(req)));
}

Result<contract::TableResponse> TableServiceImpl::UpdateTable(const appcontext::Context& ctx, const util::Uuid& id,
                                                              const contract::UpdateTableRequest& req) {
    return to_contract(
        tableProcessor_->Update(ctx, id, transformer::UpdateTableRequestToModel(req)));
}

}  // namespace pos::service
