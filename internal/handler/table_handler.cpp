/*
 * Serves the table routes, including occupying and releasing a table and listing an outlet's
 * tables by availability. A handler reads the path ID first, then binds and validates the body or
 * query, and calls tableService_ only when all of that succeeded. Refusals are written by the
 * reading helpers, so a handler returns right after one. Service failures answer through
 * kTableFailure, apart from the read by ID, which has its own not-found answer.
 */
#include "internal/handler/table_handler.hpp"

#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/handler/handler_helpers.hpp"

namespace pos::handler {

namespace {

// One Route per handler, passed to each helper that handler calls, so the operation is named the
// same way from binding to reply.
constexpr Route kCreate{"TableHandler::Create"};
constexpr Route kGetByID{"TableHandler::GetByID"};
constexpr Route kUpdate{"TableHandler::Update"};
constexpr Route kDelete{"TableHandler::Delete"};
constexpr Route kList{"TableHandler::List"};
constexpr Route kOccupy{"TableHandler::OccupyTable"};
constexpr Route kRelease{"TableHandler::ReleaseTable"};
constexpr Route kAvailable{"TableHandler::GetAvailableTables"};
constexpr Route kOccupied{"TableHandler::GetOccupiedTables"};

constexpr const char* kInvalidID = "Invalid table ID";
constexpr const char* kInvalidOutletID = "Invalid outlet ID";
// These two log texts are shared by all handlers here, so the Route is what tells one operation's
// failure from another's.
constexpr const char* kRefusedLog = "validation failed";
constexpr const char* kFailedLog = "service failed";
// A failure of the table rules answers "900" with the error's text, whatever its kind.
constexpr OnError kTableFailure{.code = util::kCodeInternal, .entity = "table"};

}  // namespace

void TableHandler::Create(web::Context& c) {
    auto req = BindBody<contract::CreateTableRequest>(c, kCreate);
    // The validator needs a bound body, and the || guarantees it: an empty req ends the test
    // before *req is evaluated.
    if (!req || Refused(c, kCreate, tableValidator_->ValidateCreateTableRequest(*req), kRefusedLog)) return;
    ReplyResult(c, kCreate, tableService_->CreateTable(c.app_context(), *req), kFailedLog, kTableFailure);
}

void TableHandler::List(web::Context& c) {
    contract::ListTablesQuery q;
    // The braces give the fallback paging, so a request without paging parameters asks for page 1
    // with a limit of 100, and ?page=3 asks for page 3 with the same limit.
    const auto paging = ReadPaging(c, {.page = 1, .limit = 100});
    q.page = paging.page;
    q.limit = paging.limit;
    // The filters stay text, even outlet_id and is_active, and an absent one becomes an empty
    // string. Nothing is parsed here, so the validator sees what the client sent, and an empty
    // string has to keep meaning no value.
    q.outlet_id = QueryText(c, "outlet_id").value_or("");
    q.status = QueryText(c, "status").value_or("");
    q.is_active = QueryText(c, "is_active").value_or("");
    q.search = QueryText(c, "search").value_or("");
    if (Refused(c, kList, tableValidator_->ValidateListTablesQuery(q), kRefusedLog)) return;
    // The list goes out through ReplyPage rather than ReplyResult, with "tables" as the name
    // handed over for its rows.
    ReplyPage(c, kList, tableService_->ListTables(c.app_context(), q), "tables", kFailedLog, kTableFailure);
}

void TableHandler::GetByID(web::Context& c) {
    auto id = ReadPathID(c, kGetByID, kInvalidID);
    if (!id) return;
    // Every failure of the read answers as a missing table.
    ReplyResult(c, kGetByID, tableService_->GetTableByID(c.app_context(), *id), kFailedLog,
                {.code = util::kCodeNotFound, .entity = "table", .cause = "Table not found"});
}

void TableHandler::Update(web::Context& c) {
    auto id = ReadPathID(c, kUpdate, kInvalidID);
    if (!id) return;
    // The ID is settled before the body is read, so a bad ID is answered without looking at the
    // body.
    auto req = BindBody<contract::UpdateTableRequest>(c, kUpdate);
    if (!req || Refused(c, kUpdate, tableValidator_->ValidateUpdateTableRequest(*req), kRefusedLog)) return;
    ReplyResult(c, kUpdate, tableService_->UpdateTable(c.app_context(), *id, *req), kFailedLog, kTableFailure);
}

void TableHandler::Delete(web::Context& c) {
    auto id = ReadPathID(c, kDelete, kInvalidID);
    if (!id) return;
    // DeleteTable reports only success or an error, so the body of a successful reply is the
    // message built here.
    ReplyStatus(c, kDelete, tableService_->DeleteTable(c.app_context(), *id), MessageData("Table deleted successfully"),
                kFailedLog, kTableFailure);
}

void TableHandler::OccupyTable(web::Context& c) {
    auto id = ReadPathID(c, kOccupy, kInvalidID);
    if (!id) return;
    // The table comes from the path and the details of the occupation from the body. Only the body
    // goes through the validator; whether this table may be occupied is left to the service call,
    // whose error answers as kTableFailure.
    auto req = BindBody<contract::OccupyTableRequest>(c, kOccupy);
    if (!req || Refused(c, kOccupy, tableValidator_->ValidateOccupyTableRequest(*req), kRefusedLog)) return;
    ReplyResult(c, kOccupy, tableService_->OccupyTable(c.app_context(), *id, *req), kFailedLog, kTableFailure);
}

void TableHandler::ReleaseTable(web::Context& c) {
    auto id = ReadPathID(c, kRelease, kInvalidID);
    if (!id) return;
    // Releasing needs a body as well: without one that binds and validates, the handler returns
    // before the service is called.
    auto req = BindBody<contract::ReleaseTableRequest>(c, kRelease);
    if (!req || Refused(c, kRelease, tableValidator_->ValidateReleaseTableRequest(*req), kRefusedLog)) return;
    ReplyResult(c, kRelease, tableService_->ReleaseTable(c.app_context(), *id, *req), kFailedLog, kTableFailure);
}

void TableHandler::GetAvailableTables(web::Context& c) {
    // The path parameter has to be named because these routes carry outlet_id instead of the
    // default id. The ID is that of the outlet, hence the different refusal text.
    auto outlet = ReadPathID(c, kAvailable, kInvalidOutletID, "outlet_id");
    if (!outlet) return;
    // The service returns a list without its own reply form, so TablesToJson is passed as the
    // converter for a successful result.
    ReplyResultWith(c, kAvailable, tableService_->GetAvailableTables(c.app_context(), *outlet), contract::TablesToJson,
                    kFailedLog, kTableFailure);
}

void TableHandler::GetOccupiedTables(web::Context& c) {
    auto outlet = ReadPathID(c, kOccupied, kInvalidOutletID, "outlet_id");
    if (!outlet) return;
    ReplyResultWith(c, kOccupied, tableService_->GetOccupiedTables(c.app_context(), *outlet), contract::TablesToJson,
                    kFailedLog, kTableFailure);
}

}  // namespace pos::handler
