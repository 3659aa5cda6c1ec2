// The connection pool, the I/O threads' pipelined connections, sessions,
// transactions and column readers.
//
// Pool rules: at most max_open connections exist, those of the I/O threads
// included (callers wait for one to come back when the limit is reached; the
// I/O threads take at most half of the limit, so units of work always find
// room); at most max_idle stay open while unused; a connection older than
// max_lifetime is closed instead of being reused; a connection whose link
// broke is never reused.

#include "internal/db/database.hpp"

#include <libpq-fe.h>

#include <atomic>
#include <charconv>
#include <cstring>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <limits>
#include <list>
#include <mutex>
#include <stdexcept>

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include "internal/db/connection.hpp"
#include "internal/util/fiber_asio.hpp"

namespace pos::db {

namespace asio = boost::asio;
using detail::Clock;
using detail::Connection;
using detail::Failure;
using detail::Request;
using detail::SqlError;

namespace {

std::string trimmed(const char* what) {
    std::string s(what ? what : "");
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

std::atomic<std::uint64_t> next_core_id{1};

}  // namespace

// ---------------------------------------------------------------- the pool

struct Database::Core {
    std::uint64_t id = next_core_id.fetch_add(1);
    std::string dsn;
    PoolOptions options;

    // A fiber waiting for a connection; whoever claims it first (a release, or
    // the fiber's own deadline) resumes it.
    struct Waiter {
        std::atomic<bool> claimed{false};
        std::function<void()> resume;
    };

    std::mutex mu;
    std::condition_variable freed;
    std::deque<std::unique_ptr<Connection>> idle;   // most recently used at the back
    std::deque<std::shared_ptr<Waiter>> fiber_waiters;
    std::int64_t open = 0;                          // idle + leased + loop
    std::int64_t loop = 0;                          // the I/O threads' ones

    bool expired(const Connection& c) const {
        if (options.max_lifetime_s <= 0) return false;
        return Clock::now() - c.born >= std::chrono::seconds(options.max_lifetime_s);
    }
    bool limited() const { return options.max_open > 0; }
    Clock::time_point deadline(bool long_running) const {
        return Clock::now() + (long_running ? options.long_statement_timeout : options.statement_timeout);
    }

    // Called with mu held: wakes up to n waiters (after the caller unlocks).
    std::vector<std::function<void()>> take_waiters(std::size_t n) {
        std::vector<std::function<void()>> out;
        while (out.size() < n && !fiber_waiters.empty()) {
            auto w = std::move(fiber_waiters.front());
            fiber_waiters.pop_front();
            if (!w->claimed.exchange(true)) out.push_back(std::move(w->resume));
        }
        return out;
    }

    void wake(std::unique_lock<std::mutex>& lk, std::size_t n = 1) {
        auto ws = take_waiters(n);
        lk.unlock();
        if (n == 1) freed.notify_one();
        else freed.notify_all();
        for (auto& w : ws) w();
    }

    // Called with mu held: takes every idle connection whose link is gone out
    // of the pool (the caller closes them outside the lock).
    void sweep_locked(std::vector<std::unique_ptr<Connection>>& dead) {
        for (auto it = idle.begin(); it != idle.end();) {
            if ((*it)->check_link()) {
                ++it;
                continue;
            }
            dead.push_back(std::move(*it));
            it = idle.erase(it);
            --open;
        }
    }

    // A link broke somewhere: the database may have gone away under every
    // idle connection.
    void link_broke() {
        std::vector<std::unique_ptr<Connection>> dead;   // closed outside the lock
        std::unique_lock lk(mu);
        sweep_locked(dead);
        if (dead.empty()) return;
        wake(lk, dead.size());
    }

