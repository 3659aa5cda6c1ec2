// Route matching: a method line and a request target against a table shaped
// like ours (groups, fixed segments beside parameters, trailing slashes). Every
// request must end in a handler, a redirect or the 404, and a matched
// parameter must be one non-empty segment.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "internal/web/context.hpp"
#include "internal/web/engine.hpp"

namespace {

// Serves as the handler of every route below. It answers 200, so any other status the fuzz entry
// sees was set by the engine.
void check_params(pos::web::Context& c) {
    for (const char* name : {"id", "outlet_id", "code", "status", "ingredient_id", "order_id"}) {
        const auto v = c.param(name);
        // A slash would mean that a parameter took in more than one segment, such as "7/status"
        // for :id in PUT /users/7/status/paid.
        if (v.find('/') != std::string::npos) std::abort();
    }
    c.set_status(200);
}

const pos::web::Engine& engine() {
    // Built on the first input and kept for the rest, so later inputs cost only the matching.
    static const auto e = [] {
        auto eng = std::make_unique<pos::web::Engine>();
        eng->GET("/health", check_params);
        auto api = eng->group("/api/v1");
        for (const char* group : {"/users", "/categories", "/vouchers", "/purchase-orders", "/outlets", "/files"}) {
            auto g = api.group(group);
            g.GET("", check_params);
            g.POST("", check_params);
            // These fixed words compete with :id below: GET /users/spin fits two routes,
            // /users/spinx only the parameter.
            g.GET("/spin", check_params);
            g.GET("/rows", check_params);
            g.GET("/overdue", check_params);
            g.GET("/code/:code", check_params);
            g.GET("/status/:status", check_params);
            g.GET("/:id", check_params);
            g.PUT("/:id", check_params);
            g.DELETE("/:id", check_params);
            g.PUT("/:id/status/:status", check_params);
            g.PUT("/:id/password", check_params);
            g.GET("/detail/:id", check_params);
            g.GET("/printer-setting/:outlet_id", check_params);
            // The same position is called :id in other routes, so two parameter names meet here.
            g.GET("/:outlet_id/tables", check_params);
            g.GET("/ingredient/:ingredient_id/units", check_params);
            g.handle("POST", "/upload", check_params, 1024);
        }
        return eng;
    }();
    return *e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const auto sp = in.find(' ');
    // Only the first space splits: "PUT /api/v1/users/7" gives PUT and the path, and later spaces
    // stay in the target. Without one, the whole input is the target of a GET.
    const std::string method(sp == std::string_view::npos ? std::string_view("GET") : in.substr(0, sp));
    const std::string target(sp == std::string_view::npos ? in : in.substr(sp + 1));

    (void)engine().body_limit_for(method, target);
    pos::web::Context c(method, target);
    engine().serve(c);
    const int status = c.status();
    // Statuses outside this list, a 500 for example, count as a finding.
    if (status != 200 && status != 301 && status != 307 && status != 404 && status != 400 && status != 204 &&
        status != 405) {
        std::abort();
    }
    return 0;
}
