#pragma once
// The per-request object of our HTTP framework: request data, the reply being
// built, the middleware chain and the request context. The rest of the code
// sees only this header, never Beast.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/util/error.hpp"
#include "internal/util/json.hpp"

namespace pos::web {

class Context;
using HandlerFunc = std::function<void(Context&)>;

// One part of a multipart/form-data body.
struct FormPart {
    std::string name;                               // the form field name
    std::optional<std::string> filename;            // set for file parts
    std::vector<std::pair<std::string, std::string>> headers;  // the part's own headers
    std::string content_type;                       // the part's Content-Type, may be empty
    std::string data;                               // the content
};

struct MultipartForm {
    std::vector<FormPart> parts;
    const FormPart* file(std::string_view field) const;     // first file part of that name
    std::optional<std::string> value(std::string_view field) const;  // first non-file part
};

// Parses a multipart/form-data body with the boundary of the Content-Type header.
Result<MultipartForm> parse_multipart(std::string_view content_type, std::string_view body);

// Percent-decoding as URLs use it: the query form also turns '+' into a blank.
// A malformed escape gives no value.
std::optional<std::string> path_unescape(std::string_view s);
std::optional<std::string> query_unescape(std::string_view s);
// The pairs of a query string in order, as Go's url.ParseQuery reads them
// (pairs with a ';' in the key or a malformed escape are skipped).
std::vector<std::pair<std::string, std::string>> parse_query_string(std::string_view raw);

class Context {
public:
    Context(std::string method, std::string target);

    // ---- request ----
    const std::string& method() const { return method_; }
    const std::string& path() const { return path_; }          // without the query
    const std::string& raw_query() const { return raw_query_; }  // after "?", undecoded
    const std::string& raw_path() const { return raw_path_; }    // the path as sent, undecoded
    // False when the request target is not a usable path (bad %-escape, no leading "/").
    bool valid_target() const { return target_ok_; }
    // Path parameter ":name", percent-decoded; empty when the route has none.
    std::string param(std::string_view name) const;
    // The first value of a query key (case-sensitive), decoded; nothing when the key is absent.
    std::optional<std::string> query(std::string_view key) const;
    std::string query_or(std::string_view key, std::string fallback) const;
    std::vector<std::string> query_all(std::string_view key) const;
    // A request header, case-insensitively; empty when absent.
    std::string header(std::string_view name) const;
    bool has_header(std::string_view name) const;
    const std::string& body() const { return body_; }
    // The body as JSON; a body that is not JSON fails (callers answer "303").
    Result<nlohmann::json> json_body() const;
    // The body as multipart/form-data (parsed once and kept).
    Result<const MultipartForm*> multipart();
    const std::string& remote_address() const { return remote_; }

    // ---- reply ----
    void set_status(int status) { status_ = status; }
    int status() const { return status_; }
    void set_header(std::string_view name, std::string value);  // replaces
    std::optional<std::string> response_header(std::string_view name) const;
    void set_body(std::string body) { resp_body_ = std::move(body); }
    const std::string& response_body() const { return resp_body_; }
    // Encodes with the Go-style writer; an encoding failure leaves the body empty,
    // logs one error line "<method>unable to marshal json response<err>" and keeps the status.
    void write_json(int status, const util::Json& value, std::string_view method_name = "");
    // The same with the value already encoded (or its encoding failure).
    void write_json_text(int status, Result<std::string> text, std::string_view method_name = "");

    // ---- chain ----
    void next();           // runs the rest of the chain
    void abort() { aborted_ = true; }
    bool aborted() const { return aborted_; }
    // Stops the chain and answers with a JSON body.
    void abort_with_json(int status, const util::Json& value);
    void abort_with_status(int status);

    // ---- request context ----
    const appcontext::Context& app_context() const { return app_; }
    void set_app_context(appcontext::Context ctx) { app_ = std::move(ctx); }
    void set_value(appcontext::Key k, std::string v) { app_ = std::move(app_).with_value(k, std::move(v)); }

    // ---- used by the framework ----
    void set_request_headers(std::vector<std::pair<std::string, std::string>> h) { req_headers_ = std::move(h); }
    void set_request_body(std::string b) { body_ = std::move(b); }
    void set_remote_address(std::string r) { remote_ = std::move(r); }
    void set_params(std::vector<std::pair<std::string, std::string>> p) { params_ = std::move(p); }
    void set_chain(const std::vector<HandlerFunc>* chain) { chain_ = chain; index_ = 0; }
    void run();            // starts the chain from the first handler
    const std::vector<std::pair<std::string, std::string>>& response_headers() const { return resp_headers_; }

private:
    void parse_query() const;
    const std::string* find_response_header(std::string_view name) const;

    std::string method_, path_, raw_query_, raw_path_;
    bool target_ok_ = true;
    std::vector<std::pair<std::string, std::string>> req_headers_;
    std::vector<std::pair<std::string, std::string>> params_;
    mutable std::optional<std::vector<std::pair<std::string, std::string>>> query_;
    std::string body_;
    std::string remote_;
    std::optional<Result<MultipartForm>> multipart_;

    int status_ = 200;
    std::vector<std::pair<std::string, std::string>> resp_headers_;
    std::string resp_body_;

    const std::vector<HandlerFunc>* chain_ = nullptr;
    std::size_t index_ = 0;
    bool aborted_ = false;
    appcontext::Context app_;
};

}  // namespace pos::web
