#pragma once
// The one shared database handle over libpq's asynchronous interface, and the
// rule by which every repository operation runs inside the transaction its
// context carries (a savepoint when it needs its own) or else in autocommit.
//
// Where statements go:
// - inside a fiber (a request handler on an I/O thread), autocommit statements
//   are pipelined on that thread's own connection: each ends at its own sync
//   point, so one that fails never aborts its neighbours, and the fiber is
//   suspended while PostgreSQL answers;
// - a unit of work (TxManager, begin) takes a connection of its own for the
//   whole transaction; so does a statement marked kLongRunning, so that a report
//   never holds up the short reads queued behind it;
// - outside a fiber (start-up, tests) every statement runs on a pooled
//   connection and the calling thread waits for it.
// Connections, the I/O threads' ones included, stay within the open limit; a
// caller that finds none free waits (a fiber without blocking its thread).
//
// When the database goes away or stops answering:
// - a connection that leaves the pool has its socket looked at first (no round
//   trip), and one whose link is gone is dropped; a break seen on any
//   connection makes the pool look at all its idle ones at once;
// - a unit of work whose BEGIN fails on a broken link (nothing has run yet) is
//   begun once more on another connection; a statement that may have run is
//   never sent again;
// - no statement waits longer than its deadline (PoolOptions): past it, it
//   fails, the server is asked to cancel it and its connection is given up, so
//   every other statement in flight there fails too (those not yet written go
//   to a new connection).
//
// Repositories write their statements as named constants and run them through
// Database::run / run_in_transaction; a failing statement throws inside the work
// and is turned into an Error here (unique violation -> Conflict, other ->
// Internal), so repositories need no try/catch of their own.

#include <chrono>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/statement.hpp"
#include "internal/util/error.hpp"
#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

struct pg_result;

namespace pos::db {

struct PoolOptions {
    std::int64_t max_idle = 0;          // <= 0: keep no idle connection
    std::int64_t max_open = 0;          // <= 0: no limit
    std::int64_t max_lifetime_s = 0;    // <= 0: connections never expire
    // How long one statement may wait on the database (for a connection of the
    // pool, the connect, and the answer) before it fails; a statement marked
    // kLongRunning has the longer one.
    std::chrono::milliseconds statement_timeout{std::chrono::seconds(10)};
    std::chrono::milliseconds long_statement_timeout{std::chrono::seconds(60)};
};

// Bind parameters, $1..$n in order; a missing value is SQL NULL.
class Params {
public:
    Params& add(std::nullopt_t);
    Params& add(std::string v);
    Params& add(std::string_view v) { return add(std::string(v)); }
    Params& add(const char* v) { return add(std::string(v)); }
    Params& add(bool v);
    Params& add(int v) { return add(static_cast<std::int64_t>(v)); }
    Params& add(std::int64_t v);
    Params& add(double v);                 // exact text (%.17g)
    Params& add(const util::Uuid& v);
    Params& add(const util::Timestamp& v);
    Params& add_json(const util::JsonMap& v);   // jsonb text
    template <class T>
    Params& add(const std::optional<T>& v) {
        if (v) return add(*v);
        return add(std::nullopt);
    }
    // The number of the parameter the next add() will fill ("$" + next_index()).
    std::size_t next_index() const { return values_.size() + 1; }
    std::string next_placeholder() const { return "$" + std::to_string(next_index()); }
    const std::vector<std::optional<std::string>>& values() const { return values_; }

private:
    std::vector<std::optional<std::string>> values_;
};

class Rows;

// One row of a result. It shares the result, so it stays valid on its own.
class Row {
public:
    Row() = default;
    std::size_t size() const;     // columns
    bool empty() const { return size() == 0; }
    // Column index by name; throws when the result has no such column.
    int column(const char* name) const;
    bool is_null(int col) const;
    std::string_view text(int col) const;   // "" when NULL

private:
    friend class Rows;
    Row(std::shared_ptr<pg_result> res, int index) : res_(std::move(res)), index_(index) {}
    std::shared_ptr<pg_result> res_;
    int index_ = 0;
};

// The rows a statement gives. Repositories use only this much of them:
// size(), empty(), operator[], range-for, affected_rows(), and the column
// readers below (get_text(row, "col"), ..., first_int(rows)).
class Rows {
public:
    Rows() = default;
    explicit Rows(std::shared_ptr<pg_result> res) : res_(std::move(res)) {}
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    Row operator[](std::size_t i) const { return Row(res_, static_cast<int>(i)); }
    // Rows an INSERT, UPDATE or DELETE touched (0 for other statements).
    std::int64_t affected_rows() const;

    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Row;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Row;
        iterator() = default;
        iterator(const Rows* rows, std::size_t i) : rows_(rows), i_(i) {}
        Row operator*() const { return (*rows_)[i_]; }
        iterator& operator++() {
            ++i_;
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            ++i_;
            return old;
        }
        bool operator==(const iterator& o) const { return i_ == o.i_; }

