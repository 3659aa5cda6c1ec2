#pragma once
// The one shared database handle: a pool of libpqxx connections, and the rule by
// which every repository operation runs inside the transaction its context
// carries (a savepoint when it needs its own) or else on a pooled connection.
//
// Repositories write their statements as named constants and run them through
// Database::run / run_in_transaction; a pqxx exception thrown inside the work is
// turned into an Error here (unique violation -> Conflict, other -> Internal),
// so repositories need no try/catch of their own.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pqxx/pqxx>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/statement.hpp"
#include "internal/util/error.hpp"
#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::db {

struct PoolOptions {
    std::int64_t max_idle = 0;          // <= 0: keep no idle connection
    std::int64_t max_open = 0;          // <= 0: no limit
    std::int64_t max_lifetime_s = 0;    // <= 0: connections never expire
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

class PooledConnection;

// The rows a statement gives, and one of them. Repositories use only this much
// of them: size(), empty(), operator[], range-for, affected_rows(), and the
// column readers below (get_text(row, "col"), ..., first_int(rows)); nothing
// of the driver's own interface.
using Rows = pqxx::result;
using Row = pqxx::row;

// What a repository's work receives: the transaction or autocommit session the
// statements run in, with its connection's prepared statements.
class Session {
public:
    Session(pqxx::transaction_base& tx, PooledConnection& conn) : tx_(tx), conn_(conn) {}
    // Runs a statement with bind parameters.
    Rows exec(std::string_view sql, const Params& params = {});
    // Runs a named statement, prepared once per connection.
    Rows exec(const Statement& stmt, const Params& params = {});
    // Runs a statement prepared once per pooled connection under the given name.
    Rows exec_prepared(const char* name, std::string_view sql, const Params& params = {});
    pqxx::transaction_base& tx() { return tx_; }

private:
    pqxx::transaction_base& tx_;
    PooledConnection& conn_;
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

    // Begins a transaction on a leased connection (TxManager).
    Result<std::shared_ptr<TxState>> begin();

    // Type-erased forms behind the templates.
    Status run_erased(const appcontext::Context& ctx, bool own_tx, const std::function<Status(Session&)>& work);

    struct Impl;

private:
    Database() = default;
    std::unique_ptr<Impl> impl_;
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
