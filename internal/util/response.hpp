#pragma once
// The reply envelope, the error-code map and the reply writers.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/util/error.hpp"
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
Response BuildSuccessResponse(Json data);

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

class Transformer {
public:
    virtual ~Transformer() = default;
    // {"error": text (left out when none), "message", "success": false}
    virtual void Error(web::Context& c, int status, std::string_view message, const std::optional<std::string>& error) const = 0;
    // {"data", "message", "success": true}
    virtual void Success(web::Context& c, int status, std::string_view message, const Json& data) const = 0;
};

class ResponseTransformer : public Transformer {
public:
    void Error(web::Context& c, int status, std::string_view message, const std::optional<std::string>& error) const override;
    void Success(web::Context& c, int status, std::string_view message, const Json& data) const override;
};

}  // namespace pos::util
