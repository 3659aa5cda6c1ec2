// The connection pool, sessions, transactions and column readers.
//
// Pool rules: at most max_open connections exist (callers wait for one to come
// back when the limit is reached); at most max_idle stay open while unused; a
// connection older than max_lifetime is closed instead of being reused; a
// connection whose link broke is never reused.

#include "internal/db/database.hpp"

#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <unordered_set>

#include <pqxx/errorhandler>

namespace pos::db {

namespace {

using Clock = std::chrono::steady_clock;

// The driver's message without the line break libpq ends it with.
std::string driver_text(const char* what) {
    std::string s(what ? what : "");
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

Error to_error(const std::exception& e) {
    if (const auto* se = dynamic_cast<const pqxx::sql_error*>(&e)) {
        if (se->sqlstate() == "23505") return Error::conflict(driver_text(e.what()));
    }
    return Error::internal(driver_text(e.what()));
}

bool is_broken_link(const std::exception& e) {
    return dynamic_cast<const pqxx::broken_connection*>(&e) != nullptr ||
           dynamic_cast<const pqxx::in_doubt_error*>(&e) != nullptr;
}

// PostgreSQL's notices ("relation already exists, skipping", ...) are not
// failures; the server's own log has them.
class QuietNotices final : public pqxx::errorhandler {
public:
    using pqxx::errorhandler::errorhandler;
    bool operator()(const char*) noexcept override { return false; }
};

// libpq's pointer array: nullptr marks SQL NULL.
std::vector<const char*> param_pointers(const Params& params) {
    std::vector<const char*> out;
    out.reserve(params.values().size());
    for (const auto& v : params.values()) out.push_back(v ? v->c_str() : nullptr);
    return out;
}

const pqxx::field column(const pqxx::row& r, const char* col) { return r[col]; }

std::string field_text(const pqxx::field& f) { return std::string(f.c_str(), f.size()); }

// A savepoint. libpqxx sends SAVEPOINT lazily, on the first exec(); statements
// run through exec_params/exec_prepared would bypass it, so it begins at once.
class Savepoint final : public pqxx::subtransaction {
public:
    Savepoint(pqxx::dbtransaction& parent, const std::string& name)
        : pqxx::internal::namedclass("subtransaction", name), pqxx::subtransaction(parent, name) {
        Begin();
    }
};

}  // namespace

// One connection of the pool with the statements already prepared on it.
class PooledConnection {
public:
    explicit PooledConnection(const std::string& dsn)
        : conn(dsn), notices(conn), born(Clock::now()) {
        // A broken link must surface as an error, not be silently reopened.
        conn.inhibit_reactivation(true);
    }

    pqxx::connection conn;
    QuietNotices notices;
    Clock::time_point born;
    std::unordered_set<std::string> prepared;
    bool broken = false;
};

struct Database::Impl {
    std::string dsn;
    PoolOptions options;

    std::mutex mu;
    std::condition_variable freed;
    std::deque<std::unique_ptr<PooledConnection>> idle;  // most recently used at the back
    std::int64_t open = 0;                               // idle + leased

    bool expired(const PooledConnection& c) const {
        if (options.max_lifetime_s <= 0) return false;
        return Clock::now() - c.born >= std::chrono::seconds(options.max_lifetime_s);
    }

    Result<std::unique_ptr<PooledConnection>> acquire() {
        std::vector<std::unique_ptr<PooledConnection>> to_close;  // closed outside the lock
        {
            std::unique_lock lock(mu);
            for (;;) {
                while (!idle.empty()) {
                    auto c = std::move(idle.back());
                    idle.pop_back();
                    if (expired(*c) || !c->conn.is_open()) {
                        --open;
                        to_close.push_back(std::move(c));
                        continue;
                    }
                    lock.unlock();
                    to_close.clear();
                    return c;
                }
                if (options.max_open <= 0 || open < options.max_open) {
                    ++open;
                    break;
                }
                freed.wait(lock);
            }
        }
        to_close.clear();
        try {
            return std::make_unique<PooledConnection>(dsn);
        } catch (const std::exception& e) {
            {
                std::lock_guard lock(mu);
                --open;
            }
            freed.notify_one();
            return fail(Error::internal(driver_text(e.what())));
        }
    }

