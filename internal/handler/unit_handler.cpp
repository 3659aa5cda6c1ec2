#include "internal/handler/unit_handler.hpp"

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/binding.hpp"
#include "internal/handler/catalogue_query.hpp"
#include "internal/handler/request_reply.hpp"
#include "internal/util/response.hpp"

namespace pos::handler {

namespace {

constexpr const char* kCreate = "UnitHandler::Create";
constexpr const char* kGetAll = "UnitHandler::GetAll";
constexpr const char* kGetByID = "UnitHandler::GetByID";
constexpr const char* kUpdate = "UnitHandler::Update";
constexpr const char* kDelete = "UnitHandler::Delete";

// The path id, or a logged 400 "Invalid unit ID" and no value.
std::optional<util::Uuid> unit_id(web::Context& c, const std::string& method) {
    auto id = util::parse_uuid(c.param("id"));
    if (!id) {
        LogHandlerError(c, Error::invalid("invalid UUID: " + c.param("id")), method + " -> Invalid unit ID");
        ReplyRequestError(c, "310", "Invalid unit ID", method);
    }
    return id;
}

}  // namespace

void UnitHandler::Create(web::Context& c) {
    auto body = contract::DecodeBody(c);
    auto req = body ? models::CreateUnitRequest::FromJson(*body) : Result<models::CreateUnitRequest>(fail(body.error()));
    if (!req) {
        LogHandlerError(c, req.error(), "UnitHandler::Create -> request binding failed");
        return ReplyRequestError(c, "303", req.error().text(), kCreate);
    }
    req->organization_id = appcontext::FromGinContext(c).OrganizationID;

    auto unit = unitService_->CreateUnit(c.app_context(), *req);
    if (!unit) {
        LogHandlerError(c, unit.error(), "UnitHandler::Create -> Failed to create unit from service");
        return ReplyRequestError(c, "900", unit.error().text(), kCreate);
    }
    util::HandleResponse(c, util::BuildSuccessResponse(unit->to_json()), kCreate);
}

void UnitHandler::GetAll(web::Context& c) {
    auto q = ReadOutletListQuery(c, kGetAll);
    if (!q) return;
    const auto info = appcontext::FromGinContext(c);
    auto list = unitService_->ListUnits(c.app_context(), info.OrganizationID, q->outlet_id, q->page, q->limit, q->search);
    if (!list) {
        LogHandlerError(c, list.error(), "UnitHandler::GetAll -> Failed to get units from service");
        return ReplyRequestError(c, "900", "Failed to get units", kGetAll);
    }
    util::HandleResponse(c, util::BuildSuccessResponse(list->to_json()), kGetAll);
}

void UnitHandler::GetByID(web::Context& c) {
    auto id = unit_id(c, kGetByID);
    if (!id) return;
    auto unit = unitService_->GetUnitByID(c.app_context(), *id);
    if (!unit) {
        // Every failure of the lookup reads as a missing unit.
        LogHandlerError(c, unit.error(), "UnitHandler::GetByID -> Failed to get unit from service");
        return ReplyRequestError(c, "404", "Unit not found", kGetByID);
    }
    util::HandleResponse(c, util::BuildSuccessResponse(unit->to_json()), kGetByID);
}

void UnitHandler::Update(web::Context& c) {
    auto id = unit_id(c, kUpdate);
    if (!id) return;
    auto body = contract::DecodeBody(c);
    auto req = body ? models::UpdateUnitRequest::FromJson(*body) : Result<models::UpdateUnitRequest>(fail(body.error()));
    if (!req) {
        LogHandlerError(c, req.error(), "UnitHandler::Update -> request binding failed");
        return ReplyRequestError(c, "303", "Invalid request body", kUpdate);
    }
    auto unit = unitService_->UpdateUnit(c.app_context(), *id, *req);
    if (!unit) {
        LogHandlerError(c, unit.error(), "UnitHandler::Update -> Failed to update unit from service");
        return ReplyRequestError(c, "900", unit.error().text(), kUpdate);
    }
    util::HandleResponse(c, util::BuildSuccessResponse(unit->to_json()), kUpdate);
}

void UnitHandler::Delete(web::Context& c) {
    auto id = unit_id(c, kDelete);
    if (!id) return;
    if (auto st = unitService_->DeleteUnit(c.app_context(), *id); !st) {
        LogHandlerError(c, st.error(), "UnitHandler::Delete -> Failed to delete unit from service");
        return ReplyRequestError(c, "900", st.error().text(), kDelete);
    }
    util::Json data = util::Json::object();
    data["message"] = "Unit deleted successfully";
    util::HandleResponse(c, util::BuildSuccessResponse(std::move(data)), kDelete);
}

}  // namespace pos::handler
