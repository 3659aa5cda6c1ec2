#include "internal/handler/table_handler.hpp"

#include <optional>
#include <string>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/binding.hpp"
#include "internal/handler/request_reply.hpp"
#include "internal/util/response.hpp"

namespace pos::handler {

namespace {

constexpr const char* kCreate = "TableHandler::Create";
constexpr const char* kGetByID = "TableHandler::GetByID";
constexpr const char* kUpdate = "TableHandler::Update";
constexpr const char* kDelete = "TableHandler::Delete";
constexpr const char* kList = "TableHandler::List";
constexpr const char* kOccupy = "TableHandler::OccupyTable";
constexpr const char* kRelease = "TableHandler::ReleaseTable";
constexpr const char* kAvailable = "TableHandler::GetAvailableTables";
constexpr const char* kOccupied = "TableHandler::GetOccupiedTables";

std::string step(const char* method, const char* what) { return std::string(method) + " -> " + what; }

// The path id under key, or a logged 400 with the cause and no value.
std::optional<util::Uuid> path_id(web::Context& c, const char* key, const char* method, const char* cause) {
    auto id = util::parse_uuid(c.param(key));
    if (!id) {
        LogHandlerError(c, Error::invalid(util::uuid_parse_error(c.param(key))), step(method, cause));
        ReplyRequestError(c, "310", cause, method);
    }
    return id;
}

std::optional<util::Uuid> table_id(web::Context& c, const char* method) {
    return path_id(c, "id", method, "Invalid table ID");
}

// Decodes the body into the shape, or logs and answers the decoder's failure ("303").
template <class Shape>
std::optional<Shape> bind(web::Context& c, const char* method) {
    auto body = contract::DecodeBody(c);
    auto req = body ? Shape::FromJson(*body) : Result<Shape>(fail(body.error()));
    if (!req) {
        LogHandlerError(c, req.error(), step(method, "request binding failed"));
        ReplyRequestError(c, "303", req.error().text(), method);
        return std::nullopt;
    }
    return std::move(*req);
}

// The check's failure, logged and answered ("304"); true when the request passed.
bool passes(web::Context& c, const std::optional<validator::CheckFailure>& bad, const char* method) {
    if (!bad) return true;
    LogHandlerError(c, Error::invalid(bad->message), step(method, "validation failed"));
    ReplyRequestError(c, bad->code, bad->message, method);
    return false;
}

void reply(web::Context& c, const util::Response& resp, const char* method) {
    LogEnvelopeError(c, resp, step(method, "service failed"));
    util::HandleResponse(c, resp, method);
}

}  // namespace

void TableHandler::Create(web::Context& c) {
    const auto info = appcontext::FromGinContext(c);
    auto req = bind<contract::CreateTableRequest>(c, kCreate);
    if (!req || !passes(c, tableValidator_->ValidateCreateTableRequest(*req), kCreate)) return;
    reply(c, tableService_->CreateTable(c.app_context(), info, *req), kCreate);
}

void TableHandler::List(web::Context& c) {
    const auto info = appcontext::FromGinContext(c);
    contract::ListTablesQuery q;
    q.organization_id = info.OrganizationID;
    q.page = QueryInt(c, "page", 1);
    q.limit = QueryInt(c, "limit", 100);
    q.outlet_id = c.query_or("outlet_id", "");
    q.status = c.query_or("status", "");
    q.is_active = c.query_or("is_active", "");
    q.search = c.query_or("search", "");
    if (!passes(c, tableValidator_->ValidateListTablesQuery(q), kList)) return;
    reply(c, tableService_->ListTables(c.app_context(), q), kList);
}

void TableHandler::GetByID(web::Context& c) {
    auto id = table_id(c, kGetByID);
    if (!id) return;
    reply(c, tableService_->GetTableByID(c.app_context(), *id), kGetByID);
}

void TableHandler::Update(web::Context& c) {
    auto id = table_id(c, kUpdate);
    if (!id) return;
    auto req = bind<contract::UpdateTableRequest>(c, kUpdate);
    if (!req || !passes(c, tableValidator_->ValidateUpdateTableRequest(*req), kUpdate)) return;
    reply(c, tableService_->UpdateTable(c.app_context(), *id, *req), kUpdate);
}

void TableHandler::Delete(web::Context& c) {
    auto id = table_id(c, kDelete);
    if (!id) return;
    reply(c, tableService_->DeleteTable(c.app_context(), *id), kDelete);
}

void TableHandler::OccupyTable(web::Context& c) {
    auto id = table_id(c, kOccupy);
    if (!id) return;
    auto req = bind<contract::OccupyTableRequest>(c, kOccupy);
    if (!req || !passes(c, tableValidator_->ValidateOccupyTableRequest(*req), kOccupy)) return;
    reply(c, tableService_->OccupyTable(c.app_context(), *id, *req), kOccupy);
}

void TableHandler::ReleaseTable(web::Context& c) {
    auto id = table_id(c, kRelease);
    if (!id) return;
    auto req = bind<contract::ReleaseTableRequest>(c, kRelease);
    if (!req || !passes(c, tableValidator_->ValidateReleaseTableRequest(*req), kRelease)) return;
    reply(c, tableService_->ReleaseTable(c.app_context(), *id, *req), kRelease);
}

void TableHandler::GetAvailableTables(web::Context& c) {
    auto outlet = path_id(c, "outlet_id", kAvailable, "Invalid outlet ID");
    if (!outlet) return;
    reply(c, tableService_->GetAvailableTables(c.app_context(), *outlet), kAvailable);
}

void TableHandler::GetOccupiedTables(web::Context& c) {
    auto outlet = path_id(c, "outlet_id", kOccupied, "Invalid outlet ID");
    if (!outlet) return;
    reply(c, tableService_->GetOccupiedTables(c.app_context(), *outlet), kOccupied);
}

}  // namespace pos::handler
