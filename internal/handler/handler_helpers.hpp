#pragma once
// The request and reply mechanics every handler uses, so that a handler reads
// as: read the path, query and body, run its validator, call one service
// operation, reply.
//
//   constexpr Route kGet{"UnitHandler::GetByID"};
//   auto id = ReadPathID(c, kGet, "Invalid unit ID");              // 400 "310" when it does not parse
//   if (!id) return;
//   ReplyResult(c, kGet, unitService_->GetUnitByID(c.app_context(), *id),
//               "Failed to get unit from service", {.code = util::kCodeNotFound, .cause = "Unit not found"});
//
//   auto req = BindBody<models::CreateUnitRequest>(c, kCreate);     // 400 "303" with the binder's text
//   if (!req || Refused(c, kCreate, categoryValidator_->ValidateCreateCategoryRequest(*req))) return;
//
// Every refusal and failure writes one error-level log line "<method> -> <what>"
// with the error attached. Codes and their statuses come from
// internal/util/error_codes.hpp; a failed operation answers with the code of
// its error's kind unless the route gives another (OnError).

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "internal/contract/paged_list.hpp"
#include "internal/util/error.hpp"
#include "internal/util/error_codes.hpp"
#include "internal/util/json.hpp"
#include "internal/util/response.hpp"
#include "internal/util/uuid.hpp"
#include "internal/validator/check_failure.hpp"
#include "internal/web/context.hpp"

