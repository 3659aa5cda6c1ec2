/*
 * Implements the shared steps that read a request and write its answer. Readers return an empty
 * value, and checks a flag, after the refusal has been sent, so a caller only has to stop.
 * Refusals go through the route's function pointer, which picks the body shape, while ReplyFailure
 * and the other replies write the envelope directly. A route's quiet flag suppresses the log lines
 * for failures, not the responses.
 */
#include "internal/handler/handler_helpers.hpp"

#include "internal/logger/logger.hpp"
#include "internal/util/shapes.hpp"
#include "internal/util/text.hpp"

namespace pos::handler {

void RefuseInEnvelope(web::Context& c, const Route& route, Refusal refusal) {
    // The status is not passed on; HandleResponse works it out from the code in the envelope. The
    // refusal's reason is dropped in this family.
    ReplyRequestError(c, std::string(refusal.code), std::move(refusal.cause), route.name());
}

void RefuseWithoutCode(web::Context& c, const Route& route, Refusal refusal) {
    // The refusal's code is ignored. With an empty code there is nothing to derive a status from,
    // so it is passed explicitly.
    util::WriteResponse(c, util::BuildErrorResponse(util::kCodeNone, "", std::move(refusal.cause)),
                        util::kCodeNone.status, route.name());
}

void RefuseNamingRoute(web::Context& c, const Route& route, Refusal refusal) {
    util::HandleResponse(c,
                         util::BuildErrorResponse({util::NewResponseError(
                             std::string(refusal.code), std::string(route.name()), std::move(refusal.cause))}),
                         route.name());
}

std::string LogStep(const Route& route, std::string_view what) {
    std::string out;
    // The 4 is the length of " -> ". For "CustomerHandler::GetCustomer" and "Invalid customer ID"
    // this reserves 28 + 4 + 19 = 51 characters, so the appends need no further allocation.
    out.reserve(route.method.size() + 4 + what.size());
    out.append(route.method).append(" -> ").append(what);
    return out;
}

void LogHandlerError(const web::Context& c, const Error& err, std::string_view msg) {
    logger::FromContext(c.app_context()).with_error(err).error(msg);
}

void LogHandlerError(const web::Context& c, std::string_view msg) { logger::FromContext(c.app_context()).error(msg); }

void LogHandlerInfo(const web::Context& c, std::string_view msg) { logger::FromContext(c.app_context()).info(msg); }

void LogEnvelopeError(const web::Context& c, const util::Response& r, std::string_view msg) {
    // This guard must come first, because front() below needs at least one error.
    if (!r.HasErrors()) return;
    LogHandlerError(c, Error::internal(r.errors->front().Error()), msg);
}

void ReplyRequestError(web::Context& c, std::string code, std::string cause, std::string_view method) {
    util::HandleResponse(c, util::BuildErrorResponse({util::NewResponseError(std::move(code), "request", std::move(cause))}),
                         method);
}

void Refuse(web::Context& c, const Route& route, const util::ErrorCode& code, std::string cause, const Error& err,
            std::string_view log_what) {
    if (!route.quiet) LogHandlerError(c, err, LogStep(route, log_what));
    // Only the code text is handed over, not the status held in ErrorCode, so the route's function
    // settles the status itself.
    route.refuse(c, route, {.code = code.code, .cause = std::move(cause), .reason = err.text()});
}

void RefuseFailure(web::Context& c, const Route& route, const Error& err, std::string_view cause,
                   const util::ErrorCode& code) {
    Refuse(c, route, code, std::string(cause), err, cause);
}

std::optional<util::Uuid> ReadPathID(web::Context& c, const Route& route, std::string_view cause,
                                     std::string_view param) {
    // The other members keep their defaults: code "310", the parser's text as the reason, and the
    // cause as the log text.
    return ReadPathID(c, route, PathIDRefusal{.cause = cause}, param);
}

std::optional<util::Uuid> ReadPathID(web::Context& c, const Route& route, const PathIDRefusal& refusal,
                                     std::string_view param) {
    const auto text = c.param(param);
    if (auto id = util::parse_uuid(text)) return id;
    const auto reason = util::uuid_parse_error(text);
    // With no cause set, the parser's reason serves as cause, reason and log text alike. The named
    // local also keeps the view passed as log_what valid during the call, since Refuse takes its
    // own copy of the cause.
    const std::string cause(refusal.cause.value_or(reason));
    Refuse(c, route, refusal.code, cause, Error::invalid(std::string(refusal.reason.value_or(reason))),
           refusal.log_what.value_or(cause));
    return std::nullopt;
}

std::int64_t QueryInt(const web::Context& c, std::string_view key, std::int64_t fallback) {
    auto v = c.query(key);
    if (!v) return fallback;
    // No range is applied: 0 and negative numbers that parse are returned as they are.
    return util::parse_int(*v).value_or(fallback);
}

std::optional<std::string> QueryText(const web::Context& c, std::string_view key) {
    auto v = c.query(key);
    if (!v || v->empty()) return std::nullopt;
    return v;
}

PageQuery ReadPaging(const web::Context& c, PageQuery defaults) {
    // The two values fall back independently: page=abc&limit=20 with the standard defaults gives
    // page 1 and limit 20.
    return PageQuery{QueryInt(c, "page", defaults.page), QueryInt(c, "limit", defaults.limit)};
}

std::optional<PageQuery> ReadPagingStrict(web::Context& c, const Route& route, PageQuery defaults) {
    PageQuery q = defaults;
    struct Field {
        const char* key;
        const char* cause;
        std::int64_t* out;
    };
    // Each entry points into q, so one loop fills both members. Page comes first and a refusal
    // returns at once, so two bad values still produce a single response, the one about page.
    for (const Field f : {Field{"page", "Invalid page parameter", &q.page}, Field{"limit", "Invalid limit parameter", &q.limit}}) {
        auto v = c.query(f.key);
        // Only an absent key is skipped here; a key with an empty value still goes to the parser.
        if (!v) continue;
        auto parsed = util::parse_int(*v);
        if (!parsed) {
            Refuse(c, route, util::kCodeInvalid, f.cause, Error::invalid("invalid value: " + *v), f.cause);
            return std::nullopt;
        }
        *f.out = *parsed;
    }
    return q;
}

bool ReadQueryID(web::Context& c, const Route& route, std::string_view key, std::string_view cause,
                 std::optional<util::Uuid>& out) {
    auto v = QueryText(c, key);
    // True means that the caller may go on, not that an id was found; out tells the two apart.
    if (!v) return true;
    auto id = util::parse_uuid(*v);
    if (!id) {
        Refuse(c, route, util::kCodeInvalid, std::string(cause), Error::invalid("invalid value: " + *v), cause);
        return false;
    }
    out = *id;
    return true;
}

Result<nlohmann::json> ReadJsonBody(const web::Context& c) {
    // Whitespace is trimmed first, so a body of blanks or newlines counts as empty too.
    if (util::TrimSpace(c.body()).empty()) return fail(Error::invalid("EOF"));
    auto body = c.json_body();
    // Only the parser's text is kept; the error is rebuilt as an invalid-input one.
    if (!body) return fail(Error::invalid(body.error().text()));
    return body;
}

bool Refused(web::Context& c, const Route& route, const std::optional<validator::CheckFailure>& failure,
             std::optional<std::string_view> log_what) {
    // Here an empty optional means the check passed, the reverse of the Status overload below,
    // where a true value does.
    if (!failure) return false;
    if (log_what && !route.quiet) LogHandlerError(c, Error::invalid(failure->message), LogStep(route, *log_what));
    // The reason stays empty, so a family that answers two texts has only the message to show.
    route.refuse(c, route, {.code = failure->code, .cause = failure->message});
    return true;
}

bool Refused(web::Context& c, const Route& route, const Status& check, const util::ErrorCode& code,
             std::optional<std::string_view> log_what) {
    if (check) return false;
    if (log_what && !route.quiet) LogHandlerError(c, check.error(), LogStep(route, *log_what));
    // The error's text fills both places, unlike the overload above.
    route.refuse(c, route, {.code = code.code, .cause = check.error().text(), .reason = check.error().text()});
    return true;
}

void ReplyFailure(web::Context& c, const Route& route, const Error& err, std::string_view failure_log,
                  const OnError& on_error) {
    if (!route.quiet) LogHandlerError(c, err, LogStep(route, failure_log));
    // A code given by the route wins over the error's kind. A customer failure thus answers "900"
    // even when CodeFor would give another code.
    const auto& code = on_error.code ? *on_error.code : util::CodeFor(err);
    // A fixed cause hides the error's text from the client; on a route that is not quiet the log
    // line above still carries it.
    std::string cause = on_error.cause ? std::string(*on_error.cause) : err.text();
    // The status is passed explicitly so that a failure with the empty code still gets one.
    util::WriteResponse(c,
                        util::BuildErrorResponse({util::NewResponseError(std::string(code.code),
                                                                         std::string(on_error.entity), std::move(cause))}),
                        code.status, route.name());
}

void ReplyData(web::Context& c, const Route& route, util::Json data, int status) {
    util::WriteResponse(c, util::BuildSuccessResponse(std::move(data)), status, route.name());
}

void ReplyStatus(web::Context& c, const Route& route, const Status& st, util::Json data, std::string_view failure_log,
                 const OnError& on_error) {
    // On failure the prepared data is discarded and only the error is answered.
    if (!st) return ReplyFailure(c, route, st.error(), failure_log, on_error);
    ReplyData(c, route, std::move(data));
}

void ReplyEnvelope(web::Context& c, const Route& route, util::Response&& r, std::string_view failure_log) {
    // Logging has to come before the next line, which moves the envelope away.
    if (!route.quiet) LogEnvelopeError(c, r, LogStep(route, failure_log));
    util::HandleResponse(c, std::move(r), route.name());
}

}  // namespace pos::handler
