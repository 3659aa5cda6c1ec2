#pragma once
// The failure reply of the authentication, user and printer-setting routes and
// of the token and role guards: {"error","message","details" (left out when
// empty),"code"}, written directly instead of the envelope.

#include <string>
#include <utility>

#include "internal/util/json.hpp"
#include "internal/web/context.hpp"

namespace pos::util {

struct ErrorResponse {
    std::string error;
    std::string message;
    JsonMap details = JsonMap::object();   // sorted keys; left out when empty
    int code = 0;

    Json to_json() const {
        Json j = Json::object();
        j["error"] = error;
        j["message"] = message;
        if (details.is_object() && !details.empty()) j["details"] = Json(details);
        j["code"] = code;
        return j;
    }
};

// Writes the reply with the given status and stops the chain.
inline void WriteErrorResponse(web::Context& c, int status, const ErrorResponse& body) {
    c.abort_with_json(status, body.to_json());
}

}  // namespace pos::util
