#pragma once
// The reply envelope, the error-code map and the reply writers.

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "internal/util/error.hpp"
#include "internal/util/error_codes.hpp"
#include "internal/util/json.hpp"

namespace pos::web {
class Context;
}

namespace pos::util {

struct ResponseError {
    std::string code;
    std::string entity;
    std::string cause;

    const std::string& GetCode() const { return code; }
    const std::string& GetEntity() const { return entity; }
    const std::string& GetCause() const { return cause; }
    std::string Error() const { return code + ": " + entity + ": " + cause; }
};

ResponseError NewResponseError(std::string code, std::string entity, std::string cause);

struct Response {
    bool success = false;
    std::optional<Json> data;                          // absent -> null
    std::optional<std::vector<ResponseError>> errors;  // absent -> null

    bool GetSuccess() const { return success; }
    bool HasErrors() const { return errors && !errors->empty(); }
    Json to_json() const&;
    // The same, moving the data out instead of copying it (large lists).
    Json to_json() &&;
};

Response BuildErrorResponse(std::vector<ResponseError> errors);
// The envelope of one error with a code of the table (internal/util/error_codes.hpp):
//   BuildErrorResponse(kCodeInternal, "category_service", err.text())
Response BuildErrorResponse(const ErrorCode& code, std::string entity, std::string cause);
Response BuildSuccessResponse(Json data);
// {"message": message}: the data of the replies that carry a bare message.
Json MessageData(std::string_view message);

// The envelope of the services that answer one: the value of a successful
// operation through to_data as data, or its failure as code "900" with the
// service's entity and the failure's text.
//   return util::ServiceEnvelope(org, "organization_service",
//                                [](const auto& o) { return mappers::OrganizationResponseToContract(o).to_json(); });
// A result passed as an rvalue hands its value to to_data as an rvalue (large lists move).
template <class R, class ToData>
    requires(!std::is_same_v<std::decay_t<R>, Status>)
Response ServiceEnvelope(R&& r, std::string_view entity, ToData&& to_data) {
    if (!r) return BuildErrorResponse(kCodeInternal, std::string(entity), r.error().text());
    return BuildSuccessResponse(to_data(*std::forward<R>(r)));
}
// The same for an operation without a value: data on success.
inline Response ServiceEnvelope(const Status& st, std::string_view entity, Json data) {
    if (!st) return BuildErrorResponse(kCodeInternal, std::string(entity), st.error().text());
    return BuildSuccessResponse(std::move(data));
}

// The status of a code from the table in internal/util/error_codes.hpp.
int HttpStatusFor(std::string_view code);

void HandleResponse(web::Context& c, const Response& r, std::string_view method);
void WriteResponse(web::Context& c, const Response& r, int status, std::string_view method);
// The same for an envelope that is no longer needed: its data is moved into the reply.
void HandleResponse(web::Context& c, Response&& r, std::string_view method);
void WriteResponse(web::Context& c, Response&& r, int status, std::string_view method);

// {"message", "data" (left out when absent)}
struct SuccessResponse {
    std::string message;
    std::optional<Json> data;
    Json to_json() const;
};

// The reply family with a "success" flag (the file routes), written straight to the context.
// {"error", "message", "success": false}
void WriteSuccessFlagError(web::Context& c, int status, std::string_view message, std::string_view error);
// {"data", "message", "success": true}
void WriteSuccessFlagData(web::Context& c, int status, std::string_view message, const Json& data);

}  // namespace pos::util
