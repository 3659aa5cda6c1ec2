#pragma once
// One libpq connection in non-blocking pipeline mode (internal to the database
// layer). Every statement is sent with its own sync point, so a failure ends
// only that statement; results are matched to the statements in the order
// they were sent.

#include <libpq-fe.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>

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
    bool timed_out = false;  // no answer before the deadline; the connection was given up
};

Error to_error(const Failure& f);

// What a statement that found no answer before its deadline fails with.
Failure timeout_failure();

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
    // false: sent without a sync point of its own (queued inside a transaction,
    // see Connection::queue); it is done once its own result is in.
    bool sync = true;
    bool got = false;              // the current stage has its result
    bool done = false;
    bool retry = false;            // never sent: may be sent again on another connection
    std::shared_ptr<pg_result> result;
    std::optional<Failure> failure;
    std::function<void()> on_done;  // called once when done
    // Past it, the statement is given up (reset() keeps it: it covers every try).
    Clock::time_point deadline = Clock::time_point::max();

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
    // Connects without blocking a fiber (outside one, the thread waits), giving
    // up at the deadline.
    static Result<std::unique_ptr<Connection>> open(const std::string& dsn,
                                                    Clock::time_point deadline = Clock::time_point::max());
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
    // Looks at an idle connection's socket without a round trip: reads what
    // arrived while it was idle (the error a server sends as it shuts down, the
    // end of the stream) and tells whether the link is still there. A link that
    // is gone marks the connection broken.
    bool check_link();
    // The earliest deadline among the statements in flight (max() when none).
    Clock::time_point oldest_deadline() const;
    // Asks the server to cancel what this connection is running, from a thread
    // of its own: the request waits for the server, which may not answer.
    void cancel_in_background();

    // Runs one statement to its end with this connection to itself: a fiber
    // waits on the socket through its own I/O context, any other caller in
    // poll(). Past the statement's deadline it is cancelled and the connection
    // is given up (broken), since what it runs is no longer known.
    void run(Request& q);

    // Inside a transaction: puts the statement into libpq's buffer without a
    // sync point and without writing; the next statement that is waited for
    // carries it to the server in the same write. When it fails, PostgreSQL
    // skips what follows up to that sync point (each gets an aborted result),
    // which inside a transaction fails nothing that would not fail anyway.
    void queue(Request& q);
    // Waits for a queued statement's answer (asking the server to flush what it
    // holds when no sync point follows it yet).
    void finish(Request& q);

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

    enum class Ready { Yes, TimedOut, Failed };

private:
    explicit Connection(PGconn* pg) : pg_(pg) {}
    Ready wait(bool write, Clock::time_point deadline);
    void watch_deadline(Clock::time_point deadline);
    void complete(Request& q);
    void queue_or_send(Request& q);
    void lose(Request& q, const Failure& f);

    PGconn* pg_;
    std::deque<Request*> inflight_;
    // The names prepared on this connection; looked up by a statement's name
    // without copying it.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_set<std::string, NameHash, std::equal_to<>> prepared_;
    std::optional<boost::asio::posix::stream_descriptor> desc_;
    boost::asio::any_io_executor desc_ex_;

    // The deadline of a fiber's wait: one timer per attachment, armed for the
    // current wait's deadline only when it is not armed for an earlier one
    // already, so that a run of statements re-arms it about once per deadline
    // span instead of once per statement. The timer's handler finds the
    // connection through watch_, which detach() clears.
    struct Watch {
        Connection* conn;
    };
    std::optional<boost::asio::steady_timer> timer_;
    std::shared_ptr<Watch> watch_;
    Clock::time_point timer_at_{};
    Clock::time_point wait_deadline_ = Clock::time_point::max();
    std::uint64_t timer_gen_ = 0;
    bool timer_armed_ = false;
    bool waiting_ = false;
    bool timed_out_ = false;
};

}  // namespace pos::db::detail
