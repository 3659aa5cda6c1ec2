// A small HTTP load driver for the benchmarks: one thread per keep-alive
// connection, each running flows (a list of request kinds with weights, each
// kind one or more steps) in a loop; latency samples and status counts per step.
//
//   load_driver PLAN.json
//
// The plan (JSON):
//   host, port                 the server ("127.0.0.1", 8080)
//   connections                threads, one connection each (32)
//   duration_s                 how long to run (20); flows started before the end finish
//   flows_per_connection       0: no limit; N: each connection stops after N flows
//   report_every_s             0: no interval lines; N: one line every N seconds
//   pid                        the server's process id, for its RSS in the interval lines (optional)
//   headers                    {"Authorization": "Bearer ..."}, sent with every request
//   lists                      {"product": ["id1", "id2"], ...}, for {{pick:product}}
//   kinds                      [{"name", "weight", "steps": [{"name", "method", "path", "body",
//                                "capture": {"order_id": "/data/id", ...}}]}]
// A step's body is any JSON value (sent as its compact text; none for no body).
// In the path and the body text:
//   {{pick:LIST}}   a random element of the list
//   {{int:A:B}}     a random integer from A to B
//   {{NAME}}        a value captured by an earlier step of the same flow (a string's
//                   characters, a number's text)
//   "{{=NAME}}"     the captured value as JSON text, the quotes around the placeholder
//                   replaced too ("{{=pick:LIST}}" likewise puts a list element in
//                   without quotes, so a list may hold JSON texts such as order lines)
// A step whose reply is not 2xx ends its flow. A flow counts as done when every
// step answered 2xx. The first few replies outside 2xx of each connection go to
// standard error.
//
// Output: the interval lines, then a summary: per step count, p50/p90/p99/max and
// statuses; per kind done flows and their rate; totals. Exit status 2 when any
// reply was 5xx or any socket error occurred, 1 on a bad plan, else 0.

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using json = nlohmann::json;