    Result<std::unique_ptr<Connection>> acquire(Clock::time_point deadline) {
        std::vector<std::unique_ptr<Connection>> to_close;  // closed outside the lock
        std::unique_lock lk(mu);
        for (;;) {
            while (!idle.empty()) {
                auto c = std::move(idle.back());
                idle.pop_back();
                if (expired(*c)) {
                    --open;
                    to_close.push_back(std::move(c));
                    continue;
                }
                if (!c->check_link()) {
                    --open;
                    to_close.push_back(std::move(c));
                    sweep_locked(to_close);
                    continue;
                }
                lk.unlock();
                return c;
            }
            if (!limited() || open < options.max_open) {
                ++open;
                break;
            }
            if (Clock::now() >= deadline) return fail(Error::internal(detail::timeout_failure().text));
            if (util::Fiber* f = util::Fiber::current()) {
                // Wait without holding up the thread's other fibers. The lock is
                // not held across the switch (each side takes its own), so what
                // was freed in between is looked at again before waiting.
                lk.unlock();
                auto w = std::make_shared<Waiter>();
                asio::steady_timer timer(util::executor_of(*f));
                f->suspend([&](std::function<void()> resume) {
                    std::unique_lock wait_lk(mu);
                    if (!idle.empty() || open < options.max_open) {
                        wait_lk.unlock();
                        resume();
                        return;
                    }
                    w->resume = std::move(resume);
                    fiber_waiters.push_back(w);
                    wait_lk.unlock();
                    timer.expires_at(deadline);
                    timer.async_wait([w](boost::system::error_code) {
                        if (!w->claimed.exchange(true)) w->resume();
                    });
                });
                timer.cancel();
                lk.lock();
            } else {
                freed.wait_until(lk, deadline);
            }
        }
        lk.unlock();
        to_close.clear();
        auto c = Connection::open(dsn, deadline);
        if (!c) {
            std::unique_lock relk(mu);
            --open;
            wake(relk);
            return fail(c.error());
        }
        return c;
    }

    void release(std::unique_ptr<Connection> c) {
        if (!c) return;
        c->detach();
        const bool broke = c->bad();
        const bool keep = !broke && !c->in_flight() && !expired(*c);
        {
            std::unique_lock lk(mu);
            if (keep && options.max_idle > 0 && static_cast<std::int64_t>(idle.size()) < options.max_idle) {
                idle.push_back(std::move(c));
            } else {
                --open;
            }
            wake(lk);
        }
        c.reset();   // closed here (when not kept), outside the lock
        if (broke) link_broke();
    }

    // An I/O thread asks for a connection of its own.
    bool reserve_loop() {
        std::unique_ptr<Connection> evicted;
        std::lock_guard lk(mu);
        if (limited()) {
            if (loop >= options.max_open / 2) return false;
            if (open >= options.max_open) {
                if (idle.empty()) return false;
                evicted = std::move(idle.front());   // the least recently used idle one makes room
                idle.pop_front();
                --open;
            }
        }
        ++open;
        ++loop;
        return true;
    }

    void loop_closed() {
        std::unique_lock lk(mu);
        --open;
        --loop;
        wake(lk);
    }
};

namespace {

// A leased connection that goes back to the pool when the lease ends.
class Lease {
public:
    Lease() = default;
    Lease(Database::Core* pool, std::unique_ptr<Connection> c) : pool_(pool), c_(std::move(c)) {}
    Lease(Lease&& o) noexcept : pool_(o.pool_), c_(std::move(o.c_)) {}
    Lease& operator=(Lease&& o) noexcept {
        reset();
        pool_ = o.pool_;
        c_ = std::move(o.c_);
        return *this;
    }
    ~Lease() { reset(); }
    void reset() {
        if (c_ && pool_) pool_->release(std::move(c_));
        c_.reset();
    }
    Connection& get() { return *c_; }
    explicit operator bool() const { return c_ != nullptr; }

private:
    Database::Core* pool_ = nullptr;
    std::unique_ptr<Connection> c_;
};

// ---------------------------------------------------------------- the I/O threads' connections

// The connection of one I/O thread: statements of the thread's fibers are
// queued during a turn of its loop and written together at the end of it
// (one push to the socket), each with its own sync point; results come back
// in order and resume their fibers. A read is always armed, so a link that
// breaks while idle is noticed at once, and the socket of a connection with
// nothing in flight is looked at once more before a batch is written to it;
// the next statement then opens a new connection. Statements already sent
// when the link broke fail; those not yet written are sent on the new
// connection. One timer watches the oldest statement in flight: past its
// deadline the connection is given up (see Connection::run).
class LoopConn : public std::enable_shared_from_this<LoopConn> {
public:
    LoopConn(std::shared_ptr<Database::Core> core, std::unique_ptr<Connection> c, asio::any_io_executor ex)
        : core_(std::move(core)), conn_(std::move(c)), ex_(std::move(ex)), timer_(ex_) {
        conn_->attach(ex_);
    }
    ~LoopConn() { close(); }

