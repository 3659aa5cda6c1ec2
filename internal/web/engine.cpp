/*
 * Registers handlers under method and path, and dispatches requests to them. Groups collect a base
 * path and middleware; handle() joins both with the handler into a finished chain, which
 * add_route() stores in a tree of path segments, one tree per method. serve() looks up the decoded
 * path, copies the parameters into the Context and runs the chain. Without a match it tries the
 * path with its trailing slash added or removed, then falls back to the 404. Lookups only read the
 * trees, so routes should be registered before serving starts.
 */
#include "internal/web/engine.hpp"

#include <map>
#include <stdexcept>

namespace pos::web {

namespace {

// Joins a group's base with a relative path; a trailing slash of the relative
// path is kept, doubled slashes at the seam are not.
std::string join_paths(std::string_view base, std::string_view relative) {
    // An empty relative path gives the base unchanged. Otherwise exactly one slash joins the two:
    // "/api/" with "/x" and "/api" with "x" both give "/api/x".
    if (relative.empty()) return std::string(base);
    std::string out(base);
    if (!out.empty() && out.back() == '/' && relative.front() == '/') out.pop_back();
    if ((out.empty() || out.back() != '/') && relative.front() != '/') out.push_back('/');
    out.append(relative);
    return out;
}

// The segments of a path after its leading "/": "/" gives one empty segment,
// "/a/" gives "a" and an empty one.
void split_segments(std::string_view path, std::vector<std::string_view>& out) {
    out.clear();
    // The path must not be empty, which both callers ensure by checking for the leading '/'. The
    // segments are views into the path, so it has to outlive them.
    path.remove_prefix(1);
    for (;;) {
        const auto slash = path.find('/');
        out.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) return;
        path.remove_prefix(slash + 1);
    }
}

// Escapes a decoded path for a Location header.
std::string escape_path(std::string_view p) {
    // '%' is not in this set, so a literal percent sign in the decoded path becomes "%25".
    static constexpr std::string_view kKeep = "-._~/!$&'()*+,;=:@";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : p) {
        // Bytes above 127 can be negative as char, and the shift below would then give an index
        // outside kHex.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            kKeep.find(ch) != std::string_view::npos) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

}  // namespace

struct RouteEntry {
    std::string path;
    std::vector<HandlerFunc> chain;
    std::vector<std::string> param_names;  // one per ":name" segment, in order
    std::size_t body_limit = Engine::kDefaultBodyLimit;
};

// One position in the path. Parameters share a single branch whatever their names, which is why
// the names are kept in the RouteEntry.
struct RouteNode {
    std::map<std::string, std::unique_ptr<RouteNode>, std::less<>> fixed;
    std::unique_ptr<RouteNode> param;
    std::unique_ptr<RouteEntry> route;
};

struct Engine::Impl {
    std::map<std::string, RouteNode, std::less<>> trees;  // one per method
    std::vector<std::pair<std::string, std::string>> registered;

    // Depth-first: a fixed segment first, the parameter branch when the fixed
    // branch does not lead to a route. values collects the parameter segments.
    static const RouteEntry* match(const RouteNode& node, const std::vector<std::string_view>& segs, std::size_t i,
                                   std::vector<std::string_view>& values) {
        // The node may be a mere prefix of longer routes; its route is then null and the caller
        // tries its other branch.
        if (i == segs.size()) return node.route.get();
        if (auto it = node.fixed.find(segs[i]); it != node.fixed.end()) {
            if (auto* r = match(*it->second, segs, i + 1, values)) return r;
        }
        // An empty segment never fills a parameter, so "/users/" does not match "/users/:id".
        if (node.param && !segs[i].empty()) {
            values.push_back(segs[i]);
            if (auto* r = match(*node.param, segs, i + 1, values)) return r;
            // Takes back the value of a failed branch, so that the values still line up with
            // param_names.
            values.pop_back();
        }
        return nullptr;
    }

