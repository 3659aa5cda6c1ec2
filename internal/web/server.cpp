// The HTTP/1.x server: one single-threaded I/O context per core (connections
// are spread over them round-robin); each request's handler chain runs on its
// connection's thread as a fiber, which the database layer suspends while
// PostgreSQL answers, so a waiting handler never holds up the thread's other
// connections and no request changes threads.
//
// One connection goes: wait for the first byte of a request (idle time-out
// between requests), read the header (the read time-out, counted from the
// first byte, covers header and body), choose the body bound of the route the
// request will reach, read the body under that bound, run the chain in a
// fiber, write the reply (write time-out), and start over or close.
//
// A connection that waits for its next request holds no read buffer (and, as
// every connection outside its chain, no fiber stack): it waits for the socket
// to become readable, peeking one byte, and only then takes the buffer and
// reads. Bytes already read (a pipelined request) keep the connection busy.

#include "internal/web/server.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <sched.h>
#include <thread>
#include <unordered_map>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "internal/logger/logger.hpp"
#include "internal/util/fiber_asio.hpp"
#include "internal/util/text.hpp"
#include "internal/web/status_text.hpp"

namespace pos::web {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr std::size_t kHeaderLimit = 1 << 20;        // request line and headers
constexpr std::size_t kFirstRead = 8 * 1024;
constexpr auto kLingerTime = std::chrono::milliseconds(500);
constexpr auto kAcceptRetry = std::chrono::milliseconds(50);

constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

// The bytes a header name (a token) cannot hold.
constexpr std::array<bool, 256> kNotInToken = [] {
    std::array<bool, 256> t{};
    for (int b = 0; b < 256; ++b) {
        t[b] = b <= 0x20 || b >= 0x7f || std::string_view("()<>@,;:\\\"/[]?={}").find(static_cast<char>(b)) != std::string_view::npos;
    }
    return t;
}();

// Header names go out in their canonical form ("debug-id" -> "Debug-Id");
// a name with characters outside a token is left as it is.
void append_header_name(std::string& out, std::string_view name) {
    for (const char c : name) {
        if (kNotInToken[static_cast<unsigned char>(c)]) {
            out.append(name);
            return;
        }
    }
    const std::size_t from = out.size();
    out.append(name);
    bool upper = true;
    for (std::size_t i = from; i < out.size(); ++i) {
        char& c = out[i];
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        else if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        upper = c == '-';
    }
}

// Line breaks inside a value would split the header: they go out as blanks.
void append_header_value(std::string& out, std::string_view value) {
    const std::size_t from = out.size();
    out.append(value);
    if (!std::memchr(value.data(), '\r', value.size()) && !std::memchr(value.data(), '\n', value.size()) &&
        !std::memchr(value.data(), '\0', value.size())) {
        return;
    }
    for (std::size_t i = from; i < out.size(); ++i) {
        if (out[i] == '\r' || out[i] == '\n' || out[i] == '\0') out[i] = ' ';
    }
}

bool body_allowed(int status) { return !(status >= 100 && status < 200) && status != 204 && status != 304; }

void append_status_line(std::string& s, unsigned version, int status) {
    s += version == 10 ? "HTTP/1.0 " : "HTTP/1.1 ";
    s += std::to_string(status);
    s.push_back(' ');
    const std::string_view text = status_text(status);
    if (!text.empty()) s += text;
    else s += "status code " + std::to_string(status);
    s += "\r\n";
}

std::string status_line(unsigned version, int status) {
    std::string s;
    append_status_line(s, version, status);
    return s;
}

// A reply the server writes by itself (malformed request, body too large).
std::string plain_reply(int status, std::string_view content_type, std::string_view body) {
    std::string out = status_line(11, status);
    out += "Content-Type: ";
    out += content_type;
    out += "\r\nConnection: close\r\nContent-Length: ";
    out += std::to_string(body.size());
    out += "\r\n\r\n";
    out += body;
    return out;
}

std::string lower_first(std::string s) {
    if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z') s[0] = static_cast<char>(s[0] + 32);
    return s;
}

std::string endpoint_text(const tcp::endpoint& ep) {
    const auto addr = ep.address();
    std::string host = addr.to_string();
    if (addr.is_v6()) host = "[" + host + "]";
    return host + ":" + std::to_string(ep.port());
}

// The cores this process may run on.
unsigned usable_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

class Session;

struct Server::Impl {
    Impl(const Engine& e, ServerOptions o) : engine(e), opts(std::move(o)) {}