    const asio::any_io_executor& executor() const { return ex_; }
    bool usable() const { return conn_ != nullptr; }
    bool quiet() const { return conn_ && unsent_.empty() && !conn_->in_flight(); }
    bool expired() const { return conn_ && core_->expired(*conn_); }

    void start() { arm_read(); }

    void submit(Request* q) {
        unsent_.push_back(q);
        if (flush_posted_) return;
        flush_posted_ = true;
        asio::post(ex_, [self = shared_from_this()] { self->flush(); });
    }

    // Ends the connection; statements not yet written may go elsewhere.
    void close() { end(std::nullopt); }

private:
    // Ends the connection: statements in flight fail with why (or the link's
    // own failure), those not yet written are marked for another connection.
    // A connection that broke (why given) makes the pool look at its idle ones.
    void end(std::optional<Failure> why) {
        if (!conn_) return;
        conn_->fail_all(why ? *why : conn_->link_failure());
        while (!unsent_.empty()) {
            Request* q = unsent_.front();
            unsent_.pop_front();
            q->retry = true;
            q->done = true;
            if (q->on_done) {
                auto done = std::move(q->on_done);
                q->on_done = nullptr;
                done();
            }
        }
        timer_.cancel();
        conn_->detach();
        conn_.reset();
        core_->loop_closed();
        if (why) core_->link_broke();
    }
    void broke() { end(conn_->link_failure()); }

    void flush() {
        flush_posted_ = false;
        if (!conn_) return;
        // Nothing in flight: nothing would have told us if the link went away.
        if (!conn_->in_flight() && !conn_->check_link()) return broke();
        const bool batch = unsent_.size() > 1;
        if (batch) conn_->cork(true);
        while (!unsent_.empty()) {
            Request* q = unsent_.front();
            unsent_.pop_front();
            if (!conn_->send(*q)) {
                if (!q->done) {
                    // Partly written: it may not be sent again.
                    q->failure = conn_->link_failure();
                    q->done = true;
                    if (q->on_done) {
                        auto done = std::move(q->on_done);
                        q->on_done = nullptr;
                        done();
                    }
                }
                return broke();
            }
        }
        if (batch) conn_->cork(false);
        push();
        watch();
    }

    void push() {
        const int r = PQflush(conn_->raw());
        if (r < 0) return broke();
        if (r == 1 && !writing_) {
            writing_ = true;
            conn_->descriptor().async_wait(asio::posix::descriptor_base::wait_write,
                                           [self = shared_from_this()](boost::system::error_code ec) {
                                               self->writing_ = false;
                                               if (!self->conn_) return;
                                               if (ec) return self->broke();
                                               self->push();
                                           });
        }
        arm_read();
    }

    void arm_read() {
        if (reading_ || !conn_) return;
        reading_ = true;
        conn_->descriptor().async_wait(asio::posix::descriptor_base::wait_read,
                                       [self = shared_from_this()](boost::system::error_code ec) {
                                           self->reading_ = false;
                                           self->on_readable(ec);
                                       });
    }

    void on_readable(boost::system::error_code ec) {
        if (!conn_) return;
        if (ec || PQconsumeInput(conn_->raw()) == 0) return broke();
        conn_->process();
        if (conn_->bad()) return broke();
        arm_read();
    }