namespace {

constexpr int kMaxStatus = 600;

// A template split once into literal text and placeholders.
struct Piece {
    enum Kind { Text, Pick, Int, Capture } kind = Text;
    std::string text;   // Text: the text; Pick: list name; Capture: capture name
    long long lo = 0, hi = 0;
    bool raw = false;   // "{{=...}}": a capture as JSON text, in place of the quoted placeholder
};
using Template = std::vector<Piece>;

Template compile(const std::string& s) {
    Template out;
    std::size_t pos = 0;
    auto literal = [&](std::string t) {
        if (t.empty()) return;
        if (!out.empty() && out.back().kind == Piece::Text) out.back().text += t;
        else out.push_back({Piece::Text, std::move(t)});
    };
    while (pos < s.size()) {
        auto open = s.find("{{", pos);
        if (open == std::string::npos) break;
        auto close = s.find("}}", open);
        if (close == std::string::npos) break;
        std::string inner = s.substr(open + 2, close - open - 2);
        bool raw = !inner.empty() && inner[0] == '=';
        std::size_t from = open, to = close + 2;
        if (raw && open > 0 && s[open - 1] == '"' && to < s.size() && s[to] == '"') {
            --from;
            ++to;
        }
        literal(s.substr(pos, from - pos));
        Piece p;
        p.raw = raw;
        if (raw) inner.erase(0, 1);
        if (inner.rfind("pick:", 0) == 0) {
            p.kind = Piece::Pick;
            p.text = inner.substr(5);
        } else if (inner.rfind("int:", 0) == 0) {
            p.kind = Piece::Int;
            auto colon = inner.find(':', 4);
            p.lo = std::stoll(inner.substr(4, colon - 4));
            p.hi = std::stoll(inner.substr(colon + 1));
        } else {
            p.kind = Piece::Capture;
            p.text = inner;
        }
        out.push_back(std::move(p));
        pos = to;
    }
    literal(s.substr(pos));
    return out;
}

struct Step {
    std::string name;
    http::verb method = http::verb::get;
    Template path;
    std::optional<Template> body;
    std::vector<std::pair<std::string, json::json_pointer>> captures;
};

struct Kind {
    std::string name;
    double weight = 1;
    std::vector<std::size_t> steps;   // indices into Plan::steps
};

struct Plan {
    std::string host = "127.0.0.1";
    std::string port = "8080";
    int connections = 32;
    double duration_s = 20;
    long long flows_per_connection = 0;
    double report_every_s = 0;
    long pid = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::map<std::string, std::vector<std::string>> lists;
    std::vector<Step> steps;
    std::vector<Kind> kinds;
};

Plan load_plan(const json& j) {
    Plan p;
    p.host = j.value("host", p.host);
    p.port = std::to_string(j.value("port", 8080));
    p.connections = j.value("connections", p.connections);
    p.duration_s = j.value("duration_s", p.duration_s);
    p.flows_per_connection = j.value("flows_per_connection", 0LL);
    p.report_every_s = j.value("report_every_s", 0.0);
    p.pid = j.value("pid", 0L);
    const json headers = j.value("headers", json::object());
    for (auto& [k, v] : headers.items()) p.headers.emplace_back(k, v.get<std::string>());
    const json lists = j.value("lists", json::object());
    for (auto& [k, v] : lists.items()) p.lists[k] = v.get<std::vector<std::string>>();
    for (const auto& jk : j.at("kinds")) {
        Kind k;
        k.name = jk.at("name").get<std::string>();
        k.weight = jk.value("weight", 1.0);
        for (const auto& js : jk.at("steps")) {
            Step s;
            s.name = js.value("name", k.name);
            s.method = http::string_to_verb(js.value("method", std::string("GET")));
            if (s.method == http::verb::unknown) throw std::runtime_error("unknown method in step " + s.name);
            s.path = compile(js.at("path").get<std::string>());
            if (js.contains("body")) s.body = compile(js["body"].dump());
            const json captures = js.value("capture", json::object());
            for (auto& [name, ptr] : captures.items()) {
                s.captures.emplace_back(name, json::json_pointer(ptr.get<std::string>()));
            }
            k.steps.push_back(p.steps.size());
            p.steps.push_back(std::move(s));
        }
        p.kinds.push_back(std::move(k));
    }
    if (p.kinds.empty()) throw std::runtime_error("the plan has no kinds");
    for (const auto& s : p.steps) {
        for (const auto* t : {&s.path, s.body ? &*s.body : nullptr}) {
            if (!t) continue;
            for (const auto& piece : *t) {
                if (piece.kind == Piece::Pick && p.lists[piece.text].empty()) {
                    throw std::runtime_error("step " + s.name + " picks from the empty list " + piece.text);
                }
            }
        }
    }
    return p;
}

// Counters shared by every connection, read by the reporter while they run.
struct Shared {
    std::vector<std::array<std::atomic<long long>, kMaxStatus>> status;   // per step
    std::atomic<long long> requests{0};
    std::atomic<long long> socket_errors{0};
    std::vector<std::atomic<long long>> done;   // per kind
    explicit Shared(std::size_t steps, std::size_t kinds) : status(steps), done(kinds) {
        for (auto& per : status) for (auto& c : per) c = 0;
        for (auto& d : done) d = 0;
    }
};

// What one connection keeps to itself: latency samples in microseconds per step.
struct Local {
    std::vector<std::vector<std::uint32_t>> micros;
};

class Connection {
public:
    Connection(const Plan& plan, Shared& shared, Local& local, unsigned seed)
        : plan_(plan), shared_(shared), local_(local), rng_(seed) {
        local_.micros.resize(plan.steps.size());
        for (const auto& k : plan.kinds) weights_.push_back(k.weight);
    }