    const Engine& engine;
    ServerOptions opts;

    // Live connections; declared first so that it outlives everything below.
    std::mutex mu;
    std::condition_variable cv;
    std::unordered_map<Session*, std::weak_ptr<Session>> sessions;
    bool stopping = false;                 // under mu
    std::atomic<bool> stopping_flag{false};
    std::atomic<int> handling{0};          // chains running (in fibers)

    std::vector<std::unique_ptr<asio::io_context>> iocs;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
    std::vector<std::thread> threads;
    std::unique_ptr<tcp::acceptor> acceptor;
    std::unique_ptr<asio::steady_timer> accept_retry;
    std::size_t next_ioc = 0;              // used on the accepting thread only
    std::uint16_t bound_port = 0;
    bool running = false;

    bool remember(const std::shared_ptr<Session>& s);
    void forget(Session* s) {
        std::lock_guard lk(mu);
        sessions.erase(s);
        if (sessions.empty()) cv.notify_all();
    }
    void do_accept();
    void on_accept(beast::error_code ec, tcp::socket sock);
    void stop_threads();
    // On the accepting thread, or once the threads are stopped.
    void close_listener() {
        beast::error_code ec;
        if (acceptor) acceptor->close(ec);
        accept_retry->cancel();
    }
};

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(Server::Impl& srv, tcp::socket sock)
        : srv_(srv), stream_(std::move(sock)), idle_timer_(stream_.get_executor()), buffer_(kHeaderLimit + kFirstRead) {}
    ~Session() { srv_.forget(this); }

    asio::any_io_executor executor() { return stream_.get_executor(); }

    void start() {
        safely([&] {
            beast::error_code ec;
            auto ep = stream_.socket().remote_endpoint(ec);
            if (!ec) remote_ = endpoint_text(ep);
            if (srv_.stopping_flag.load()) return close();
            read_request();
        });
    }

    // Shutdown: a connection waiting for its next request is closed now; the
    // others close after their reply.
    void close_if_idle() {
        if (state_ == State::Idle) close();
    }

    void force_close() { close(); }

private:
    enum class State { Idle, Reading, Handling, Writing, Closed };
    using Parser = http::request_parser<http::string_body>;