namespace pos::handler {

struct Route;

// What a route refuses with: the code (and so the status), the text the client
// reads, and the reason under it (the text of the error that caused the refusal;
// empty for a failed check). Only the families whose error body carries two
// texts answer the reason.
struct Refusal {
    std::string_view code;
    std::string cause;
    std::string reason = {};
};

// How a route answers its own refusals (a path id or query value that does not
// parse, a body that does not bind, a failed check): the status of the code and
// the route's family of error body.
using RefuseFn = void (*)(web::Context& c, const Route& route, Refusal refusal);

// The families of error body that answer in the envelope:
// {"success":false,"data":null,"errors":[{code,"request",cause}]} (the default);
void RefuseInEnvelope(web::Context& c, const Route& route, Refusal refusal);
// {"success":false,"data":null,"errors":[{"code":"","entity":"",cause}]}, status 500, whatever the code
// (the routes whose errors carry no code; their failures answer kFailWithoutCode);
void RefuseWithoutCode(web::Context& c, const Route& route, Refusal refusal);
// {"success":false,"data":null,"errors":[{code,<the route's name>,cause}]} with the status of the code
// (the routes that name themselves as the entity; their failures answer FailNamingRoute).
void RefuseNamingRoute(web::Context& c, const Route& route, Refusal refusal);

struct Route {
    std::string_view method;               // "UnitHandler::GetByID": the log prefix and the reply name
    RefuseFn refuse = &RefuseInEnvelope;
    std::string_view reply_name = {};      // when the reply name differs from method
    // The route logs none of its refusals and failures itself: the reply writer's
    // line is the only one.
    bool quiet = false;
    constexpr std::string_view name() const { return reply_name.empty() ? method : reply_name; }
};

// "<method> -> <what>"
std::string LogStep(const Route& route, std::string_view what);

// ---- logging (kept under these names for the handlers' own lines) ----
void LogHandlerError(const web::Context& c, const Error& err, std::string_view msg);
void LogHandlerError(const web::Context& c, std::string_view msg);  // no error attached
void LogHandlerInfo(const web::Context& c, std::string_view msg);
// Logs the first error of a failed envelope.
void LogEnvelopeError(const web::Context& c, const util::Response& r, std::string_view msg);

// Answers {"success":false,"data":null,"errors":[{code, "request", cause}]}.
void ReplyRequestError(web::Context& c, std::string code, std::string cause, std::string_view method);

// Logs "<method> -> <log_what>" with err and refuses with code and cause, the
// error's text as the reason.
void Refuse(web::Context& c, const Route& route, const util::ErrorCode& code, std::string cause, const Error& err,
            std::string_view log_what);

// A failed operation answered in the route's own family, for the families whose
// failures share the body of their refusals: logged "<method> -> <cause>" with
// err, then refused with code ("900", 500, unless given), cause and the error's
// text as the reason.
void RefuseFailure(web::Context& c, const Route& route, const Error& err, std::string_view cause,
                   const util::ErrorCode& code = util::kCodeInternal);

// ---- path and query ----

// The path parameter as a UUID; otherwise logs "<method> -> <cause>" with the
// parser's reason and refuses with "310" and the cause.
std::optional<util::Uuid> ReadPathID(web::Context& c, const Route& route, std::string_view cause,
                                     std::string_view param = "id");

// How a route refuses a path id that does not parse, when it answers other
// than "310" and a fixed cause. Unset members: the parser's reason as the
// cause and as the reason, and the cause as the log line's what.
struct PathIDRefusal {
    util::ErrorCode code = util::kCodeInvalid;
    std::optional<std::string_view> cause{};
    std::optional<std::string_view> log_what{};
    std::optional<std::string_view> reason{};
};
std::optional<util::Uuid> ReadPathID(web::Context& c, const Route& route, const PathIDRefusal& refusal,
                                     std::string_view param = "id");

// A query value read as a whole number (optional sign), or the fallback when
// the key is absent or the value is not a number.
std::int64_t QueryInt(const web::Context& c, std::string_view key, std::int64_t fallback);
// A query value that is present and not empty.
std::optional<std::string> QueryText(const web::Context& c, std::string_view key);

// "page" and "limit" of a list.
struct PageQuery {
    std::int64_t page = 1;
    std::int64_t limit = 10;
};
// Lenient: a value that is absent or not a whole number takes the default.
PageQuery ReadPaging(const web::Context& c, PageQuery defaults = {});
// Strict: a value that is present but not a whole number refuses with "310"
// "Invalid page parameter" / "Invalid limit parameter" (an absent one takes the default).
std::optional<PageQuery> ReadPagingStrict(web::Context& c, const Route& route, PageQuery defaults = {});

// A query value as a UUID into out (absent or empty leaves out unset). A value
// that does not parse refuses with "310" and the cause and gives false.
bool ReadQueryID(web::Context& c, const Route& route, std::string_view key, std::string_view cause,
                 std::optional<util::Uuid>& out);

// ---- body ----

// The one JSON body reader: an empty body fails with "EOF", text that is not
// JSON with the parser's text.
Result<nlohmann::json> ReadJsonBody(const web::Context& c);

template <class T>
using BodyDecoder = Result<T> (*)(const nlohmann::json&);

// The body decoded into T, or (logged "request binding failed") a refusal with
// "303" and the decoder's text, or fixed_cause when the route answers a fixed text.
// A route that answers another code passes it (e.g. "310" "Invalid request body").
template <class T>
std::optional<T> BindBodyWith(web::Context& c, const Route& route, BodyDecoder<T> decode,
                              std::optional<std::string_view> fixed_cause = std::nullopt,
                              const util::ErrorCode& code = util::kCodeBinding) {
    auto body = ReadJsonBody(c);
    auto req = body ? decode(*body) : Result<T>(fail(body.error()));
    if (req) return std::move(*req);
    Refuse(c, route, code, fixed_cause ? std::string(*fixed_cause) : req.error().text(), req.error(),
           "request binding failed");
    return std::nullopt;
}
// The same with the shape's own decoder, T::FromJson.
template <class T>
std::optional<T> BindBody(web::Context& c, const Route& route, std::optional<std::string_view> fixed_cause = std::nullopt,
                          const util::ErrorCode& code = util::kCodeBinding) {
    return BindBodyWith<T>(c, route, &T::FromJson, fixed_cause, code);
}

// ---- checks ----

// A failed check refused with its own code and message; true when it failed.
// With log_what the refusal is logged ("<method> -> <log_what>").
bool Refused(web::Context& c, const Route& route, const std::optional<validator::CheckFailure>& failure,
             std::optional<std::string_view> log_what = std::nullopt);
// The same for a check that gives an error: refused with code and the error's text.
bool Refused(web::Context& c, const Route& route, const Status& check, const util::ErrorCode& code,
             std::optional<std::string_view> log_what = std::nullopt);

// ---- replies ----

// How a route answers a failed operation in the envelope. Unset members take
// the defaults: the code of the error's kind, entity "request", the error's text.
struct OnError {
    std::optional<util::ErrorCode> code{};
    std::string_view entity = "request";
    std::optional<std::string_view> cause{};
};

// The failure of the routes that refuse with RefuseWithoutCode.
inline constexpr OnError kFailWithoutCode{.code = util::kCodeNone, .entity = ""};
// The failure of the routes that refuse with RefuseNamingRoute: code, the route's name, the error's text.
constexpr OnError FailNamingRoute(const Route& route, const util::ErrorCode& code) {
    return OnError{.code = code, .entity = route.name()};
}

// Logs "<method> -> <failure_log>" with err (unless the route is quiet) and
// answers the failure envelope.
void ReplyFailure(web::Context& c, const Route& route, const Error& err, std::string_view failure_log,
                  const OnError& on_error = {});

// {"success":true,"data":data,"errors":null} with status 200 unless given.
void ReplyData(web::Context& c, const Route& route, util::Json data, int status = 200);

// {"message": message}: the data of the routes that answer a bare message.
using util::MessageData;

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

// A value's reply form: its to_json(), the JSON value itself, or for a list
// the array of its items' forms.
template <class T>
util::Json ToJson(const T& v) {
    if constexpr (std::same_as<T, util::Json>) {
        return v;
    } else if constexpr (IsVector<T>::value) {
        util::Json list = util::Json::array();
        for (const auto& item : v) list.push_back(ToJson(item));
        return list;
    } else {
        return v.to_json();
    }
}

// The value of a successful operation as data (status 200 unless given), or
// the failure envelope.
template <class T>
void ReplyResult(web::Context& c, const Route& route, const Result<T>& r, std::string_view failure_log,
                 const OnError& on_error = {}, int status = 200) {
    if (!r) return ReplyFailure(c, route, r.error(), failure_log, on_error);
    ReplyData(c, route, ToJson(*r), status);
}

// The same with the value's reply form made by to_data (a contract's ToJson).
template <class T, class ToData>
void ReplyResultWith(web::Context& c, const Route& route, const Result<T>& r, ToData&& to_data,
                     std::string_view failure_log, const OnError& on_error = {}) {
    if (!r) return ReplyFailure(c, route, r.error(), failure_log, on_error);
    ReplyData(c, route, to_data(*r));
}

// An operation without a value: data on success, or the failure envelope.
void ReplyStatus(web::Context& c, const Route& route, const Status& st, util::Json data, std::string_view failure_log,
                 const OnError& on_error = {});

// One page of a list as data, under item_key:
// {"<item_key>":[...],"total_count","page","limit","total_pages"}.
template <class T>
void ReplyPage(web::Context& c, const Route& route, const Result<contract::PagedList<T>>& r, std::string_view item_key,
               std::string_view failure_log, const OnError& on_error = {}) {
    if (!r) return ReplyFailure(c, route, r.error(), failure_log, on_error);
    ReplyData(c, route, r->to_json(item_key));
}

// An envelope built elsewhere, written with the status of its first error code
// (its first error logged "<method> -> <failure_log>").
void ReplyEnvelope(web::Context& c, const Route& route, util::Response&& r, std::string_view failure_log);

}  // namespace pos::handler
