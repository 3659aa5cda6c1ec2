// Route matching, redirects, the plain 404 and middleware chains of the engine,
// and the request readers of the context.

#include <gtest/gtest.h>

#include "internal/web/context.hpp"
#include "internal/web/engine.hpp"

namespace pos::web {
namespace {

// Middleware that records its name in the reply header "Trace".
HandlerFunc tracer(std::string name) {
    // The name is captured by value because the handler outlives this call. It is appended before
    // next(), so the header lists the tracers in the order they were entered, as in "gab".
    return [name](Context& c) {
        c.set_header("Trace", c.response_header("Trace").value_or("") + name);
        c.next();
    };
}

HandlerFunc answer(std::string prefix, std::vector<std::string> params = {}) {
    // Ends the chain by not calling next(). With prefix "orders" and parameters default and 7 the
    // body is "orders|default|7".
    return [prefix, params](Context& c) {
        std::string body = prefix;
        for (const auto& p : params) body += "|" + c.param(p);
        c.set_status(200);
        c.set_body(body);
    };
}

class WebRouterTest : public ::testing::Test {
protected:
    // The tracer is registered before the preflight answer, so an OPTIONS reply still carries "g".
    // The routes put fixed and parameter segments at the same depth, to make the matcher choose
    // and turn back.
    void SetUp() override {
        engine.use(tracer("g"));
        engine.use([](Context& c) {  // answers preflights itself, like the CORS middleware
            // Leaves without next(), so later handlers do not run; the abort also keeps the plain
            // 404 away from a path without a route.
            if (c.method() == "OPTIONS") return c.abort_with_status(204);
            c.next();
        });
        engine.GET("/users/default", answer("default"));
        engine.GET("/users/:id", answer("user", {"id"}));
        engine.GET("/users/:id/orders/:order_id", answer("orders", {"id", "order_id"}));
        engine.GET("/files/organization/latest", answer("latest"));
        engine.GET("/files/:file_id/meta", answer("meta", {"file_id"}));
        engine.POST("/orders", answer("create"));
        // 32u << 20 is 33554432 bytes, or 32 MiB, set for this method and path.
        engine.handle("POST", "/files", answer("upload"), 32u << 20);

        // Chains add up from the outside in: global g, then a from /api, then b from /admin, then
        // the role guard. The guard comes after the tracers, so a denied request shows "gab" as
        // well.
        auto api = engine.group("/api", {tracer("a")});
        auto admin = api.group("/admin", {tracer("b"), [](Context& c) {
                                              if (c.header("x-role") != "admin") {
                                                  c.set_status(403);
                                                  c.set_body("denied");
                                                  return c.abort();
                                              }
                                              c.next();
                                          }});
        // An empty path registers the group's own prefix, /api/admin.
        admin.GET("", answer("admin-root"));
        admin.GET("/panel", answer("panel"));
    }