    template <class F>
    void safely(F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            logger::Println("http: error serving " + remote_ + ": " + e.what());
            close();
        } catch (...) {
            logger::Println("http: error serving " + remote_ + ": unknown exception");
            close();
        }
    }

    void read_request() {
        parser_.reset();
        ctx_.reset();
        head_.clear();
        if (buffer_.size() > 0) {  // a pipelined request is already here
            state_ = State::Reading;
            if (!first_) stream_.expires_after(srv_.opts.read_timeout);
            return read_header();
        }
        wait_for_request();
    }

    // Idle: the read buffer and the reply head are given back (the parser and
    // the context went with the last request), and a peek of one byte (into
    // the session itself) waits for the next request, under the idle time-out,
    // or the read time-out before the first request.
    void wait_for_request() {
        state_ = State::Idle;
        buffer_.shrink_to_fit();  // empty: frees it
        std::string().swap(head_);
        body_ = {};
        idle_until_ = std::chrono::steady_clock::now() + (first_ ? srv_.opts.read_timeout : srv_.opts.idle_timeout);
        arm_idle_timer();
        stream_.socket().async_receive(asio::buffer(&peeked_, 1), tcp::socket::message_peek,
                                       [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                           self->safely([&] { self->on_readable(ec); });
                                       });
    }

    // The idle timer is left running while the connection is busy, so that a
    // request costs no timer work: a wait that fires before the deadline of
    // the current wait (the connection was busy meanwhile) waits again, and a
    // wait that would fire too late is replaced.
    void arm_idle_timer() {
        if (idle_timer_armed_ && idle_timer_.expiry() <= idle_until_) return;
        idle_timer_armed_ = true;
        idle_timer_.expires_at(idle_until_);  // cancels a wait that would come too late
        idle_timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
            self->safely([&] { self->on_idle_timer(ec); });
        });
    }

    void on_idle_timer(beast::error_code ec) {
        if (ec) return;  // closed, or replaced by an earlier wait
        const auto now = std::chrono::steady_clock::now();
        if (idle_timer_.expiry() > now) return;  // armed again after it fired: that wait decides
        idle_timer_armed_ = false;
        if (state_ != State::Idle) return;  // busy: going idle arms it again
        if (now < idle_until_) return arm_idle_timer();
        close();
    }

    void on_readable(beast::error_code ec) {
        if (ec || state_ == State::Closed) return close();  // end of stream, reset, closed while idle
        state_ = State::Reading;
        // Before the first request the read time-out counts from the accept.
        if (first_) stream_.expires_at(idle_until_);
        else stream_.expires_after(srv_.opts.read_timeout);
        buffer_.reserve(kFirstRead);
        read_header();
    }

    void read_header() {
        parser_ = std::make_unique<Parser>();
        parser_->header_limit(kHeaderLimit);
        parser_->body_limit(boost::none);  // chosen per route once the header is known
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                    self->safely([&] { self->on_header(ec); });
                                });
    }

    void on_header(beast::error_code ec) {
        first_ = false;
        if (ec) {
            if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
                return reply_and_close(plain_reply(431, "text/plain; charset=utf-8", "431 Request Header Fields Too Large"));
            }
            if (is_parse_error(ec)) return reply_and_close(bad_request());
            return close();  // end of stream, time-out, reset
        }
        auto& req = parser_->get();
        if (req.version() != 10 && req.version() != 11) {
            return reply_and_close(plain_reply(505, "text/plain; charset=utf-8",
                                               "505 HTTP Version Not Supported: unsupported protocol version"));
        }
        ctx_ = std::make_unique<Context>(std::string(req.method_string()), std::string(req.target()));
        if (!ctx_->valid_target()) return reply_and_close(bad_request());

        const std::size_t limit = srv_.engine.body_limit_for(ctx_->method(), ctx_->path());
        if (auto len = parser_->content_length(); len && *len > limit) return too_large();
        parser_->body_limit(limit);

        if (parser_->is_done()) return dispatch();
        if (req.version() == 11 && util::EqualFoldASCII(req[http::field::expect], "100-continue")) {
            return asio::async_write(stream_, asio::buffer(kContinue.data(), kContinue.size()),
                                     [self = shared_from_this()](beast::error_code ec2, std::size_t) {
                                         self->safely([&] {
                                             if (ec2) return self->close();
                                             self->read_body();
                                         });
                                     });
        }
        read_body();
    }

    void read_body() {
        http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->safely([&] { self->on_body(ec); });
        });
    }

    void on_body(beast::error_code ec) {
        if (ec) {
            if (ec == http::error::body_limit) return too_large();
            if (is_parse_error(ec)) return reply_and_close(bad_request());
            return close();
        }
        dispatch();
    }

    // A request the parser refused (as opposed to a connection that ended).
    static bool is_parse_error(const beast::error_code& ec) {
        static const auto& http_errors = http::make_error_code(http::error::bad_target).category();
        return ec.category() == http_errors && ec != http::error::end_of_stream && ec != http::error::partial_message;
    }

    static std::string bad_request() { return plain_reply(400, "text/plain; charset=utf-8", "400 Bad Request"); }

    void too_large() {
        reply_and_close(plain_reply(413, "application/json", R"({"error":"request body too large"})"));
    }

    // Runs the chain in a fiber on this connection's thread, then writes the reply.
    void dispatch() {
        state_ = State::Handling;
        stream_.expires_never();
        auto& req = parser_->get();
        std::vector<std::pair<std::string, std::string>> headers;
        headers.reserve(16);
        for (const auto& f : req) headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
        ctx_->set_request_headers(std::move(headers));
        ctx_->set_request_body(std::move(req.body()));
        ctx_->set_remote_address(remote_);
        version_ = req.version();
        keep_alive_ = req.keep_alive();
        head_request_ = req.method() == http::verb::head;

        srv_.handling.fetch_add(1);
        util::SpawnFiber(stream_.get_executor(), [self = shared_from_this()] { self->handle(); });
    }

    // In the request's fiber.
    void handle() {
        try {
            srv_.engine.serve(*ctx_);
            build_reply();
        } catch (const std::exception& e) {
            logger::Println("http: panic serving " + remote_ + ": " + e.what());
            internal_error();
        } catch (...) {
            logger::Println("http: panic serving " + remote_ + ": unknown exception");
            internal_error();
        }
        srv_.handling.fetch_sub(1);
        safely([&] { write_reply(); });
    }

    void internal_error() {
        head_ = status_line(version_, 500);
        close_after_ = !keep_alive_ || srv_.stopping_flag.load();
        if (close_after_ && version_ == 11) head_ += "Connection: close\r\n";
        if (!close_after_ && version_ == 10) head_ += "Connection: keep-alive\r\n";
        head_ += "Content-Length: 0\r\n\r\n";
        body_ = {};
    }

    void build_reply() {
        int status = ctx_->status();
        if (status < 100 || status > 999) status = 500;
        bool close = !keep_alive_ || srv_.stopping_flag.load();
        const std::string& body = ctx_->response_body();
        const bool with_body = body_allowed(status);

        std::string& h = head_;
        h.clear();
        h.reserve(128 + 64 * ctx_->response_headers().size());
        append_status_line(h, version_, status);
        for (const auto& [name, value] : ctx_->response_headers()) {
            if (util::EqualFoldASCII(name, "Content-Length") || util::EqualFoldASCII(name, "Transfer-Encoding")) continue;
            if (util::EqualFoldASCII(name, "Connection")) {
                if (util::EqualFoldASCII(value, "close")) close = true;
                continue;
            }
            append_header_name(h, name);
            h += ": ";
            append_header_value(h, value);
            h += "\r\n";
        }
        if (close && version_ == 11) h += "Connection: close\r\n";
        if (!close && version_ == 10) h += "Connection: keep-alive\r\n";
        if (with_body) {
            h += "Content-Length: ";
            h += std::to_string(body.size());
            h += "\r\n";
        }
        h += "\r\n";
        close_after_ = close;
        body_ = (with_body && !head_request_) ? std::string_view(body) : std::string_view();
    }

    void write_reply() {
        if (state_ == State::Closed) return;
        state_ = State::Writing;
        stream_.expires_after(srv_.opts.write_timeout);
        const std::array<asio::const_buffer, 2> bufs{asio::buffer(head_), asio::buffer(body_.data(), body_.size())};
        asio::async_write(stream_, bufs, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->safely([&] { self->on_written(ec); });
        });
    }

    void on_written(beast::error_code ec) {
        if (ec) return close();
        if (close_after_ || srv_.stopping_flag.load()) return close();
        read_request();
    }

    // Writes a reply of the server's own and closes; the rest of the request
    // may still be on its way, so it is read and dropped for a moment first,
    // so that the client sees the reply rather than a reset.
    void reply_and_close(std::string reply) {
        state_ = State::Writing;
        head_ = std::move(reply);
        stream_.expires_after(srv_.opts.write_timeout);
        asio::async_write(stream_, asio::buffer(head_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->safely([&] {
                if (ec) return self->close();
                self->linger();
            });
        });
    }

    void linger() {
        state_ = State::Closed;
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        buffer_.clear();
        stream_.expires_after(kLingerTime);
        drain();
    }

    void drain() {
        stream_.async_read_some(buffer_.prepare(kFirstRead), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->safely([&] {
                if (ec) return self->close();
                self->buffer_.clear();
                self->drain();
            });
        });
    }

    void close() {
        state_ = State::Closed;
        idle_timer_.cancel();
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        stream_.close();
    }

    Server::Impl& srv_;
    beast::tcp_stream stream_;
    asio::steady_timer idle_timer_;
    std::chrono::steady_clock::time_point idle_until_;  // the deadline of the current wait
    beast::flat_buffer buffer_;
    // The request being read and served; on the heap, so that an idle
    // connection is small.
    std::unique_ptr<Parser> parser_;
    std::unique_ptr<Context> ctx_;
    std::string remote_;
    State state_ = State::Idle;
    bool first_ = true;
    bool keep_alive_ = false;
    bool head_request_ = false;
    bool close_after_ = false;
    bool idle_timer_armed_ = false;
    char peeked_ = 0;  // the byte of the peek; the read takes it again
    unsigned version_ = 11;
    std::string head_;
    std::string_view body_;
};