    void run(Clock::time_point deadline) {
        std::discrete_distribution<std::size_t> pick_kind(weights_.begin(), weights_.end());
        for (long long n = 0; plan_.flows_per_connection == 0 || n < plan_.flows_per_connection; ++n) {
            if (plan_.flows_per_connection == 0 && Clock::now() >= deadline) break;
            const std::size_t k = pick_kind(rng_);
            if (flow(plan_.kinds[k])) shared_.done[k].fetch_add(1, std::memory_order_relaxed);
        }
        close();
    }

private:
    bool flow(const Kind& kind) {
        captures_.clear();
        for (std::size_t i : kind.steps) {
            const Step& step = plan_.steps[i];
            http::request<http::string_body> req{step.method, expand(step.path), 11};
            req.set(http::field::host, plan_.host);
            req.set(http::field::user_agent, "pos-load-driver");
            for (const auto& [k, v] : plan_.headers) req.set(k, v);
            if (step.body) {
                req.set(http::field::content_type, "application/json");
                req.body() = expand(*step.body);
            }
            req.prepare_payload();

            const auto start = Clock::now();
            auto res = exchange(req);
            const auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
            shared_.requests.fetch_add(1, std::memory_order_relaxed);
            if (!res) {
                shared_.socket_errors.fetch_add(1, std::memory_order_relaxed);
                return false;
            }
            const int status = std::clamp(static_cast<int>(res->result_int()), 0, kMaxStatus - 1);
            shared_.status[i][status].fetch_add(1, std::memory_order_relaxed);
            local_.micros[i].push_back(static_cast<std::uint32_t>(std::min<long long>(us, UINT32_MAX)));
            if (status < 200 || status >= 300) {
                if (reported_replies_++ < 3) {
                    std::cerr << step.name << ": " << status << " " << res->body().substr(0, 400) << std::endl;
                }
                return false;
            }
            if (!step.captures.empty()) {
                auto doc = json::parse(res->body(), nullptr, false);
                for (const auto& [name, ptr] : step.captures) {
                    if (doc.is_discarded() || !doc.contains(ptr)) {
                        std::cerr << "step " << step.name << ": no " << ptr.to_string() << " in the reply" << std::endl;
                        return false;
                    }
                    captures_[name] = doc[ptr];
                }
            }
        }
        return true;
    }

    std::string expand(const Template& t) {
        std::string out;
        for (const auto& p : t) {
            switch (p.kind) {
            case Piece::Text: out += p.text; break;
            case Piece::Pick: {
                const auto& list = plan_.lists.at(p.text);
                out += list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(rng_)];
                break;
            }
            case Piece::Int: out += std::to_string(std::uniform_int_distribution<long long>(p.lo, p.hi)(rng_)); break;
            case Piece::Capture: {
                const auto& v = captures_[p.text];
                out += v.is_string() && !p.raw ? v.get<std::string>() : v.dump();
                break;
            }
            }
        }
        return out;
    }

    // One request and its reply on the kept-alive connection, reconnecting when
    // needed; nothing on a socket error.
    std::optional<http::response<http::string_body>> exchange(http::request<http::string_body>& req) {
        beast::error_code ec;
        if (!socket_.is_open()) {
            auto endpoints = resolver_.resolve(plan_.host, plan_.port, ec);
            if (!ec) asio::connect(socket_, endpoints, ec);
            if (ec) return close_after_error(ec);
            socket_.set_option(tcp::no_delay(true), ec);
        }
        http::write(socket_, req, ec);
        if (ec) return close_after_error(ec);
        http::response<http::string_body> res;
        buffer_.clear();
        http::read(socket_, buffer_, res, ec);
        if (ec) return close_after_error(ec);
        if (!res.keep_alive()) close();
        return res;
    }

    std::nullopt_t close_after_error(const beast::error_code& ec) {
        if (reported_errors_++ < 5) std::cerr << "socket error: " << ec.message() << std::endl;
        close();
        return std::nullopt;
    }