    private:
        const Rows* rows_ = nullptr;
        std::size_t i_ = 0;
    };
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, size()); }

private:
    std::shared_ptr<pg_result> res_;
};

namespace detail {
struct SessionState;
struct Request;
}  // namespace detail

// A statement queued by Session::queue. Discarding it is fine: a failure still
// fails the unit of work. Valid while the work that queued it runs.
class Queued {
public:
    // Its rows: waits for its answer when it has not come yet, and throws the
    // first failure of the statements queued up to it (or its own).
    Rows rows();

private:
    friend class Session;
    Queued(std::shared_ptr<detail::Request> q, detail::SessionState* state) : q_(std::move(q)), state_(state) {}
    std::shared_ptr<detail::Request> q_;
    detail::SessionState* state_ = nullptr;
};

// A read sent ahead inside a unit of work by a repository (Database::queue):
// it goes out with the next statement that is waited for, so reads that do not
// depend on each other's answers share one round trip. Unlike Queued it outlives
// the repository call that sent it, for as long as its unit of work is open.
class Ahead {
public:
    // Its rows, waiting for the answer when it has not come yet; the first failure
    // of the unit's statements sent up to it (or its own) as an Error, which also
    // keeps the unit from committing. The same answer every time.
    Result<Rows> rows();

private:
    friend class Database;
    std::shared_ptr<TxState> tx_;
    std::shared_ptr<detail::Request> q_;
    std::optional<Result<Rows>> answer_;
};

// A repository read sent ahead (Database::queue), with the scan that turns its
// rows into what the repository's own read of it gives.
template <class T>
class Pending {
public:
    using Scan = Result<T> (*)(const Rows&);
    Pending(Ahead ahead, Scan scan) : ahead_(std::move(ahead)), scan_(scan) {}
    Result<T> get() {
        auto rows = ahead_.rows();
        if (!rows) return fail(rows.error());
        try {
            return scan_(*rows);
        } catch (const std::exception& e) {
            return fail(Error::internal(e.what()));
        }
    }

private:
    Ahead ahead_;
    Scan scan_;
};

// What a repository's work receives: the transaction or autocommit session the
// statements run in. A failing statement throws; Database::run turns it into
// an Error.
class Session {
public:
    explicit Session(detail::SessionState& state) : state_(state) {}
    // Runs a statement with bind parameters.
    Rows exec(std::string_view sql, const Params& params = {});
    // The same for a statement that can run long (reports, unbounded lists):
    // outside a transaction it takes a connection of its own.
    Rows exec(std::string_view sql, const Params& params, StatementKind kind);
    // Runs a named statement, prepared once per connection.
    Rows exec(const Statement& stmt, const Params& params = {});
    // Runs a statement prepared once per connection under the given name.
    Rows exec_prepared(const char* name, std::string_view sql, const Params& params = {});
    // Inside a unit of work, sends a named statement without waiting for its
    // answer: it goes out with the next statement that is waited for (an exec,
    // Queued::rows, the commit), in the same write. Its failure fails the unit
    // of work like any other, and is thrown by that next wait at the latest.
    // Outside one it simply runs, as exec does.
    Queued queue(const Statement& stmt, const Params& params = {});

private:
    detail::SessionState& state_;
};

// An open transaction carried by a request context (see TxManager): the leased
// connection and its transaction, or a savepoint inside an outer TxState. The
// connection goes back to the pool when the transaction ends (commit, rollback or
// destruction, which rolls back what is still open).
class TxState : public std::enable_shared_from_this<TxState> {
public:
    ~TxState();
    TxState(const TxState&) = delete;
    TxState& operator=(const TxState&) = delete;

    // Commits (a savepoint: releases it). A failed commit leaves it rolled back.
    // A transaction in which a statement failed cannot commit: it rolls back and
    // gives an error.
    Status commit();
    // Rolls back (a savepoint: to its start). Never throws; a no-op once ended.
    void rollback() noexcept;
    // Opens a savepoint inside this transaction; the caller carries it in place of
    // this one until it ends.
    Result<std::shared_ptr<TxState>> savepoint();
    bool finished() const;

