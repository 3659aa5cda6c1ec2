/*
 * Serves the unit routes by decoding the request, making one call of unitService_ and converting
 * the result with the functions of the unit contract. A body, path ID or query that cannot be read
 * ends the handler before the service is called. There is no validator in this class, so the
 * decoders are the only check on a body made here.
 */
#include "internal/handler/unit_handler.hpp"

#include "internal/contract/unit_contract.hpp"
#include "internal/handler/catalogue_query.hpp"
#include "internal/handler/handler_helpers.hpp"

namespace pos::handler {

namespace {

constexpr Route kCreate{"UnitHandler::Create"};
constexpr Route kGetAll{"UnitHandler::GetAll"};
constexpr Route kGetByID{"UnitHandler::GetByID"};
constexpr Route kUpdate{"UnitHandler::Update"};
constexpr Route kDelete{"UnitHandler::Delete"};

constexpr const char* kInvalidID = "Invalid unit ID";
// Every failure of the unit operations answers "900", whatever its kind.
constexpr OnError kAsInternal{.code = util::kCodeInternal};

}  // namespace

void UnitHandler::Create(web::Context& c) {
    // The decoder is passed explicitly, so create and update can each apply their own decoding
    // function to the body.
    auto req = BindBodyWith(c, kCreate, &contract::DecodeCreateUnitRequest);
    if (!req) return;
    ReplyResultWith(c, kCreate, unitService_->CreateUnit(c.app_context(), *req), &contract::UnitToJson,
                    "Failed to create unit from service", kAsInternal);
}

void UnitHandler::GetAll(web::Context& c) {
    // Outlet, page, limit and search are read together by one helper, and an empty result means
    // that the request ends here.
    auto q = ReadOutletListQuery(c, kGetAll);
    if (!q) return;
    // Uses the code of kAsInternal but with a fixed cause, so a failed listing gives the same text
    // whichever error occurred.
    ReplyResultWith(c, kGetAll, unitService_->ListUnits(c.app_context(), q->outlet_id, q->page, q->limit, q->search),
                    &contract::UnitPageToJson, "Failed to get units from service",
                    {.code = util::kCodeInternal, .cause = "Failed to get units"});
}

void UnitHandler::GetByID(web::Context& c) {
    auto id = ReadPathID(c, kGetByID, kInvalidID);
    if (!id) return;
    // Every failure of the lookup reads as a missing unit.
    ReplyResultWith(c, kGetByID, unitService_->GetUnitByID(c.app_context(), *id), &contract::UnitToJson,
                    "Failed to get unit from service", {.code = util::kCodeNotFound, .cause = "Unit not found"});
}

void UnitHandler::Update(web::Context& c) {
    auto id = ReadPathID(c, kUpdate, kInvalidID);
    if (!id) return;
    // The ID is read first, and the extra text replaces the default refusal for a body that does
    // not decode, which Create keeps.
    auto req = BindBodyWith(c, kUpdate, &contract::DecodeUpdateUnitRequest, "Invalid request body");
    if (!req) return;
    ReplyResultWith(c, kUpdate, unitService_->UpdateUnit(c.app_context(), *id, *req), &contract::UnitToJson,
                    "Failed to update unit from service", kAsInternal);
}

void UnitHandler::Delete(web::Context& c) {
    auto id = ReadPathID(c, kDelete, kInvalidID);
    if (!id) return;
    // No unit is left to convert after a deletion, so the reply is a message and not UnitToJson
    // output.
    ReplyStatus(c, kDelete, unitService_->DeleteUnit(c.app_context(), *id), MessageData("Unit deleted successfully"),
                "Failed to delete unit from service", kAsInternal);
}

}  // namespace pos::handler
