#pragma once
// Route groups, per-group middleware chains and the route tree.
// Matching: a fixed segment wins over a ":param" at the same place; a path
// that only misses or has an extra trailing slash is redirected (301 for GET,
// 307 otherwise) without running any middleware; an unknown path runs the
// global chain and answers 404 "404 page not found" as text/plain.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/web/context.hpp"

namespace pos::web {

class Engine;

class RouterGroup {
public:
    RouterGroup group(std::string_view relative, std::vector<HandlerFunc> middleware = {}) const;
    void use(HandlerFunc mw);  // adds middleware to this group (routes added later see it)

    void GET(std::string_view path, HandlerFunc h) const { handle("GET", path, std::move(h)); }
    void POST(std::string_view path, HandlerFunc h) const { handle("POST", path, std::move(h)); }
    void PUT(std::string_view path, HandlerFunc h) const { handle("PUT", path, std::move(h)); }
    void PATCH(std::string_view path, HandlerFunc h) const { handle("PATCH", path, std::move(h)); }
    void DELETE(std::string_view path, HandlerFunc h) const { handle("DELETE", path, std::move(h)); }
    void handle(std::string_view method, std::string_view path, HandlerFunc h) const;
    // Same, with the largest request body this route accepts (bytes).
    void handle(std::string_view method, std::string_view path, HandlerFunc h, std::size_t body_limit) const;

    const std::string& base_path() const { return base_; }

protected:
    RouterGroup(Engine* engine, std::string base, std::vector<HandlerFunc> chain)
        : engine_(engine), base_(std::move(base)), chain_(std::move(chain)) {}
    Engine* engine_;
    std::string base_;
    std::vector<HandlerFunc> chain_;
};

struct RouteMatch;  // internal

class Engine : public RouterGroup {
public:
    // Default bound for a request body (JSON routes).
    static constexpr std::size_t kDefaultBodyLimit = 4u * 1024 * 1024;

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Global middleware; must be added before routes.
    void use(HandlerFunc mw);

    // The body bound of the route that method+path would reach (default when none).
    std::size_t body_limit_for(std::string_view method, std::string_view path) const;

    // Every registered route as {method, path pattern}, in registration order.
    const std::vector<std::pair<std::string, std::string>>& routes() const;

    // Runs one request through routing and the chains; fills c's reply.
    void serve(Context& c) const;

    struct Impl;

private:
    friend class RouterGroup;
    void add_route(std::string_view method, std::string path, std::vector<HandlerFunc> chain, std::size_t body_limit);
    std::unique_ptr<Impl> impl_;
};

}  // namespace pos::web