    const RouteEntry* find(std::string_view method, std::string_view path,
                           std::vector<std::string_view>& values) const {
        values.clear();
        if (path.empty() || path.front() != '/') return nullptr;
        auto tree = trees.find(method);
        if (tree == trees.end()) return nullptr;
        // Kept per thread to reuse its memory between lookups. The old views in it are cleared
        // before use.
        thread_local std::vector<std::string_view> segs;
        split_segments(path, segs);
        return match(tree->second, segs, 0, values);
    }
};

// ---- RouterGroup ----

RouterGroup RouterGroup::group(std::string_view relative, std::vector<HandlerFunc> middleware) const {
    // The group gets a copy of the chain, so middleware added later to the parent does not reach
    // it.
    std::vector<HandlerFunc> chain = chain_;
    for (auto& m : middleware) chain.push_back(std::move(m));
    return RouterGroup(engine_, join_paths(base_, relative), std::move(chain));
}

void RouterGroup::use(HandlerFunc mw) { chain_.push_back(std::move(mw)); }

void RouterGroup::handle(std::string_view method, std::string_view path, HandlerFunc h) const {
    handle(method, path, std::move(h), Engine::kDefaultBodyLimit);
}

void RouterGroup::handle(std::string_view method, std::string_view path, HandlerFunc h,
                         std::size_t body_limit) const {
    // The chain is fixed at registration: use() affects only routes added after it.
    std::vector<HandlerFunc> chain = chain_;
    chain.push_back(std::move(h));
    engine_->add_route(method, join_paths(base_, path), std::move(chain), body_limit);
}

// ---- Engine ----

Engine::Engine() : RouterGroup(this, "/", {}), impl_(std::make_unique<Impl>()) {}
// Defined after Impl because destroying the owned object needs its complete type.
Engine::~Engine() = default;

const std::vector<std::pair<std::string, std::string>>& Engine::routes() const { return impl_->registered; }

void Engine::use(HandlerFunc mw) { chain_.push_back(std::move(mw)); }

void Engine::add_route(std::string_view method, std::string path, std::vector<HandlerFunc> chain,
                       std::size_t body_limit) {
    if (path.empty() || path.front() != '/') throw std::invalid_argument("path must begin with '/': " + path);
    auto entry = std::make_unique<RouteEntry>();
    entry->path = path;
    entry->chain = std::move(chain);
    entry->body_limit = body_limit;
    impl_->registered.emplace_back(std::string(method), path);

    RouteNode* node = &impl_->trees[std::string(method)];
    std::vector<std::string_view> segs;
    split_segments(path, segs);
    for (auto seg : segs) {
        // For "/users/:id" the walk goes through the fixed branch "users" to the parameter branch
        // and records the name "id".
        if (!seg.empty() && seg.front() == ':') {
            if (seg.size() == 1) throw std::invalid_argument("parameters must be named: " + path);
            entry->param_names.emplace_back(seg.substr(1));
            if (!node->param) node->param = std::make_unique<RouteNode>();
            node = node->param.get();
        } else {
            if (!seg.empty() && seg.front() == '*') throw std::invalid_argument("catch-all routes are not supported: " + path);
            auto& child = node->fixed[std::string(seg)];
            if (!child) child = std::make_unique<RouteNode>();
            node = child.get();
        }
    }
    // "/users/:id" and "/users/:name" end at the same node, so the second one throws for the same
    // method.
    if (node->route) {
        throw std::logic_error("handlers are already registered for path '" + path + "' (" + std::string(method) + ")");
    }
    node->route = std::move(entry);
}

std::size_t Engine::body_limit_for(std::string_view method, std::string_view path) const {
    // The caller may pass a target with its query still attached; the tree knows paths only.
    if (auto q = path.find('?'); q != std::string_view::npos) path = path.substr(0, q);
    std::vector<std::string_view> values;
    const auto* r = impl_->find(method, path, values);
    return r ? r->body_limit : kDefaultBodyLimit;
}

void Engine::serve(Context& c) const {
    std::vector<std::string_view> values;
    const std::string& path = c.path();
    if (const auto* r = impl_->find(c.method(), path, values)) {
        std::vector<std::pair<std::string, std::string>> params;
        params.reserve(values.size());
        // The values are views into the path; the Context gets its own strings. The i-th value
        // belongs to the i-th name.
        for (std::size_t i = 0; i < values.size(); ++i) params.emplace_back(r->param_names[i], std::string(values[i]));
        c.set_params(std::move(params));
        // The Context keeps only a pointer, so the chain must stay in place while the request
        // runs.
        c.set_chain(&r->chain);
        c.run();
        return;
    }

    // A route that differs only by a trailing slash: redirect, no middleware.
    if (c.method() != "CONNECT" && path.size() > 1 && path.front() == '/') {
        const bool has_slash = path.back() == '/';
        const std::string other = has_slash ? path.substr(0, path.size() - 1) : path + "/";
        if (impl_->find(c.method(), other, values)) {
            std::string location;
            if (c.raw_path() == path) {
                location = other;
            } else if (has_slash && c.raw_path().ends_with('/')) {
                location = c.raw_path().substr(0, c.raw_path().size() - 1);  // keep the client's escapes
            } else if (!has_slash) {
                location = c.raw_path() + "/";
            } else {
                // Reached when the final slash was sent escaped: "/a%2F" decodes to "/a/", so the
                // slash is cut from the decoded form and the rest escaped anew.
                location = escape_path(other);
            }
            if (!c.raw_query().empty()) location += "?" + c.raw_query();
            // 307 makes the client repeat the same method and body, which a 301 does not guarantee
            // for methods other than GET.
            c.set_status(c.method() == "GET" ? 301 : 307);
            c.set_header("Location", std::move(location));
            return;
        }
    }

    // No route: the global chain runs, then the plain-text 404 unless the
    // chain answered by itself.
    c.set_status(404);
    c.set_chain(&chain_);
    c.run();
    // An abort, a body or a changed status each means that the chain has answered, and its reply
    // is left alone.
    if (c.aborted() || !c.response_body().empty() || c.status() != 404) return;
    c.set_header("Content-Type", "text/plain");
    c.set_body("404 page not found");
}

}  // namespace pos::web
