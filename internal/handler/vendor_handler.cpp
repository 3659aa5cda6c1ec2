/*
 * Turns vendor requests into service calls and hands the outcome to the shared reply helpers. A
 * handler reads the path id or body first, then validates, and calls the service last, returning
 * as soon as a step fails. The handlers keep no state between requests; the constants below tie
 * each call to its route and give service failures one common code and entity.
 */
#include "internal/handler/vendor_handler.hpp"

#include "internal/appcontext/appcontext.hpp"
#include "internal/handler/handler_helpers.hpp"
#include "internal/util/shapes.hpp"

namespace pos::handler {

namespace {

constexpr Route kCreate{"VendorHandler::CreateVendor"};
constexpr Route kList{"VendorHandler::ListVendors"};
constexpr Route kActive{"VendorHandler::GetActiveVendors"};
constexpr Route kGet{"VendorHandler::GetVendor"};
constexpr Route kUpdate{"VendorHandler::UpdateVendor"};
constexpr Route kDelete{"VendorHandler::DeleteVendor"};

constexpr const char* kInvalidID = "Invalid vendor ID";
constexpr OnError kServiceFailure{.code = util::kCodeInternal, .entity = "vendor_service"};

}  // namespace

void VendorHandler::CreateVendor(web::Context& c) {
    auto req = BindBody<contract::CreateVendorRequest>(c, kCreate);
    // The test of req has to come first: the short circuit keeps an unbound body from being
    // dereferenced by the validator call.
    if (!req || Refused(c, kCreate, vendorValidator_->ValidateCreateVendorRequest(*req))) return;
    ReplyResult(c, kCreate, vendorService_->CreateVendor(c.app_context(), *req),
                "Failed to create vendor from service", kServiceFailure);
}

void VendorHandler::ListVendors(web::Context& c) {
    contract::ListVendorsRequest req;
    const auto paging = ReadPaging(c);
    // Page and limit are copied as read, without clamping, so the validator judges the caller's
    // own values.
    req.page = paging.page;
    req.limit = paging.limit;
    req.search = QueryText(c, "search").value_or("");
    // The filter is assigned just when the parameter is present, which keeps "not asked" apart
    // from an explicit false.
    if (auto active = QueryText(c, "is_active")) req.is_active = util::parse_bool(*active);
    if (Refused(c, kList, vendorValidator_->ValidateListVendorsRequest(req))) return;
    ReplyResult(c, kList, vendorService_->ListVendors(c.app_context(), req),
                "Failed to list vendors from service", kServiceFailure);
}

void VendorHandler::GetActiveVendors(web::Context& c) {
    // There is no input to validate, and the list goes through VendorsToJson instead of the
    // default conversion.
    ReplyResultWith(c, kActive, vendorService_->GetActiveVendors(c.app_context()),
                    contract::VendorsToJson, "Failed to get active vendors from service", kServiceFailure);
}

void VendorHandler::GetVendor(web::Context& c) {
    auto id = ReadPathID(c, kGet, kInvalidID);
    if (!id) return;
    ReplyResult(c, kGet, vendorService_->GetVendorByID(c.app_context(), *id),
                "Failed to get vendor from service", kServiceFailure);
}

void VendorHandler::UpdateVendor(web::Context& c) {
    auto id = ReadPathID(c, kUpdate, kInvalidID);
    if (!id) return;
    // The id is checked before the body is bound, so a request with both wrong is refused for its
    // id.
    auto req = BindBody<contract::UpdateVendorRequest>(c, kUpdate, "Invalid request body");
    if (!req || Refused(c, kUpdate, vendorValidator_->ValidateUpdateVendorRequest(*req))) return;
    ReplyResult(c, kUpdate, vendorService_->UpdateVendor(c.app_context(), *id, *req),
                "Failed to update vendor from service", kServiceFailure);
}

void VendorHandler::DeleteVendor(web::Context& c) {
    auto id = ReadPathID(c, kDelete, kInvalidID);
    if (!id) return;
    // Deletion yields a status without a value, so the success data is a fixed message.
    ReplyStatus(c, kDelete, vendorService_->DeleteVendor(c.app_context(), *id),
                MessageData("Vendor deleted successfully"), "Failed to delete vendor from service", kServiceFailure);
}

}  // namespace pos::handler