    void release(std::unique_ptr<PooledConnection> c) {
        if (!c) return;
        bool keep = !c->broken && c->conn.is_open() && !expired(*c);
        {
            std::lock_guard lock(mu);
            if (keep && options.max_idle > 0 && static_cast<std::int64_t>(idle.size()) < options.max_idle) {
                idle.push_back(std::move(c));
            } else {
                --open;
            }
        }
        freed.notify_one();
        c.reset();  // closes a connection that was not kept
    }
};

namespace {

// A leased connection that goes back to the pool when the lease ends.
class Lease {
public:
    Lease() = default;
    Lease(Database::Impl* pool, std::unique_ptr<PooledConnection> c) : pool_(pool), c_(std::move(c)) {}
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
    PooledConnection& get() { return *c_; }
    explicit operator bool() const { return c_ != nullptr; }

private:
    Database::Impl* pool_ = nullptr;
    std::unique_ptr<PooledConnection> c_;
};

}  // namespace

namespace {

// Rolls back after a failure; a rollback that fails too means the link is gone
// (or, for a savepoint, that the outer transaction can no longer commit).
void abort_quietly(pqxx::dbtransaction& tx, PooledConnection& pc, bool* outer_failed) noexcept {
    try {
        tx.abort();
    } catch (const std::exception&) {
        pc.broken = true;
        if (outer_failed) *outer_failed = true;
    }
}

}  // namespace

// ---------------------------------------------------------------- TxState

struct TxState::Impl {
    // Declaration order matters for destruction: the transaction object ends
    // before the connection goes back, and a savepoint before its parent.
    std::shared_ptr<Database> db;          // keeps the pool alive
    std::shared_ptr<TxState> parent;       // set for a savepoint
    Lease lease;                           // set for an outer transaction
    std::unique_ptr<pqxx::work> work;      // outer transaction
    std::unique_ptr<Savepoint> sub;  // savepoint
    PooledConnection* conn = nullptr;
    bool done = false;
    bool failed = false;  // a statement failed inside it
    int savepoints = 0;   // for unique savepoint names

    pqxx::dbtransaction* tx() {
        if (sub) return sub.get();
        return work.get();
    }

    std::string next_savepoint_name() {
        TxState::Impl* root = this;
        while (root->parent) root = root->parent->impl_.get();
        return "pos_sp_" + std::to_string(++root->savepoints);
    }

    void finish() noexcept {
        done = true;
        sub.reset();
        work.reset();
        lease.reset();
        parent.reset();
    }