    Engine engine;
};

// An empty role sends no header, and an empty location, trace or content_type expects that reply
// header to be absent or empty.
struct Case {
    std::string method, target, role;
    int status;
    std::string body, location, trace, content_type;
};

TEST_F(WebRouterTest, MatchesRoutesRedirectsAndAnswers404) {
    // A redirect is given when the path without its slash has a route for that method: PUT
    // /orders/ is a 404 although POST /orders/ redirects. GET is sent on with 301, POST with 307,
    // which tells the client to keep the method and body.
    const std::vector<Case> cases = {
        // fixed segment beats the parameter; the parameter takes the rest
        {"GET", "/users/default", "", 200, "default", "", "g", ""},
        {"GET", "/users/42", "", 200, "user|42", "", "g", ""},
        // parameters are percent-decoded, the query is not part of them
        {"GET", "/users/a%20b%2Bc?x=1", "", 200, "user|a b+c", "", "g", ""},
        // the fixed branch has no "orders": back to the parameter branch
        {"GET", "/users/default/orders/7", "", 200, "orders|default|7", "", "g", ""},
        {"GET", "/files/organization/meta", "", 200, "meta|organization", "", "g", ""},
        {"GET", "/files/organization/latest", "", 200, "latest", "", "g", ""},
        // trailing slash: redirect without middleware, query kept
        {"GET", "/users/42/", "", 301, "", "/users/42", "", ""},
        {"GET", "/users/42/?page=2&q=a+b", "", 301, "", "/users/42?page=2&q=a+b", "", ""},
        {"POST", "/orders/", "", 307, "", "/orders", "", ""},
        {"GET", "/api/admin/", "admin", 301, "", "/api/admin", "", ""},
        // no route: global chain, then the plain 404 with the chain's headers
        {"GET", "/nowhere", "", 404, "404 page not found", "", "g", "text/plain"},
        {"GET", "/users", "", 404, "404 page not found", "", "g", "text/plain"},
        {"GET", "/users//", "", 404, "404 page not found", "", "g", "text/plain"},
        {"DELETE", "/users/42", "", 404, "404 page not found", "", "g", "text/plain"},
        {"PUT", "/orders/", "", 404, "404 page not found", "", "g", "text/plain"},
        // the chain answered by itself: no 404 body
        {"OPTIONS", "/users/42", "", 204, "", "", "g", ""},
        {"OPTIONS", "/nowhere", "", 204, "", "", "g", ""},
        // group chains run after the global chain, in order; a guard stops the rest
        {"GET", "/api/admin/panel", "admin", 200, "panel", "", "gab", ""},
        {"GET", "/api/admin", "admin", 200, "admin-root", "", "gab", ""},
        {"GET", "/api/admin/panel", "waiter", 403, "denied", "", "gab", ""},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.method + " " + tc.target);
        Context c(tc.method, tc.target);
        if (!tc.role.empty()) c.set_request_headers({{"X-Role", tc.role}});
        engine.serve(c);
        EXPECT_EQ(c.status(), tc.status);
        EXPECT_EQ(c.response_body(), tc.body);
        EXPECT_EQ(c.response_header("Location").value_or(""), tc.location);
        EXPECT_EQ(c.response_header("trace").value_or(""), tc.trace);
        EXPECT_EQ(c.response_header("Content-Type").value_or(""), tc.content_type);
    }
}

TEST_F(WebRouterTest, BodyLimitFollowsTheRoute) {
    EXPECT_EQ(engine.body_limit_for("POST", "/files"), 32u << 20);
    EXPECT_EQ(engine.body_limit_for("POST", "/files?x=1"), 32u << 20);
    EXPECT_EQ(engine.body_limit_for("POST", "/orders"), Engine::kDefaultBodyLimit);
    // The limit belongs to the method and path together: PUT /files has no route, so it gets the
    // default.
    EXPECT_EQ(engine.body_limit_for("PUT", "/files"), Engine::kDefaultBodyLimit);
    EXPECT_EQ(engine.body_limit_for("POST", "/nowhere"), Engine::kDefaultBodyLimit);
}

TEST_F(WebRouterTest, DuplicateRouteIsRefused) {
    // Parameter names do not tell routes apart: /users/:other covers the same paths as /users/:id,
    // so the second registration throws.
    EXPECT_THROW(engine.GET("/users/:other", answer("x")), std::logic_error);
}

TEST(WebContextTest, QueryReadsLikeGo) {
    // Pairs are split at '&' and then at the first '=', so e=%41= gives "A=". A pair with a broken
    // escape or a semicolon is dropped whole, and the rest of the query is still read.
    Context c("GET", "/x?a=1&a=2&b=x+y%21&c&d=&bad=%zz&se;mi=1&&e=%41=");
    EXPECT_EQ(c.path(), "/x");
    EXPECT_EQ(c.query("a"), "1");
    EXPECT_EQ(c.query_all("a"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(c.query("b"), "x y!");
    EXPECT_EQ(c.query("c"), "");
    EXPECT_EQ(c.query("d"), "");
    EXPECT_EQ(c.query("e"), "A=");
    EXPECT_EQ(c.query("bad"), std::nullopt);
    EXPECT_EQ(c.query("se;mi"), std::nullopt);
    EXPECT_EQ(c.query("A"), std::nullopt);
    EXPECT_EQ(c.query_or("missing", "dflt"), "dflt");
    // The default stands in for a missing name only; d is present with an empty value.
    EXPECT_EQ(c.query_or("d", "dflt"), "");
}

TEST(WebContextTest, TargetPathIsDecodedOrRefused) {
    // In a path '+' stays a plus, unlike in a query, and %2F becomes a slash; raw_path() keeps the
    // text as sent.
    EXPECT_EQ(Context("GET", "/a%2Fb+c").path(), "/a/b+c");
    EXPECT_EQ(Context("GET", "/a%2Fb+c").raw_path(), "/a%2Fb+c");
    EXPECT_FALSE(Context("GET", "/a%zz").valid_target());
    EXPECT_FALSE(Context("GET", "a/b").valid_target());
    EXPECT_TRUE(Context("GET", "/ok").valid_target());
}

TEST(WebContextTest, HeadersAreCaseInsensitive) {
    Context c("GET", "/");
    c.set_request_headers({{"Debug-Id", "abc"}, {"X-A", "1"}, {"x-a", "2"}});
    EXPECT_EQ(c.header("debug-id"), "abc");
    // Of two request headers with the same name the first one is read.
    EXPECT_EQ(c.header("X-a"), "1");
    EXPECT_TRUE(c.has_header("DEBUG-ID"));
    EXPECT_FALSE(c.has_header("missing"));
    c.set_header("content-type", "a");
    c.set_header("Content-Type", "b");
    // Setting a reply header again under another case replaces it rather than adding a second.
    EXPECT_EQ(c.response_headers().size(), 1u);
    EXPECT_EQ(c.response_header("CONTENT-TYPE"), "b");
}

TEST(WebContextTest, JsonBodyFailsWithTheDecoderTexts) {
    // Nothing but blanks counts as no input, "EOF", while input cut inside a value is "unexpected
    // EOF". In "not json" the n opens the literal null, so the o is reported where u was due.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"", "EOF"},
        {"  \n", "EOF"},
        {"{\"a\":1", "unexpected EOF"},
        {"not json", "invalid character 'o' in literal null (expecting 'u')"},
        {"{a:1}", "invalid character 'a' looking for beginning of object key string"},
        {"{\"a\" 1}", "invalid character '1' after object key"},
        {"{\"a\":1 \"b\":2}", "invalid character '\"' after object key:value pair"},
        {"[1,]", "invalid character ']' looking for beginning of value"},
        {"[1 2]", "invalid character '2' after array element"},
        {"{\"a\":-x}", "invalid character 'x' in numeric literal"},
        {"{\"a\":\"\\q\"}", "invalid character 'q' in string escape code"},
    };
    for (const auto& [body, text] : bad) {
        SCOPED_TRACE(body);
        Context c("POST", "/");
        c.set_request_body(body);
        auto j = c.json_body();
        ASSERT_FALSE(j.has_value());
        EXPECT_EQ(j.error().text(), text);
    }
    Context c("POST", "/");
    // The first JSON value is read; what follows it is ignored rather than refused.
    c.set_request_body(R"({"name":"tea","qty":2.5,"tags":["a"]} trailing)");
    auto j = c.json_body();
    ASSERT_TRUE(j.has_value()) << j.error().text();
    EXPECT_EQ((*j)["name"], "tea");
    EXPECT_EQ((*j)["qty"], 2.5);
}

}  // namespace
}  // namespace pos::web
