#pragma once
// One libpq connection in non-blocking pipeline mode (internal to the database
// layer). Every statement is sent with its own sync point, so a failure ends
// only that statement; results are matched to the statements in the order
// they were sent.

#include <libpq-fe.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>

#include "internal/util/error.hpp"

namespace pos::db {
class Params;
}

namespace pos::db::detail {

using Clock = std::chrono::steady_clock;

// A failure of a statement or of the link, with the driver's text.
struct Failure {
    std::string text;
    std::string sqlstate;
    bool broken = false;   // the link is gone (the statement may or may not have run)
};

Error to_error(const Failure& f);

// The exception a failing statement throws inside a repository's work.
class SqlError : public std::runtime_error {
public:
    explicit SqlError(Failure f) : std::runtime_error(f.text), failure(std::move(f)) {}
    Failure failure;
};

// One statement on its way: what to send, and what came back.
struct Request {
    const char* name = nullptr;    // prepared statement name; null: the unnamed statement
    std::string_view sql;
    const Params* params = nullptr;

    enum class Stage { Prepare, Exec, Sync };
    Stage stage = Stage::Exec;
    bool got = false;              // the current stage has its result
    bool done = false;
    bool retry = false;            // never sent: may be sent again on another connection
    std::shared_ptr<pg_result> result;
    std::optional<Failure> failure;
    std::function<void()> on_done;  // called once when done

    void reset() {
        stage = Stage::Exec;
        got = done = retry = false;
        result.reset();
        failure.reset();
        on_done = nullptr;
    }
};

class Connection {
public:
    // Connects without blocking a fiber (outside one, the thread waits).
    static Result<std::unique_ptr<Connection>> open(const std::string& dsn);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Puts the statement (with its prepare on first use) and its sync point
    // into libpq's buffer; false when the link failed.
    bool send(Request& q);
    // Hands complete results to the statements in flight.
    void process();
    // The link is gone: every statement in flight fails with it.
    void fail_all(const Failure& f);
    Failure link_failure() const;
    bool in_flight() const { return !inflight_.empty(); }
    bool bad() const { return broken || PQstatus(pg_) == CONNECTION_BAD; }

    // Runs one statement to its end with this connection to itself: a fiber
    // waits on the socket through its own I/O context, any other caller in poll().
    void run(Request& q);

    // Waiting on the socket from a fiber: the descriptor is bound to one I/O
    // context at a time and released when the connection goes back to the pool.
    // It holds a duplicate of libpq's socket, since libpq closes its own when the
    // link breaks: the number could then be reused by a new socket before the
    // descriptor is released, and releasing it would take that socket out of its
    // event loop.
    void attach(const boost::asio::any_io_executor& ex);
    void detach();
    boost::asio::posix::stream_descriptor& descriptor() { return *desc_; }

    // Holds back partial packets while a batch is written (TCP only).
    void cork(bool on);

    PGconn* raw() { return pg_; }
    int socket() const { return PQsocket(pg_); }

    bool broken = false;
    Clock::time_point born = Clock::now();

private:
    explicit Connection(PGconn* pg) : pg_(pg) {}
    bool wait(bool write);
    void complete(Request& q);

    PGconn* pg_;
    std::deque<Request*> inflight_;
    std::unordered_set<std::string> prepared_;
    std::optional<boost::asio::posix::stream_descriptor> desc_;
    boost::asio::any_io_executor desc_ex_;
};

}  // namespace pos::db::detail
