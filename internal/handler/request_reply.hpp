#pragma once
// Envelope replies of the handlers' own checks (entity "request"), and the
// error-level log line a handler writes with its failure attached.

#include <cstdint>
#include <string>
#include <string_view>

#include "internal/logger/logger.hpp"
#include "internal/util/error.hpp"
#include "internal/util/response.hpp"
#include "internal/util/shapes.hpp"
#include "internal/web/context.hpp"

namespace pos::handler {

// Answers {"success":false,"data":null,"errors":[{code, "request", cause}]}.
inline void ReplyRequestError(web::Context& c, std::string code, std::string cause, std::string_view method) {
    util::HandleResponse(c, util::BuildErrorResponse({util::NewResponseError(std::move(code), "request", std::move(cause))}),
                         method);
}

inline void LogHandlerError(const web::Context& c, const Error& err, std::string_view msg) {
    logger::FromContext(c.app_context()).with_error(err).error(msg);
}

// A query value read as a whole number (optional sign), or the fallback when
// the key is absent or the value is not a number.
inline std::int64_t QueryInt(const web::Context& c, std::string_view key, std::int64_t fallback) {
    auto v = c.query(key);
    if (!v) return fallback;
    return util::parse_int(*v).value_or(fallback);
}

// Logs the first error of a failed envelope.
inline void LogEnvelopeError(const web::Context& c, const util::Response& r, std::string_view msg) {
    if (!r.HasErrors()) return;
    LogHandlerError(c, Error::internal(r.errors->front().Error()), msg);
}

}  // namespace pos::handler