    void abort_now() noexcept {
        if (done) return;
        try {
            if (sub) sub->abort();
            else if (work) work->abort();
        } catch (const std::exception&) {
            if (conn) conn->broken = true;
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
    try {
        if (s.sub) s.sub->commit();
        else s.work->commit();
    } catch (const std::exception& e) {
        if (is_broken_link(e)) s.conn->broken = true;
        Error err = to_error(e);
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
    child->conn = s.conn;
    // The savepoint keeps the outer transaction open while it lives.
    child->parent = shared_from_this();
    try {
        child->sub = std::make_unique<Savepoint>(*s.tx(), s.next_savepoint_name());
    } catch (const std::exception& e) {
        if (is_broken_link(e)) s.conn->broken = true;
        s.failed = true;
        child->finish();
        return fail(to_error(e));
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

// ---------------------------------------------------------------- Session

pqxx::result Session::exec(std::string_view sql, const Params& params) {
    auto ptrs = param_pointers(params);
    return tx_.exec_params(std::string(sql), pqxx::prepare::make_dynamic_params(ptrs));
}

Rows Session::exec(const Statement& stmt, const Params& params) {
    return exec_prepared(stmt.name().c_str(), stmt.sql(), params);
}

pqxx::result Session::exec_prepared(const char* name, std::string_view sql, const Params& params) {
    if (!conn_.prepared.contains(name)) {
        conn_.conn.prepare(name, std::string(sql));
        conn_.prepared.insert(name);
    }
    auto ptrs = param_pointers(params);
    return tx_.exec_prepared(name, pqxx::prepare::make_dynamic_params(ptrs));
}

// ---------------------------------------------------------------- Database

Result<std::shared_ptr<Database>> Database::open(std::string dsn, PoolOptions options) {
    std::shared_ptr<Database> db(new Database());
    db->impl_ = std::make_unique<Impl>();
    db->impl_->dsn = std::move(dsn);
    // The pool limits apply from the start; the ping's connection is then
    // kept or closed by them like any other.
    db->impl_->options = options;
    if (auto st = CheckStatementRegistry(); !st) return fail(st.error());

    auto c = db->impl_->acquire();
    if (!c) return fail(c.error());
    Lease lease(db->impl_.get(), std::move(*c));
    try {
        pqxx::nontransaction n(lease.get().conn);
        n.exec("SELECT 1");
    } catch (const std::exception& e) {
        lease.get().broken = true;
        return fail(Error::internal(driver_text(e.what())));
    }
    return db;
}

Database::~Database() {
    if (!impl_) return;
    std::deque<std::unique_ptr<PooledConnection>> idle;
    {
        std::lock_guard lock(impl_->mu);
        idle.swap(impl_->idle);
        impl_->open -= static_cast<std::int64_t>(idle.size());
    }
}

Result<std::shared_ptr<TxState>> Database::begin() {
    auto c = impl_->acquire();
    if (!c) return fail(c.error());
    auto st = std::make_unique<TxState::Impl>();
    st->db = shared_from_this();
    st->lease = Lease(impl_.get(), std::move(*c));
    st->conn = &st->lease.get();
    try {
        st->work = std::make_unique<pqxx::work>(st->conn->conn);
    } catch (const std::exception& e) {
        if (is_broken_link(e) || !st->conn->conn.is_open()) st->conn->broken = true;
        Error err = to_error(e);
        st->finish();
        return fail(std::move(err));
    }
    return std::shared_ptr<TxState>(new TxState(std::move(st)));
}

Status Database::run_erased(const appcontext::Context& ctx, bool own_tx,
                            const std::function<Status(Session&)>& work) {
    if (const auto& carried = ctx.transaction()) {
        auto& t = *carried->impl_;
        if (t.done) return fail(Error::internal("sql: transaction has already been committed or rolled back"));
        PooledConnection& pc = *t.conn;
        if (!own_tx) {
            try {
                Session s(*t.tx(), pc);
                return work(s);
            } catch (const std::exception& e) {
                // PostgreSQL refuses everything after a failed statement until the
                // transaction ends; remember it so that it cannot commit.
                if (dynamic_cast<const pqxx::sql_error*>(&e) || is_broken_link(e)) t.failed = true;
                if (is_broken_link(e)) pc.broken = true;
                return fail(to_error(e));
            }
        }
        std::unique_ptr<Savepoint> sp;
        try {
            sp = std::make_unique<Savepoint>(*t.tx(), t.next_savepoint_name());
            Session s(*sp, pc);
            Status st = work(s);
            if (!st) {
                abort_quietly(*sp, pc, &t.failed);
                return st;
            }
            sp->commit();
            return ok();
        } catch (const std::exception& e) {
            if (is_broken_link(e)) pc.broken = true;
            Error err = to_error(e);
            if (sp) abort_quietly(*sp, pc, &t.failed);
            else t.failed = true;  // the savepoint itself could not be set
            return fail(std::move(err));
        }
    }

    auto c = impl_->acquire();
    if (!c) return fail(c.error());
    Lease lease(impl_.get(), std::move(*c));
    PooledConnection& pc = lease.get();
    std::unique_ptr<pqxx::work> tx;
    try {
        if (!own_tx) {
            pqxx::nontransaction n(pc.conn);
            Session s(n, pc);
            return work(s);
        }
        tx = std::make_unique<pqxx::work>(pc.conn);
        Session s(*tx, pc);
        Status st = work(s);
        if (!st) {
            abort_quietly(*tx, pc, nullptr);
            return st;
        }
        tx->commit();
        return ok();
    } catch (const std::exception& e) {
        if (is_broken_link(e) || !pc.conn.is_open()) pc.broken = true;
        Error err = to_error(e);
        if (tx) abort_quietly(*tx, pc, nullptr);
        return fail(std::move(err));
    }
}

// ---------------------------------------------------------------- readers

std::int64_t first_int(const Rows& rows) {
    if (rows.empty() || rows[0].empty() || rows[0][0].is_null()) return 0;
    return rows[0][0].as<std::int64_t>();
}

bool is_null(const Row& r, const char* col) { return r[col].is_null(); }

std::string get_text(const pqxx::row& r, const char* col) {
    auto f = column(r, col);
    if (f.is_null()) return {};
    return field_text(f);
}

std::optional<std::string> get_opt_text(const pqxx::row& r, const char* col) {
    auto f = column(r, col);
    if (f.is_null()) return std::nullopt;
    return field_text(f);
}

std::int64_t get_int(const pqxx::row& r, const char* col) {
    auto v = get_opt_int(r, col);
    return v ? *v : 0;
}

std::optional<std::int64_t> get_opt_int(const pqxx::row& r, const char* col) {
    auto f = column(r, col);
    if (f.is_null()) return std::nullopt;
    std::int64_t out = 0;
    const char* b = f.c_str();
    const char* e = b + f.size();
    auto res = std::from_chars(b, e, out);
    if (res.ec != std::errc() || res.ptr != e) {
        throw std::runtime_error(std::string("cannot read \"") + b + "\" of column " + col + " as an integer");
    }
    return out;
}

double get_double(const pqxx::row& r, const char* col) {
    auto v = get_opt_double(r, col);
    return v ? *v : 0.0;
}

std::optional<double> get_opt_double(const pqxx::row& r, const char* col) {
    auto f = column(r, col);
    if (f.is_null()) return std::nullopt;
    // NUMERIC arrives as its decimal text ("12.500"); from_chars reads it
    // without regard to the process locale.
    double out = 0;
    const char* b = f.c_str();
    const char* e = b + f.size();
    auto res = std::from_chars(b, e, out);
    if (res.ec == std::errc::result_out_of_range) return std::stod(std::string(b, e));
    if (res.ec != std::errc() || res.ptr != e) {
        throw std::runtime_error(std::string("cannot read \"") + b + "\" of column " + col + " as a number");
    }
    return out;
}

bool get_bool(const pqxx::row& r, const char* col) {
    auto f = column(r, col);
    if (f.is_null()) return false;
    std::string_view v(f.c_str(), f.size());
    return v == "t" || v == "true" || v == "1";
}

util::Uuid get_uuid(const pqxx::row& r, const char* col) {
    auto f = column(r, col);
    if (f.is_null()) return util::nil_uuid();
    return util::parse_uuid_or_nil(std::string_view(f.c_str(), f.size()));
}

std::optional<util::Uuid> get_opt_uuid(const pqxx::row& r, const char* col) {
    auto f = column(r, col);
    if (f.is_null()) return std::nullopt;
    return util::parse_uuid_or_nil(std::string_view(f.c_str(), f.size()));
}

util::Timestamp get_time(const pqxx::row& r, const char* col) {
    auto v = get_opt_time(r, col);
    return v ? *v : util::Timestamp{};
}

std::optional<util::Timestamp> get_opt_time(const pqxx::row& r, const char* col) {
    auto f = column(r, col);
    if (f.is_null()) return std::nullopt;
    auto t = util::parse_pg_timestamptz(std::string_view(f.c_str(), f.size()));
    if (!t) throw std::runtime_error(t.error().text());
    return *t;
}

Result<util::JsonMap> get_metadata(const pqxx::row& r, const char* col) {
    auto f = column(r, col);
    if (f.is_null()) return util::JsonMap::object();
    try {
        return util::JsonMap::parse(std::string_view(f.c_str(), f.size()));
    } catch (const std::exception& e) {
        return fail(Error::internal(e.what()));
    }
}

}  // namespace pos::db
