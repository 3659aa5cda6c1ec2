// The global middleware chain.
#include "internal/middleware/middleware.hpp"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <typeinfo>

#include <cxxabi.h>

#include "internal/appcontext/appcontext.hpp"
#include "internal/logger/logger.hpp"
#include "internal/util/response.hpp"
#include "internal/util/uuid.hpp"
#include "internal/web/status_text.hpp"

namespace pos::middleware {

namespace {

// Turns a mangled type name into readable text and falls back to the raw name when demangling
// fails. The buffer comes from malloc, so it is copied into the string first and then released
// with free, which accepts null.
std::string demangled(const char* name) {
    int status = 0;
    char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string text = (status == 0 && out) ? out : name;
    std::free(out);
    return text;
}

// Logs the failure, puts its description on standard error and answers the "900" envelope.
void answer_panic(web::Context& c, const std::string& what, const std::string& type) {
    // There are no call frames in this "stack": it is the exception type, its message, and the
    // method and path of the request.
    const std::string stack = "exception of type " + type + ": " + what + "\n\tin " + c.method() + " " + c.path();
    logger::NonContext().Errorf(nullptr, "Recovered from panic map[error:" + what + " stack_trace:" + stack + "]");
    std::cerr << stack << std::endl;
    util::WriteResponse(c, util::BuildErrorResponse(util::kCodeInternal, "", ""), 500,
                        "Middleware::Recover");
    // Stops the handlers that have not yet run, so none of them adds to the error reply.
    c.abort();
}

std::string header_text(const web::Context& c, const char* name) { return c.header(name); }

}  // namespace

// The type is set before c.next(), so it is in place when a later handler writes its reply.
void JsonAPI(web::Context& c) {
    c.set_header("Content-Type", "application/json");
    c.next();
}

void CORS(web::Context& c) {
    c.set_header("Access-Control-Allow-Origin", "*");
    c.set_header("Access-Control-Allow-Credentials", "true");
    c.set_header("Access-Control-Allow-Headers",
                 "Content-Type, Content-Length, Accept-Encoding, X-CSRF-Token, Authorization, accept, origin, "
                 "Cache-Control, X-Requested-With");
    c.set_header("Access-Control-Allow-Methods", "POST, OPTIONS, GET, PUT, DELETE");
    // A preflight request ends here with 204 and no body; the rest of the chain, token guards
    // included, does not see it.
    if (c.method() == "OPTIONS") {
        c.abort_with_status(204);
        return;
    }
    c.next();
}

// Keeps the caller's "debug-id" or makes a new UUID, then puts the same id in the context and in
// the reply. Both are done before c.next(), so later log lines and error replies can carry it.
void CorrelationID(web::Context& c) {
    std::string id = c.header("debug-id");
    if (id.empty()) id = util::to_string(util::new_uuid());
    c.set_value(appcontext::Key::CorrelationID, id);
    // The id is moved here, so this has to stay after the copy into the context.
    c.set_header("debug-id", std::move(id));
    c.next();
}

// Covers only what runs inside c.next(); an exception from a middleware placed before this one is
// not caught here.
void Recover(web::Context& c) {
    try {
        c.next();
    } catch (const std::exception& e) {
        // Caught by reference, so typeid yields the thrown class and not std::exception.
        answer_panic(c, e.what(), demangled(typeid(e).name()));
    } catch (...) {
        // Something thrown that is no std::exception has no what(), but the runtime still knows
        // its type: throw 42 is reported as "int". The pointer can be null for a foreign
        // exception.
        auto* type = abi::__cxa_current_exception_type();
        answer_panic(c, "unknown exception", type ? demangled(type->name()) : "unknown");
    }
}

// Times everything after it in the chain and logs one line per finished request. If c.next()
// throws, the code below it is skipped and Recover does the logging. "/health" passes through
// without a line.
void HTTPStatLogger(web::Context& c) {
    if (c.path() == "/health") {
        c.next();
        return;
    }
    // A steady clock, so a change of the system time cannot distort the duration.
    const auto start = std::chrono::steady_clock::now();
    c.next();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // The seconds taken with six decimals, as "%f" writes them.
    char taken[64];
    // For example, 0.0123456 becomes "0.012346". to_chars writes no terminating zero, which is why
    // the text is appended below as the range from taken to end.
    const auto end = std::to_chars(taken, taken + sizeof taken, elapsed, std::chars_format::fixed, 6).ptr;
    const int status = c.status();
    const std::string_view status_text = web::status_text(status);
    // One buffer per thread keeps its capacity between requests and saves allocations; clear() has
    // to drop the previous request's text first.
    thread_local std::string msg;
    msg.clear();
    msg.append("CompletedHTTPRequest map[RequestMethod:").append(c.method());
    msg.append(" RequestPath:").append(c.path());
    msg.append(" RequestURLQueryParam:").append(c.raw_query());
    msg.append(" ResponseStatusCode:").append(std::to_string(status));
    msg.append(" ResponseStatusText:").append(status_text);
    msg.append(" ResponseTimeTaken:").append(taken, end).append("]");
    logger::InfoWithContext(c.app_context(), "HTTPStatLogger", msg);
}

// ---- header readers of PopulateContext ----
std::string getAppID(const web::Context& c) { return header_text(c, "x-appid"); }
std::string getAppVersion(const web::Context& c) { return header_text(c, "x-appversion"); }
std::string getAppType(const web::Context& c) { return header_text(c, "X-AppType"); }
std::string getOrganizationID(const web::Context& c) { return header_text(c, "x_organization_id"); }
// The outlet is read from "x_owner_id", unlike the key it is stored under.
std::string getOutletID(const web::Context& c) { return header_text(c, "x_owner_id"); }
std::string getDeviceOS(const web::Context& c) { return header_text(c, "X-DeviceOS"); }
std::string getDevicePlatform(const web::Context& c) { return header_text(c, "X-Platform"); }
// The first header with a value wins, in the order listed, and its text is returned unparsed;
// "accept-language" may therefore yield a whole preference list.
std::string getUserLocale(const web::Context& c) {
    for (const char* name : {"x-user-locale", "accept-language", "locale"}) {
        std::string v = c.header(name);
        if (!v.empty()) return v;
    }
    return "";
}
void setKeyInContext(web::Context& c, appcontext::Key key, std::string value) { c.set_value(key, std::move(value)); }

// Fills the context before c.next() so that later handlers and log calls find the values. A header
// that reads as empty is stored as an empty string, so the key is present either way.
void PopulateContext(web::Context& c) {
    setKeyInContext(c, appcontext::Key::AppID, getAppID(c));
    setKeyInContext(c, appcontext::Key::AppVersion, getAppVersion(c));
    setKeyInContext(c, appcontext::Key::AppType, getAppType(c));
    setKeyInContext(c, appcontext::Key::OrganizationID, getOrganizationID(c));
    setKeyInContext(c, appcontext::Key::OutletID, getOutletID(c));
    setKeyInContext(c, appcontext::Key::DeviceOS, getDeviceOS(c));
    setKeyInContext(c, appcontext::Key::Platform, getDevicePlatform(c));
    setKeyInContext(c, appcontext::Key::UserLocale, getUserLocale(c));
    c.next();
}

}  // namespace pos::middleware
