// Sessions, transactions and the database handle: where a repository's
// statements run (the thread's pipelined connection, a leased one, or the
// carried transaction's), and how units of work begin and end.

#include "internal/db/database.hpp"

#include <libpq-fe.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "internal/db/connection.hpp"
#include "internal/db/loop_connection.hpp"
#include "internal/db/pool.hpp"
#include "internal/util/fiber.hpp"

namespace pos::db {

using detail::Clock;
using detail::Connection;
using detail::Failure;
using detail::Lease;
using detail::LoopConn;
using detail::Request;
using detail::SqlError;

namespace {

std::string trimmed(const char* what) {
    std::string s(what ? what : "");
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace

// ---------------------------------------------------------------- transactions

namespace {

// Transaction control runs prepared like every other statement; the savepoint
// statements carry their savepoint's name and go unnamed.
const Statement kBegin{"tx_begin", "BEGIN"};
const Statement kCommit{"tx_commit", "COMMIT"};
const Statement kRollback{"tx_rollback", "ROLLBACK"};

constexpr const char* kAbortedText = "current transaction is aborted, commands ignored until end of transaction block";

void set_statement(Request& q, const Statement& stmt, Clock::time_point deadline) {
    q.name = stmt.name().c_str();
    q.sql = stmt.sql();
    q.deadline = deadline;
}

}  // namespace

struct TxState::Impl {
    // Declaration order matters for destruction: a savepoint ends before its
    // parent, and the connection goes back last.
    std::shared_ptr<Database> db;
    std::shared_ptr<Database::Core> core;
    // Statements sent without waiting (BEGIN, Session::queue) whose failure has
    // not been looked at yet, in the order sent. Only the outer transaction's.
    std::deque<std::shared_ptr<Request>> queued;
    Lease lease;                        // set for an outer transaction
    std::shared_ptr<TxState> parent;    // set for a savepoint
    Connection* conn = nullptr;         // the outer transaction's connection
    std::string savepoint_name;         // set for a savepoint
    bool done = false;
    bool failed = false;                // a statement failed inside it
    bool begin_pending = false;         // BEGIN goes out with the first statement
    int savepoints = 0;                 // for unique savepoint names

    // The outer transaction, which holds the connection (for a savepoint, its
    // parents keep it alive).
    Impl& root() {
        Impl* r = this;
        while (r->parent) r = r->parent->impl_.get();
        return *r;
    }

    std::string next_savepoint_name() { return "pos_sp_" + std::to_string(++root().savepoints); }

    // The outer transaction's own: BEGIN, when it has not gone out yet, is
    // queued ahead of the next statement, so that both travel in one write.
    void send_begin() {
        if (!begin_pending) return;
        begin_pending = false;
        auto q = std::make_shared<Request>();
        set_statement(*q, kBegin, core->deadline(false));
        conn->queue(*q);
        queued.push_back(std::move(q));
    }

    // The first failure among the queued statements that have their answer;
    // those are then forgotten. Answers come in order, so after a statement
    // was waited for, everything queued before it has one.
    std::optional<Failure> take_queued_failure() {
        std::optional<Failure> first;
        while (!queued.empty() && queued.front()->done) {
            if (!first && queued.front()->failure) first = queued.front()->failure;
            queued.pop_front();
        }
        return first;
    }

    // The outer transaction's own: queues a statement on the connection.
    void queue(const std::shared_ptr<Request>& q) {
        send_begin();
        conn->queue(*q);
        q->params = nullptr;   // in libpq's buffer now
        queued.push_back(q);
    }

    // The outer transaction's own: runs q after what is queued and waits for it.
    // A failure of a queued statement is q's failure: PostgreSQL ran nothing of
    // the transaction after it, and it names the cause.
    //
    // When BEGIN went out in the same write and failed on a broken link,
    // nothing of the unit of work has run (had BEGIN and q reached the server,
    // the transaction died with the link), so both are sent once more on another
    // connection. A unit whose first statement was queued does not begin again.
    void run(Request& q) {
        for (int attempt = 0;; ++attempt) {
            std::shared_ptr<Request> begin;
            if (begin_pending && queued.empty()) {
                send_begin();
                begin = queued.back();
            } else {
                send_begin();
            }
            conn->run(q);
            auto queued_failure = take_queued_failure();
            if (begin && attempt == 0 && begin->failure && !begin->failure->timed_out &&
                (begin->failure->broken || conn->bad())) {
                conn->broken = true;
                auto c = core->acquire(core->deadline(false));
                if (!c) {
                    q.failure = Failure{c.error().text(), "", true};
                    return;
                }
                lease = Lease(core.get(), std::move(*c));
                conn = &lease.get();
                begin_pending = true;
                q.reset();
                continue;
            }
            if (queued_failure) {
                q.failure = std::move(queued_failure);
                q.result.reset();
            }
            return;
        }
    }

    // Runs a transaction-control statement (unnamed when stmt is null).
    std::optional<Failure> control(const Statement* stmt, const std::string& sql) {
        Request q;
        if (stmt) set_statement(q, *stmt, core->deadline(false));
        else q.sql = sql, q.deadline = core->deadline(false);
        root().run(q);
        return q.failure;
    }

    // A rollback: what was queued is undone with it, failures and all.
    std::optional<Failure> roll_back(const Statement* stmt, const std::string& sql) {
        auto& r = root();
        Request q;
        if (stmt) set_statement(q, *stmt, core->deadline(false));
        else q.sql = sql, q.deadline = core->deadline(false);
        r.conn->run(q);
        (void)r.take_queued_failure();
        return q.failure;
    }

    void finish() noexcept {
        done = true;
        parent.reset();
        lease.reset();
        queued.clear();
    }

    void abort_now() noexcept {
        if (done) return;
        auto& r = root();
        // Nothing was sent for a transaction whose BEGIN is still to go out.
        if (r.conn && !r.conn->bad() && !r.begin_pending) {
            if (!savepoint_name.empty()) {
                if (roll_back(nullptr, "ROLLBACK TO SAVEPOINT " + savepoint_name)) {
                    // The outer transaction can no longer commit.
                    if (parent) parent->impl_->failed = true;
                }
            } else if (roll_back(&kRollback, {})) {
                r.conn->broken = true;
            }
        }
        finish();
    }
};

// ---------------------------------------------------------------- sessions

namespace detail {

struct SessionState {
    std::shared_ptr<Database::Core> core;
    TxState::Impl* tx = nullptr;   // the carried transaction (or savepoint)
    Lease own;                     // autocommit on a pooled connection
};

}  // namespace detail

namespace {

[[noreturn]] void throw_failed(detail::SessionState& st, Failure f) {
    if (st.tx) st.tx->failed = true;
    throw SqlError(std::move(f));
}

std::shared_ptr<pg_result> run_statement(detail::SessionState& st, const char* name, std::string_view sql,
                                         const Params& params, bool long_running) {
    Request q;
    q.name = name;
    q.sql = sql;
    q.params = &params;
    q.deadline = st.core->deadline(long_running);
    if (st.tx) {
        st.tx->root().run(q);
    } else {
        bool done = false;
        util::Fiber* f = util::Fiber::current();
        if (f && !long_running && !st.own) {
            for (;;) {
                LoopConn* loop = detail::loop_for(st.core, *f, q.deadline);
                if (!loop) break;
                q.reset();
                f->suspend([&](std::function<void()> resume) {
                    q.on_done = std::move(resume);
                    detail::submit(*loop, &q);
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
    if (q.failure) throw_failed(st, std::move(*q.failure));
    return std::move(q.result);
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

Rows Session::exec(std::string_view sql, const Params& params) {
    return Rows(run_statement(state_, nullptr, sql, params, false));
}

Rows Session::exec(std::string_view sql, const Params& params, StatementKind kind) {
    return Rows(run_statement(state_, nullptr, sql, params, kind == StatementKind::LongRunning));
}

Rows Session::exec(const Statement& stmt, const Params& params) {
    return Rows(run_statement(state_, stmt.name().c_str(), stmt.sql(), params, stmt.long_running()));
}

Rows Session::exec_prepared(const char* name, std::string_view sql, const Params& params) {
    return Rows(run_statement(state_, name, sql, params, false));
}

Queued Session::queue(const Statement& stmt, const Params& params) {
    auto q = std::make_shared<Request>();
    if (!state_.tx || stmt.long_running()) {
        // Nothing to send it ahead of: it runs now, and its rows wait in the handle.
        q->result = run_statement(state_, stmt.name().c_str(), stmt.sql(), params, stmt.long_running());
        q->done = true;
        return Queued(std::move(q), &state_);
    }
    set_statement(*q, stmt, state_.core->deadline(false));
    q->params = &params;
    state_.tx->root().queue(q);
    return Queued(std::move(q), &state_);
}

Rows Queued::rows() {
    if (state_->tx) {
        auto& root = state_->tx->root();
        if (!q_->done && root.conn) root.conn->finish(*q_);
        if (auto f = root.take_queued_failure()) throw_failed(*state_, std::move(*f));
    }
    if (q_->failure) throw_failed(*state_, *q_->failure);
    return Rows(q_->result);
}

Ahead Database::queue_erased(const appcontext::Context& ctx, const Statement& stmt, const Params& params) {
    Ahead a;
    const auto& carried = ctx.transaction();
    if (!carried || carried->impl_->done || stmt.long_running()) {
        // Nothing to send it ahead of (or no open unit to send it in): it runs now.
        a.answer_ = run<Rows>(ctx, [&](Session& s) -> Result<Rows> { return s.exec(stmt, params); });
        return a;
    }
    auto q = std::make_shared<Request>();
    set_statement(*q, stmt, core_->deadline(false));
    q->params = &params;
    carried->impl_->root().queue(q);
    a.tx_ = carried;
    a.q_ = std::move(q);
    return a;
}

Result<Rows> Ahead::rows() {
    if (answer_) return *answer_;
    auto& t = *tx_->impl_;
    auto& root = t.root();
    if (!q_->done && (root.done || !root.conn)) {
        answer_ = fail(Error::internal("sql: transaction has already been committed or rolled back"));
        return *answer_;
    }
    if (!q_->done) root.conn->finish(*q_);
    std::optional<Failure> failure = root.take_queued_failure();
    if (!failure && q_->failure) failure = q_->failure;
    if (failure) {
        t.failed = true;
        answer_ = fail(detail::to_error(*failure));
    } else {
        answer_ = Rows(q_->result);
    }
    q_.reset();
    tx_.reset();
    return *answer_;
}

// ---------------------------------------------------------------- TxState

TxState::TxState(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TxState::~TxState() { impl_->abort_now(); }

bool TxState::finished() const { return impl_->done; }

Status TxState::commit() {
    auto& s = *impl_;
    if (s.done) return fail(Error::internal("sql: transaction has already been committed or rolled back"));
    if (s.failed) {
        s.abort_now();
        return fail(Error::internal(kAbortedText));
    }
    if (s.savepoint_name.empty() && s.begin_pending) {   // nothing was sent: nothing to commit
        s.finish();
        return ok();
    }
    Request q;
    const std::string release = s.savepoint_name.empty() ? std::string() : "RELEASE SAVEPOINT " + s.savepoint_name;
    if (release.empty()) set_statement(q, kCommit, s.core->deadline(false));
    else q.sql = release, q.deadline = s.core->deadline(false);
    s.root().run(q);
    // COMMIT of a transaction that PostgreSQL had aborted answers ROLLBACK.
    if (!q.failure && release.empty() && q.result && std::string_view(PQcmdStatus(q.result.get())) == "ROLLBACK") {
        q.failure = Failure{kAbortedText, "25P02", false};
    }
    if (q.failure) {
        Error err = detail::to_error(*q.failure);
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
    const std::string name = s.next_savepoint_name();
    if (auto failed = s.control(nullptr, "SAVEPOINT " + name)) {
        s.failed = true;
        return fail(detail::to_error(*failed));
    }
    auto child = std::make_unique<Impl>();
    child->db = s.db;
    child->core = s.core;
    child->savepoint_name = name;
    // The savepoint keeps the outer transaction open while it lives.
    child->parent = shared_from_this();
    return std::shared_ptr<TxState>(new TxState(std::move(child)));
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
    // The connection is taken now; BEGIN goes out with the unit's first
    // statement (see TxState::Impl::run, which begins once more on another
    // connection when BEGIN meets a link that broke under it).
    auto c = core_->acquire(core_->deadline(false));
    if (!c) return fail(c.error());
    auto st = std::make_unique<TxState::Impl>();
    st->db = shared_from_this();
    st->core = core_;
    st->lease = Lease(core_.get(), std::move(*c));
    st->conn = &st->lease.get();
    st->begin_pending = true;
    return std::shared_ptr<TxState>(new TxState(std::move(st)));
}

Status Database::run_erased(const appcontext::Context& ctx, bool own_tx,
                            const std::function<Status(Session&)>& work) {
    if (const auto& carried = ctx.transaction()) {
        auto& t = *carried->impl_;
        if (t.done) return fail(Error::internal("sql: transaction has already been committed or rolled back"));
        if (!own_tx) {
            // PostgreSQL refuses everything after a failed statement until the
            // transaction ends; a failure marks it so that it cannot commit.
            detail::SessionState st{core_, &t, {}};
            return call_work(st, work);
        }
        auto sp = carried->savepoint();
        if (!sp) return fail(sp.error());
        detail::SessionState st{core_, (*sp)->impl_.get(), {}};
        Status result = call_work(st, work);
        if (!result) {
            (*sp)->rollback();
            return result;
        }
        return (*sp)->commit();
    }

    if (!own_tx) {
        detail::SessionState st{core_, nullptr, {}};
        return call_work(st, work);
    }
    auto tx = begin();
    if (!tx) return fail(tx.error());
    detail::SessionState st{core_, (*tx)->impl_.get(), {}};
    Status result = call_work(st, work);
    if (!result) {
        (*tx)->rollback();
        return result;
    }
    return (*tx)->commit();
}

}  // namespace pos::db
