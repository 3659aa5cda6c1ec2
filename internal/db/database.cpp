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

}  // namespace pos::db