    // Arms the timer for the oldest deadline in flight unless it is armed
    // already; when it fires it looks again, so a busy connection re-arms it
    // about once per deadline span.
    void watch() {
        if (watching_ || !conn_) return;
        const Clock::time_point at = conn_->oldest_deadline();
        if (at == Clock::time_point::max()) return;
        watching_ = true;
        timer_.expires_at(at);
        timer_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
            self->watching_ = false;
            if (ec || !self->conn_) return;
            if (self->conn_->oldest_deadline() > Clock::now()) return self->watch();
            self->conn_->cancel_in_background();
            self->end(detail::timeout_failure());
        });
    }

    std::shared_ptr<Database::Core> core_;
    std::unique_ptr<Connection> conn_;
    asio::any_io_executor ex_;
    asio::steady_timer timer_;
    std::deque<Request*> unsent_;
    bool flush_posted_ = false;
    bool reading_ = false;
    bool writing_ = false;
    bool watching_ = false;
};

// The loop connections of this thread, one per database handle.
struct LoopSlot {
    std::uint64_t core_id = 0;
    std::shared_ptr<LoopConn> conn;
    bool connecting = false;
    bool refused = false;                           // no room was left for it
    std::vector<std::function<void()>> waiters;     // fibers waiting for the connect
};

struct LoopSlots {
    std::list<LoopSlot> slots;
    ~LoopSlots() {
        // The thread ends (its I/O context still exists): close its connections.
        for (auto& s : slots) {
            if (s.conn) s.conn->close();
        }
    }
    LoopSlot& find(std::uint64_t id) {
        for (auto& s : slots) {
            if (s.core_id == id) return s;
        }
        slots.emplace_back();
        slots.back().core_id = id;
        return slots.back();
    }
};
thread_local LoopSlots tl_loops;

// This thread's connection to the pool of core, opened on first use (giving up
// at the deadline); null when the fiber must take a pooled connection instead.
LoopConn* loop_for(const std::shared_ptr<Database::Core>& core, util::Fiber& f, Clock::time_point deadline) {
    const auto ex = util::executor_of(f);
    LoopSlot& slot = tl_loops.find(core->id);
    for (;;) {
        if (slot.conn && !slot.conn->usable()) slot.conn.reset();
        if (slot.conn) {
            if (slot.conn->executor() != ex) return nullptr;
            if (slot.conn->expired() && slot.conn->quiet()) {
                slot.conn->close();
                slot.conn.reset();
                continue;
            }
            return slot.conn.get();
        }
        if (slot.connecting) {
            f.suspend([&](std::function<void()> resume) { slot.waiters.push_back(std::move(resume)); });
            if (slot.refused) return nullptr;
            continue;
        }
        if (!core->reserve_loop()) return nullptr;
        slot.connecting = true;
        slot.refused = false;
        auto c = Connection::open(core->dsn, deadline);
        slot.connecting = false;
        if (c) {
            slot.conn = std::make_shared<LoopConn>(core, std::move(*c), ex);
            slot.conn->start();
        } else {
            slot.refused = true;
            core->loop_closed();
        }
        auto waiters = std::move(slot.waiters);
        slot.waiters.clear();
        for (auto& w : waiters) w();
        if (!slot.conn) return nullptr;
        return slot.conn.get();
    }
}

}  // namespace

// ---------------------------------------------------------------- sessions

namespace detail {

struct SessionState {
    std::shared_ptr<Database::Core> core;
    Connection* exclusive = nullptr;   // the carried transaction's connection
    bool* failed = nullptr;            // set when a statement fails inside the transaction
    Lease own;                         // autocommit on a pooled connection
};

}  // namespace detail