// ---- Impl ----

bool Server::Impl::remember(const std::shared_ptr<Session>& s) {
    std::lock_guard lk(mu);
    if (stopping) return false;
    sessions.emplace(s.get(), s);
    return true;
}

void Server::Impl::do_accept() {
    auto& ioc = *iocs[next_ioc++ % iocs.size()];
    acceptor->async_accept(ioc, [this](beast::error_code ec, tcp::socket sock) { on_accept(ec, std::move(sock)); });
}

void Server::Impl::on_accept(beast::error_code ec, tcp::socket sock) {
    if (ec == asio::error::operation_aborted || !acceptor->is_open()) return;
    if (ec) {
        // Out of descriptors and the like: wait a little and go on accepting.
        logger::Println("http: Accept error: " + ec.message() + "; retrying in 50ms");
        accept_retry->expires_after(kAcceptRetry);
        accept_retry->async_wait([this](beast::error_code e) {
            if (!e && acceptor->is_open()) do_accept();
        });
        return;
    }
    beast::error_code ignored;
    sock.set_option(tcp::no_delay(true), ignored);
    auto s = std::make_shared<Session>(*this, std::move(sock));
    if (remember(s)) {
        auto ex = s->executor();
        asio::dispatch(ex, [s = std::move(s)] { s->start(); });
    }
    do_accept();
}