    void close() {
        beast::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

    const Plan& plan_;
    Shared& shared_;
    Local& local_;
    std::mt19937_64 rng_;
    std::vector<double> weights_;
    std::map<std::string, json> captures_;
    asio::io_context io_;
    tcp::resolver resolver_{io_};
    tcp::socket socket_{io_};
    beast::flat_buffer buffer_;
    int reported_errors_ = 0;
    int reported_replies_ = 0;
};

double rss_mb(long pid) {
    if (pid <= 0) return -1;
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return -1;
}

// "400: 3, 500: 1" over the statuses outside 2xx.
std::string non_2xx(const std::map<int, long long>& counts) {
    std::string out;
    for (const auto& [status, n] : counts) {
        if (status >= 200 && status < 300) continue;
        if (!out.empty()) out += ", ";
        out += std::to_string(status) + ": " + std::to_string(n);
    }
    return out.empty() ? "none" : out;
}

std::map<int, long long> status_totals(const Shared& shared, std::optional<std::size_t> step = std::nullopt) {
    std::map<int, long long> out;
    for (std::size_t i = 0; i < shared.status.size(); ++i) {
        if (step && *step != i) continue;
        for (int s = 0; s < kMaxStatus; ++s) {
            if (auto n = shared.status[i][s].load(std::memory_order_relaxed)) out[s] += n;
        }
    }
    return out;
}

double quantile_ms(const std::vector<std::uint32_t>& sorted, double q) {
    if (sorted.empty()) return 0;
    const auto i = std::min(sorted.size() - 1, static_cast<std::size_t>(q * static_cast<double>(sorted.size())));
    return sorted[i] / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: load_driver PLAN.json" << std::endl;
        return 1;
    }
    Plan plan;
    try {
        std::ifstream f(argv[1]);
        plan = load_plan(json::parse(f));
    } catch (const std::exception& e) {
        std::cerr << "load_driver: bad plan: " << e.what() << std::endl;
        return 1;
    }

    Shared shared(plan.steps.size(), plan.kinds.size());
    std::vector<Local> locals(plan.connections);
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(plan.duration_s));
    std::atomic<int> running{plan.connections};
    std::vector<std::thread> threads;
    std::random_device seed;
    for (int i = 0; i < plan.connections; ++i) {
        threads.emplace_back([&, i, s = seed()] {
            Connection(plan, shared, locals[i], s).run(deadline);
            running.fetch_sub(1);
        });
    }

    if (plan.report_every_s > 0) {
        const auto every = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(plan.report_every_s));
        auto next = start + every;
        long long last = 0;
        while (running.load() > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (Clock::now() < next) continue;
            const long long now = shared.requests.load();
            const double at = std::chrono::duration<double>(Clock::now() - start).count();
            std::printf("[%6.0fs] requests %lld (+%lld, %.0f/s) non-2xx {%s} socket errors %lld",
                        at, now, now - last, (now - last) / plan.report_every_s, non_2xx(status_totals(shared)).c_str(),
                        shared.socket_errors.load());
            if (plan.pid > 0) std::printf(" server RSS %.1f MB", rss_mb(plan.pid));
            std::printf("\n");
            std::fflush(stdout);
            last = now;
            next += every;
        }
    }
    for (auto& t : threads) t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    std::printf("== %d connections, %.1f s\n", plan.connections, elapsed);
    for (std::size_t i = 0; i < plan.steps.size(); ++i) {
        std::vector<std::uint32_t> all;
        for (auto& l : locals) all.insert(all.end(), l.micros[i].begin(), l.micros[i].end());
        std::sort(all.begin(), all.end());
        std::printf("step %s count=%zu per_s=%.1f p50_ms=%.2f p90_ms=%.2f p99_ms=%.2f max_ms=%.2f non2xx={%s}\n",
                    plan.steps[i].name.c_str(), all.size(), all.size() / elapsed, quantile_ms(all, 0.50),
                    quantile_ms(all, 0.90), quantile_ms(all, 0.99), all.empty() ? 0.0 : all.back() / 1000.0,
                    non_2xx(status_totals(shared, i)).c_str());
    }
    for (std::size_t k = 0; k < plan.kinds.size(); ++k) {
        const long long done = shared.done[k].load();
        std::printf("kind %s done=%lld per_s=%.1f\n", plan.kinds[k].name.c_str(), done, done / elapsed);
    }
    const auto totals = status_totals(shared);
    long long fives = 0;
    for (const auto& [status, n] : totals) {
        if (status >= 500) fives += n;
    }
    std::printf("total requests=%lld per_s=%.1f non2xx={%s} 5xx=%lld socket_errors=%lld\n", shared.requests.load(),
                shared.requests.load() / elapsed, non_2xx(totals).c_str(), fives, shared.socket_errors.load());
    if (plan.pid > 0) std::printf("server RSS %.1f MB\n", rss_mb(plan.pid));
    return fives > 0 || shared.socket_errors.load() > 0 ? 2 : 0;
}
