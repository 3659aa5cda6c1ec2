/*
 * Builds the reply envelope and hands it to the request context as JSON. The builders fill a
 * Response; HandleResponse picks an HTTP status from it, and WriteResponse turns it into JSON for
 * the context. Lvalue overloads copy the data, rvalue overloads move it out. The success-flag
 * writers skip Response and give the context a flat object.
 */
#include "internal/util/response.hpp"

#include "internal/util/error_codes.hpp"
#include "internal/web/context.hpp"

namespace pos::util {

namespace {

Json error_to_json(const ResponseError& e) {
    Json j = Json::object();
    j["code"] = e.code;
    j["entity"] = e.entity;
    j["cause"] = e.cause;
    return j;
}

}  // namespace

ResponseError NewResponseError(std::string code, std::string entity, std::string cause) {
    return ResponseError{std::move(code), std::move(entity), std::move(cause)};
}

namespace {

// {"success", "data", "errors"} around the given data. The three members are
// reserved first: a member added later would otherwise copy the data while the
// object grows.
Json envelope(bool success, Json data, const std::optional<std::vector<ResponseError>>& errors) {
    Json j = Json::object();
    j.get_ptr<Json::object_t*>()->reserve(3);
    j["success"] = success;
    j["data"] = std::move(data);
    // An absent list becomes null, while a list that is present but empty becomes [].
    if (errors) {
        Json list = Json::array();
        for (const auto& e : *errors) list.push_back(error_to_json(e));
        j["errors"] = std::move(list);
    } else {
        j["errors"] = nullptr;
    }
    return j;
}

}  // namespace

Json Response::to_json() const& { return envelope(success, data ? *data : Json(nullptr), errors); }

// Only the data is moved; the errors are still copied. Afterwards data still holds a value, but a
// moved-from one, so the Response should not be written again.
Json Response::to_json() && {
    return envelope(success, data ? std::move(*data) : Json(nullptr), errors);
}

Response BuildErrorResponse(std::vector<ResponseError> errors) {
    Response r;
    r.success = false;
    r.errors = std::move(errors);
    return r;
}

Response BuildErrorResponse(const ErrorCode& code, std::string entity, std::string cause) {
    // The braces make a one-element vector, which selects the overload above.
    return BuildErrorResponse({NewResponseError(std::string(code.code), std::move(entity), std::move(cause))});
}

Json MessageData(std::string_view message) {
    Json data = Json::object();
    data["message"] = std::string(message);
    return data;
}

Response BuildSuccessResponse(Json data) {
    Response r;
    r.success = true;
    r.data = std::move(data);
    return r;
}

int HttpStatusFor(std::string_view code) { return StatusForCode(code); }

void HandleResponse(web::Context& c, const Response& r, std::string_view method) {
    int status = 200;
    if (!r.success) {
        // The first error alone decides the status, so the one that should decide goes to the
        // front. A failure with an absent or empty list gives 500.
        status = (r.errors && !r.errors->empty()) ? HttpStatusFor(r.errors->front().code) : 500;
    }
    WriteResponse(c, r, status, method);
}

void WriteResponse(web::Context& c, const Response& r, int status, std::string_view method) {
    c.write_json(status, r.to_json(), method);
}

void HandleResponse(web::Context& c, Response&& r, std::string_view method) {
    int status = 200;
    if (!r.success) {
        status = (r.errors && !r.errors->empty()) ? HttpStatusFor(r.errors->front().code) : 500;
    }
    // Inside the function r is an lvalue, so without std::move this call would pick the copying
    // overload.
    WriteResponse(c, std::move(r), status, method);
}

void WriteResponse(web::Context& c, Response&& r, int status, std::string_view method) {
    c.write_json(status, std::move(r).to_json(), method);
}

Json SuccessResponse::to_json() const {
    Json j = Json::object();
    j["message"] = message;
    // Unlike the envelope, which writes null, this form leaves the member out when there is no
    // data.
    if (data) j["data"] = *data;
    return j;
}

void WriteSuccessFlagError(web::Context& c, int status, std::string_view message, std::string_view error) {
    Json j = Json::object();
    j["error"] = std::string(error);
    j["message"] = std::string(message);
    j["success"] = false;
    c.write_json(status, j);
}

void WriteSuccessFlagData(web::Context& c, int status, std::string_view message, const Json& data) {
    Json j = Json::object();
    j["data"] = data;
    j["message"] = std::string(message);
    j["success"] = true;
    c.write_json(status, j);
}

}  // namespace pos::util