void Server::Impl::stop_threads() {
    if (!running) return;
    running = false;
    for (auto& g : guards) g.reset();
    for (auto& ioc : iocs) ioc->stop();
    for (auto& t : threads) t.join();
    threads.clear();
}

// ---- Server ----

Server::Server(const Engine& engine, ServerOptions options) : impl_(std::make_unique<Impl>(engine, std::move(options))) {
    const unsigned cores = usable_cores();
    const unsigned io = impl_->opts.io_threads ? impl_->opts.io_threads : cores;
    for (unsigned i = 0; i < io; ++i) {
        impl_->iocs.push_back(std::make_unique<asio::io_context>(1));
        impl_->guards.emplace_back(impl_->iocs.back()->get_executor());
    }
    impl_->accept_retry = std::make_unique<asio::steady_timer>(*impl_->iocs[0]);
}

Server::~Server() {
    if (!impl_) return;
    Impl& s = *impl_;
    {
        std::lock_guard lk(s.mu);
        s.stopping = true;
    }
    s.stopping_flag = true;
    s.stop_threads();
    s.close_listener();
    {
        std::vector<std::shared_ptr<Session>> live;
        {
            std::lock_guard lk(s.mu);
            for (auto& [p, w] : s.sessions) {
                if (auto sp = w.lock()) live.push_back(std::move(sp));
            }
        }
        for (auto& sp : live) sp->force_close();
    }
    if (s.handling.load() > 0) {
        // A chain is still running (the shutdown deadline passed): it keeps the
        // objects it uses; the process is about to end anyway.
        (void)impl_.release();
        return;
    }
    impl_.reset();
}

