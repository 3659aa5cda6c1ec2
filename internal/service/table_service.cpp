#include "internal/service/table_service.hpp"

#include "internal/transformer/table_transformer.hpp"

namespace pos::service {

namespace {

util::Response failed(const Error& err) {
    return util::BuildErrorResponse({util::NewResponseError("900", "table", err.text())});
}

util::Response table_reply(const Result<models::TableResponse>& t) {
    if (!t) return failed(t.error());
    return util::BuildSuccessResponse(transformer::TableTransformer::ToContract(*t).to_json());
}

util::Response tables_reply(const Result<std::vector<models::TableResponse>>& tables) {
    if (!tables) return failed(tables.error());
    return util::BuildSuccessResponse(contract::TablesToJson(transformer::TableTransformer::ToContract(*tables)));
}

util::Uuid caller_organization(const appcontext::Context& ctx) {
    return appcontext::FromGinContext(ctx).OrganizationID;
}

}  // namespace

util::Response TableServiceImpl::CreateTable(const appcontext::Context& ctx, const appcontext::ContextInfo& info,
                                             const contract::CreateTableRequest& req) {
    return table_reply(
        tableProcessor_->Create(ctx, transformer::CreateTableRequestToModel(req), info.OrganizationID));
}

util::Response TableServiceImpl::DeleteTable(const appcontext::Context& ctx, const util::Uuid& id) {
    if (auto st = tableProcessor_->Delete(ctx, id, caller_organization(ctx)); !st) return failed(st.error());
    util::Json data = util::Json::object();
    data["message"] = "Table deleted successfully";
    return util::BuildSuccessResponse(std::move(data));
}

util::Response TableServiceImpl::GetAvailableTables(const appcontext::Context& ctx, const util::Uuid& outlet_id) {
    return tables_reply(tableProcessor_->GetAvailableTables(ctx, outlet_id, caller_organization(ctx)));
}

util::Response TableServiceImpl::GetOccupiedTables(const appcontext::Context& ctx, const util::Uuid& outlet_id) {
    return tables_reply(tableProcessor_->GetOccupiedTables(ctx, outlet_id, caller_organization(ctx)));
}

util::Response TableServiceImpl::GetTableByID(const appcontext::Context& ctx, const util::Uuid& id) {
    auto t = tableProcessor_->GetByID(ctx, id, caller_organization(ctx));
    if (!t) return util::BuildErrorResponse({util::NewResponseError("404", "table", "Table not found")});
    return table_reply(t);
}

util::Response TableServiceImpl::ListTables(const appcontext::Context& ctx, const contract::ListTablesQuery& query) {
    auto page = tableProcessor_->List(ctx, transformer::ListTablesQueryToModel(query));
    if (!page) return failed(page.error());
    return util::BuildSuccessResponse(transformer::TableTransformer::ToContract(*page).to_json());
}

util::Response TableServiceImpl::OccupyTable(const appcontext::Context& ctx, const util::Uuid& id,
                                             const contract::OccupyTableRequest& req) {
    return table_reply(
        tableProcessor_->OccupyTable(ctx, id, caller_organization(ctx), transformer::OccupyTableRequestToModel(req)));
}

util::Response TableServiceImpl::ReleaseTable(const appcontext::Context& ctx, const util::Uuid& id,
                                              const contract::ReleaseTableRequest& req) {
    return table_reply(tableProcessor_->ReleaseTable(ctx, id, caller_organization(ctx),
                                                     transformer::ReleaseTableRequestToModel(req)));
}

util::Response TableServiceImpl::UpdateTable(const appcontext::Context& ctx, const util::Uuid& id,
                                             const contract::UpdateTableRequest& req) {
    return table_reply(
        tableProcessor_->Update(ctx, id, caller_organization(ctx), transformer::UpdateTableRequestToModel(req)));
}

}  // namespace pos::service