namespace {

Rows run_statement(detail::SessionState& st, const char* name, std::string_view sql, const Params& params,
                   bool long_running) {
    Request q;
    q.name = name;
    q.sql = sql;
    q.params = &params;
    q.deadline = st.core->deadline(long_running);
    if (st.exclusive) {
        st.exclusive->run(q);
    } else {
        bool done = false;
        util::Fiber* f = util::Fiber::current();
        if (f && !long_running && !st.own) {
            for (;;) {
                LoopConn* loop = loop_for(st.core, *f, q.deadline);
                if (!loop) break;
                q.reset();
                f->suspend([&](std::function<void()> resume) {
                    q.on_done = std::move(resume);
                    loop->submit(&q);
                });
                // Not written before its connection ended: sent again on
                // another one while there is time left.
                if (q.retry && Clock::now() < q.deadline) continue;
                if (q.retry) q.failure = detail::timeout_failure();
                done = true;
                break;
            }
        }
        if (!done) {
            if (!st.own) {
                auto c = st.core->acquire(q.deadline);
                if (!c) throw SqlError(Failure{c.error().text(), "", true});
                st.own = Lease(st.core.get(), std::move(*c));
            }
            q.reset();
            st.own.get().run(q);
        }
    }
    if (q.failure) {
        if (st.failed) *st.failed = true;
        throw SqlError(std::move(*q.failure));
    }
    return Rows(std::move(q.result));
}

// Runs a repository's work; a failing statement or another exception inside it
// becomes an Error. Nothing here waits inside a catch block (a fiber must not
// be suspended while it handles an exception).
Status call_work(detail::SessionState& st, const std::function<Status(Session&)>& work) {
    Session s(st);
    try {
        return work(s);
    } catch (const SqlError& e) {
        return fail(detail::to_error(e.failure));
    } catch (const std::exception& e) {
        return fail(Error::internal(trimmed(e.what())));
    }
}

}  // namespace

Rows Session::exec(std::string_view sql, const Params& params) { return run_statement(state_, nullptr, sql, params, false); }

Rows Session::exec(std::string_view sql, const Params& params, StatementKind kind) {
    return run_statement(state_, nullptr, sql, params, kind == StatementKind::LongRunning);
}

Rows Session::exec(const Statement& stmt, const Params& params) {
    return run_statement(state_, stmt.name().c_str(), stmt.sql(), params, stmt.long_running());
}

Rows Session::exec_prepared(const char* name, std::string_view sql, const Params& params) {
    return run_statement(state_, name, sql, params, false);
}

// ---------------------------------------------------------------- TxState

struct TxState::Impl {
    // Declaration order matters for destruction: a savepoint ends before its
    // parent, and the connection goes back last.
    std::shared_ptr<Database> db;
    std::shared_ptr<Database::Core> core;
    Lease lease;                        // set for an outer transaction
    std::shared_ptr<TxState> parent;    // set for a savepoint
    Connection* conn = nullptr;
    std::string savepoint_name;         // set for a savepoint
    bool done = false;
    bool failed = false;                // a statement failed inside it
    int savepoints = 0;                 // for unique savepoint names

    std::string next_savepoint_name() {
        TxState::Impl* root = this;
        while (root->parent) root = root->parent->impl_.get();
        return "pos_sp_" + std::to_string(++root->savepoints);
    }

    // Runs a transaction-control statement on the connection.
    std::optional<Failure> control(const std::string& sql) {
        Request q;
        q.sql = sql;
        q.deadline = core->deadline(false);
        conn->run(q);
        return q.failure;
    }

    void finish() noexcept {
        done = true;
        parent.reset();
        lease.reset();
    }

    void abort_now() noexcept {
        if (done) return;
        if (conn && !conn->bad()) {
            if (!savepoint_name.empty()) {
                if (control("ROLLBACK TO SAVEPOINT " + savepoint_name)) {
                    // The outer transaction can no longer commit.
                    if (parent) parent->impl_->failed = true;
                }
            } else if (control("ROLLBACK")) {
                conn->broken = true;
            }
        }
        finish();
    }
};