Status Server::listen() {
    Impl& s = *impl_;
    if (s.acceptor) return ok();
    const std::string& address = s.opts.address;
    std::string shown = (address.empty() || address == "0.0.0.0" || address == "::") ? "" : address;
    if (shown.find(':') != std::string::npos) shown = "[" + shown + "]";
    shown += ":" + std::to_string(s.opts.port);

    beast::error_code ec;
    const auto addr = asio::ip::make_address(address.empty() ? "0.0.0.0" : address, ec);
    if (ec) return fail(Error("listen tcp " + shown + ": lookup " + address + ": no such host"));
    const tcp::endpoint ep(addr, s.opts.port);
    auto acceptor = std::make_unique<tcp::acceptor>(*s.iocs[0]);
    acceptor->open(ep.protocol(), ec);
    if (ec) return fail(Error("listen tcp " + shown + ": socket: " + lower_first(ec.message())));
    acceptor->set_option(asio::socket_base::reuse_address(true), ec);
    acceptor->bind(ep, ec);
    if (ec) return fail(Error("listen tcp " + shown + ": bind: " + lower_first(ec.message())));
    acceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return fail(Error("listen tcp " + shown + ": listen: " + lower_first(ec.message())));
    s.bound_port = acceptor->local_endpoint(ec).port();
    s.acceptor = std::move(acceptor);
    return ok();
}

std::uint16_t Server::port() const { return impl_->bound_port; }

void Server::start() {
    Impl& s = *impl_;
    if (s.running || !s.acceptor) return;
    s.running = true;
    for (auto& ioc : s.iocs) {
        s.threads.emplace_back([io = ioc.get()] {
            for (;;) {
                try {
                    io->run();
                    return;
                } catch (const std::exception& e) {
                    logger::Println(std::string("http: ") + e.what());
                } catch (...) {
                    logger::Println("http: unknown exception");
                }
            }
        });
    }
    asio::post(*s.iocs[0], [&s] { s.do_accept(); });
}

Status Server::shutdown(std::chrono::steady_clock::duration deadline) {
    Impl& s = *impl_;
    const auto until = std::chrono::steady_clock::now() + deadline;
    std::vector<std::shared_ptr<Session>> live;
    {
        std::lock_guard lk(s.mu);
        s.stopping = true;
        s.stopping_flag = true;
        for (auto& [p, w] : s.sessions) {
            if (auto sp = w.lock()) live.push_back(std::move(sp));
        }
    }
    if (s.running) {
        asio::post(*s.iocs[0], [&s] { s.close_listener(); });
        for (auto& sp : live) {
            auto ex = sp->executor();
            asio::post(ex, [sp = std::move(sp)] { sp->close_if_idle(); });
        }
    }
    live.clear();

    std::unique_lock lk(s.mu);
    if (!s.cv.wait_until(lk, until, [&] { return s.sessions.empty(); })) {
        return fail(Error("context deadline exceeded"));
    }
    lk.unlock();
    s.stop_threads();
    // Stopping the threads can drop the posted close before it ran (and
    // without threads nothing was posted); with the threads gone the listener
    // is closed here, so no connection is taken once shutdown has returned.
    s.close_listener();
    return ok();
}

}  // namespace pos::web