    struct Impl;

private:
    explicit TxState(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    friend class Database;
    friend class Ahead;
};

class Database : public std::enable_shared_from_this<Database> {
public:
    // Opens the pool, pings once; fails with the driver's text.
    static Result<std::shared_ptr<Database>> open(std::string dsn, PoolOptions options);
    ~Database();

    // Runs work in the context's transaction when it carries one, otherwise on a
    // pooled connection in autocommit.
    template <class T>
    Result<T> run(const appcontext::Context& ctx, const std::function<Result<T>(Session&)>& work);
    // Runs work in a transaction of its own: a savepoint inside the carried
    // transaction, or a new transaction committed on success.
    template <class T>
    Result<T> run_in_transaction(const appcontext::Context& ctx, const std::function<Result<T>(Session&)>& work);

    // Sends a read ahead inside the context's unit of work (see Ahead); outside
    // one, or for a long-running statement, it runs at once. Never the first
    // statement of a unit of work: only one that was waited for begins again on
    // another connection after a broken link.
    template <class T>
    Pending<T> queue(const appcontext::Context& ctx, const Statement& stmt, const Params& params,
                     typename Pending<T>::Scan scan) {
        return Pending<T>(queue_erased(ctx, stmt, params), scan);
    }
    Ahead queue_erased(const appcontext::Context& ctx, const Statement& stmt, const Params& params);

    // Begins a transaction on a leased connection (TxManager).
    Result<std::shared_ptr<TxState>> begin();

    // Type-erased forms behind the templates.
    Status run_erased(const appcontext::Context& ctx, bool own_tx, const std::function<Status(Session&)>& work);

    // The pool's counts (tests and diagnostics): every open connection, and
    // those of them that belong to I/O threads.
    struct Counts {
        std::int64_t open = 0;
        std::int64_t loop = 0;
        std::int64_t idle = 0;
    };
    Counts counts() const;

    struct Core;

private:
    Database() = default;
    std::shared_ptr<Core> core_;
    friend class TxState;
};

template <class T>
Result<T> Database::run(const appcontext::Context& ctx, const std::function<Result<T>(Session&)>& work) {
    std::optional<Result<T>> out;
    auto st = run_erased(ctx, false, [&](Session& s) -> Status {
        out.emplace(work(s));
        if (!*out) return fail(out->error());
        return ok();
    });
    if (!st) return fail(st.error());
    return std::move(*out);
}

template <class T>
Result<T> Database::run_in_transaction(const appcontext::Context& ctx, const std::function<Result<T>(Session&)>& work) {
    std::optional<Result<T>> out;
    auto st = run_erased(ctx, true, [&](Session& s) -> Status {
        out.emplace(work(s));
        if (!*out) return fail(out->error());
        return ok();
    });
    if (!st) return fail(st.error());
    return std::move(*out);
}

template <>
inline Result<void> Database::run<void>(const appcontext::Context& ctx, const std::function<Result<void>(Session&)>& work) {
    return run_erased(ctx, false, work);
}
template <>
inline Result<void> Database::run_in_transaction<void>(const appcontext::Context& ctx, const std::function<Result<void>(Session&)>& work) {
    return run_erased(ctx, true, work);
}

// Reading columns.
// The first column of the first row as a whole number (a count); 0 when there is no row.
std::int64_t first_int(const Rows& rows);
bool is_null(const Row& r, const char* col);
inline bool is_null(const Row& r, const std::string& col) { return is_null(r, col.c_str()); }
std::string get_text(const Row& r, const char* col);                     // NULL -> ""
std::optional<std::string> get_opt_text(const Row& r, const char* col);
std::int64_t get_int(const Row& r, const char* col);                     // NULL -> 0
std::optional<std::int64_t> get_opt_int(const Row& r, const char* col);
double get_double(const Row& r, const char* col);                        // NUMERIC too
std::optional<double> get_opt_double(const Row& r, const char* col);
bool get_bool(const Row& r, const char* col);
util::Uuid get_uuid(const Row& r, const char* col);                      // NULL -> nil
std::optional<util::Uuid> get_opt_uuid(const Row& r, const char* col);
util::Timestamp get_time(const Row& r, const char* col);                 // NULL -> zero
std::optional<util::Timestamp> get_opt_time(const Row& r, const char* col);
// jsonb: NULL reads as {}; malformed JSON fails.
Result<util::JsonMap> get_metadata(const Row& r, const char* col);

}  // namespace pos::db