TxState::TxState(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TxState::~TxState() { impl_->abort_now(); }

bool TxState::finished() const { return impl_->done; }

Status TxState::commit() {
    auto& s = *impl_;
    if (s.done) return fail(Error::internal("sql: transaction has already been committed or rolled back"));
    if (s.failed) {
        s.abort_now();
        return fail(Error::internal(
            "current transaction is aborted, commands ignored until end of transaction block"));
    }
    auto failed = s.control(s.savepoint_name.empty() ? std::string("COMMIT")
                                                     : "RELEASE SAVEPOINT " + s.savepoint_name);
    if (failed) {
        Error err = detail::to_error(*failed);
        s.abort_now();
        return fail(std::move(err));
    }
    s.finish();
    return ok();
}

void TxState::rollback() noexcept { impl_->abort_now(); }

Result<std::shared_ptr<TxState>> TxState::savepoint() {
    auto& s = *impl_;
    if (s.done) return fail(Error::internal("sql: transaction has already been committed or rolled back"));
    auto child = std::make_unique<Impl>();
    child->db = s.db;
    child->core = s.core;
    child->conn = s.conn;
    child->savepoint_name = s.next_savepoint_name();
    // The savepoint keeps the outer transaction open while it lives.
    child->parent = shared_from_this();
    if (auto failed = s.control("SAVEPOINT " + child->savepoint_name)) {
        s.failed = true;
        child->finish();
        return fail(detail::to_error(*failed));
    }
    return std::shared_ptr<TxState>(new TxState(std::move(child)));
}

// ---------------------------------------------------------------- Params

Params& Params::add(std::nullopt_t) {
    values_.emplace_back(std::nullopt);
    return *this;
}

Params& Params::add(std::string v) {
    values_.emplace_back(std::move(v));
    return *this;
}

Params& Params::add(bool v) {
    values_.emplace_back(v ? "true" : "false");
    return *this;
}

Params& Params::add(std::int64_t v) {
    values_.emplace_back(std::to_string(v));
    return *this;
}

Params& Params::add(double v) {
    if (v != v) return add(std::string("NaN"));
    if (v == std::numeric_limits<double>::infinity()) return add(std::string("Infinity"));
    if (v == -std::numeric_limits<double>::infinity()) return add(std::string("-Infinity"));
    // The shortest text that reads back as the same double.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    values_.emplace_back(std::string(buf, res.ptr));
    return *this;
}

Params& Params::add(const util::Uuid& v) {
    values_.emplace_back(util::to_string(v));
    return *this;
}

Params& Params::add(const util::Timestamp& v) {
    values_.emplace_back(util::to_pg_text(v));
    return *this;
}

Params& Params::add_json(const util::JsonMap& v) {
    auto text = util::to_json_text(util::Json(v));
    if (text) {
        values_.emplace_back(std::move(*text));
    } else {
        // A NaN or infinity inside the map: the library writes those as null.
        values_.emplace_back(v.dump(-1, ' ', false, util::JsonMap::error_handler_t::replace));
    }
    return *this;
}

// ---------------------------------------------------------------- Database

Result<std::shared_ptr<Database>> Database::open(std::string dsn, PoolOptions options) {
    if (auto st = CheckStatementRegistry(); !st) return fail(st.error());
    std::shared_ptr<Database> db(new Database());
    db->core_ = std::make_shared<Core>();
    db->core_->dsn = std::move(dsn);
    // The pool limits apply from the start; the ping's connection is then
    // kept or closed by them like any other.
    db->core_->options = options;

    auto c = db->core_->acquire(db->core_->deadline(false));
    if (!c) return fail(c.error());
    Lease lease(db->core_.get(), std::move(*c));
    Request q;
    q.sql = "SELECT 1";
    q.deadline = db->core_->deadline(false);
    lease.get().run(q);
    if (q.failure) {
        lease.get().broken = true;
        return fail(Error::internal(q.failure->text));
    }
    return db;
}

Database::~Database() {
    if (!core_) return;
    std::deque<std::unique_ptr<Connection>> idle;
    {
        std::lock_guard lock(core_->mu);
        idle.swap(core_->idle);
        core_->open -= static_cast<std::int64_t>(idle.size());
    }
}

Database::Counts Database::counts() const {
    std::lock_guard lock(core_->mu);
    return Counts{core_->open, core_->loop, static_cast<std::int64_t>(core_->idle.size())};
}

Result<std::shared_ptr<TxState>> Database::begin() {
    // A connection can leave the pool just before its link is seen to break.
    // Nothing has run on it when BEGIN fails that way, so the unit of work
    // begins once more, on another connection; any other failure is returned.
    for (int attempt = 0;; ++attempt) {
        auto c = core_->acquire(core_->deadline(false));
        if (!c) return fail(c.error());
        auto st = std::make_unique<TxState::Impl>();
        st->db = shared_from_this();
        st->core = core_;
        st->lease = Lease(core_.get(), std::move(*c));
        st->conn = &st->lease.get();
        if (auto failed = st->control("BEGIN")) {
            const bool link_gone = !failed->timed_out && (failed->broken || st->conn->bad());
            st->conn->broken = true;
            st->finish();
            if (link_gone && attempt == 0) continue;
            return fail(detail::to_error(*failed));
        }
        return std::shared_ptr<TxState>(new TxState(std::move(st)));
    }
}

Status Database::run_erased(const appcontext::Context& ctx, bool own_tx,
                            const std::function<Status(Session&)>& work) {
    if (const auto& carried = ctx.transaction()) {
        auto& t = *carried->impl_;
        if (t.done) return fail(Error::internal("sql: transaction has already been committed or rolled back"));
        if (!own_tx) {
            // PostgreSQL refuses everything after a failed statement until the
            // transaction ends; a failure marks it so that it cannot commit.
            detail::SessionState st{core_, t.conn, &t.failed, {}};
            return call_work(st, work);
        }
        auto sp = carried->savepoint();
        if (!sp) return fail(sp.error());
        auto& p = *(*sp)->impl_;
        detail::SessionState st{core_, p.conn, &p.failed, {}};
        Status result = call_work(st, work);
        if (!result) {
            (*sp)->rollback();
            return result;
        }
        return (*sp)->commit();
    }

    if (!own_tx) {
        detail::SessionState st{core_, nullptr, nullptr, {}};
        return call_work(st, work);
    }
    auto tx = begin();
    if (!tx) return fail(tx.error());
    auto& t = *(*tx)->impl_;
    detail::SessionState st{core_, t.conn, &t.failed, {}};
    Status result = call_work(st, work);
    if (!result) {
        (*tx)->rollback();
        return result;
    }
    return (*tx)->commit();
}

// ---------------------------------------------------------------- rows

std::size_t Rows::size() const { return res_ ? static_cast<std::size_t>(PQntuples(res_.get())) : 0; }

std::int64_t Rows::affected_rows() const {
    if (!res_) return 0;
    const char* n = PQcmdTuples(res_.get());
    std::int64_t out = 0;
    if (n && *n) std::from_chars(n, n + std::strlen(n), out);
    return out;
}

std::size_t Row::size() const { return res_ ? static_cast<std::size_t>(PQnfields(res_.get())) : 0; }

int Row::column(const char* name) const {
    const int i = res_ ? PQfnumber(res_.get(), name) : -1;
    if (i < 0) throw std::out_of_range(std::string("column \"") + name + "\" does not exist in the result");
    if (index_ < 0 || index_ >= PQntuples(res_.get())) throw std::out_of_range("row index out of range");
    return i;
}

bool Row::is_null(int col) const { return PQgetisnull(res_.get(), index_, col) != 0; }

std::string_view Row::text(int col) const {
    if (is_null(col)) return {};
    return std::string_view(PQgetvalue(res_.get(), index_, col),
                            static_cast<std::size_t>(PQgetlength(res_.get(), index_, col)));
}

// ---------------------------------------------------------------- readers

namespace {

// The text of a column, or nullopt for NULL.
std::optional<std::string_view> field(const Row& r, const char* col) {
    const int i = r.column(col);
    if (r.is_null(i)) return std::nullopt;
    return r.text(i);
}

}  // namespace

std::int64_t first_int(const Rows& rows) {
    if (rows.empty()) return 0;
    const Row r = rows[0];
    if (r.empty() || r.is_null(0)) return 0;
    const std::string_view t = r.text(0);
    std::int64_t out = 0;
    auto res = std::from_chars(t.data(), t.data() + t.size(), out);
    if (res.ec != std::errc() || res.ptr != t.data() + t.size()) {
        throw std::runtime_error("cannot read \"" + std::string(t) + "\" as an integer");
    }
    return out;
}

bool is_null(const Row& r, const char* col) { return r.is_null(r.column(col)); }

std::string get_text(const Row& r, const char* col) {
    auto f = field(r, col);
    return f ? std::string(*f) : std::string();
}

std::optional<std::string> get_opt_text(const Row& r, const char* col) {
    auto f = field(r, col);
    if (!f) return std::nullopt;
    return std::string(*f);
}

std::int64_t get_int(const Row& r, const char* col) {
    auto v = get_opt_int(r, col);
    return v ? *v : 0;
}

std::optional<std::int64_t> get_opt_int(const Row& r, const char* col) {
    auto f = field(r, col);
    if (!f) return std::nullopt;
    std::int64_t out = 0;
    const char* b = f->data();
    const char* e = b + f->size();
    auto res = std::from_chars(b, e, out);
    if (res.ec != std::errc() || res.ptr != e) {
        throw std::runtime_error("cannot read \"" + std::string(*f) + "\" of column " + col + " as an integer");
    }
    return out;
}

double get_double(const Row& r, const char* col) {
    auto v = get_opt_double(r, col);
    return v ? *v : 0.0;
}

std::optional<double> get_opt_double(const Row& r, const char* col) {
    auto f = field(r, col);
    if (!f) return std::nullopt;
    // NUMERIC arrives as its decimal text ("12.500"); from_chars reads it
    // without regard to the process locale.
    double out = 0;
    const char* b = f->data();
    const char* e = b + f->size();
    auto res = std::from_chars(b, e, out);
    if (res.ec == std::errc::result_out_of_range) return std::stod(std::string(b, e));
    if (res.ec != std::errc() || res.ptr != e) {
        throw std::runtime_error("cannot read \"" + std::string(*f) + "\" of column " + col + " as a number");
    }
    return out;
}

bool get_bool(const Row& r, const char* col) {
    auto f = field(r, col);
    if (!f) return false;
    return *f == "t" || *f == "true" || *f == "1";
}

util::Uuid get_uuid(const Row& r, const char* col) {
    auto f = field(r, col);
    if (!f) return util::nil_uuid();
    return util::parse_uuid_or_nil(*f);
}

std::optional<util::Uuid> get_opt_uuid(const Row& r, const char* col) {
    auto f = field(r, col);
    if (!f) return std::nullopt;
    return util::parse_uuid_or_nil(*f);
}

util::Timestamp get_time(const Row& r, const char* col) {
    auto v = get_opt_time(r, col);
    return v ? *v : util::Timestamp{};
}

std::optional<util::Timestamp> get_opt_time(const Row& r, const char* col) {
    auto f = field(r, col);
    if (!f) return std::nullopt;
    auto t = util::parse_pg_timestamptz(*f);
    if (!t) throw std::runtime_error(t.error().text());
    return *t;
}

Result<util::JsonMap> get_metadata(const Row& r, const char* col) {
    auto f = field(r, col);
    if (!f) return util::JsonMap::object();
    try {
        return util::JsonMap::parse(*f);
    } catch (const std::exception& e) {
        return fail(Error::internal(e.what()));
    }
}

}  // namespace pos::db
