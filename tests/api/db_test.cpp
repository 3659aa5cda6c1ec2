// The database handle against a real PostgreSQL: units of work, savepoints,
// the pool settings, parameters and column readers. Each test works on a
// scratch table in its own fresh database.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <thread>

#include "internal/db/database.hpp"
#include "internal/db/tx_manager.hpp"
#include "tests/api/fixture.hpp"

namespace pos {
namespace {

using appcontext::Context;
using db::Params;
using db::Session;

// Gives each test the scratch table items and small helpers that turn database state into
// comparable values: names() for the rows left, count() for what one context sees, backend_pid()
// for which connection served a call. It hides the base fixture of the same name, so the base must
// be written apitest::DbTest in here.
class DbTest : public apitest::DbTest {
protected:
    // The base SetUp() has to come first, because sql() needs the database it prepares.
    void SetUp() override {
        apitest::DbTest::SetUp();
        // UNIQUE is given no constraint name, so PostgreSQL calls it items_name_key. Several tests
        // look for that name in error texts, so renaming the table or the column breaks them.
        // Every column after name is nullable, which the round trip of NULLs depends on.
        sql("CREATE TABLE items (id serial PRIMARY KEY, name text NOT NULL UNIQUE, note text, "
            "amount numeric(20,6), ratio double precision, at timestamptz, ref uuid, meta jsonb)");
    }

    // What a repository does: one insert in whatever the context carries.
    Status insert(const Context& ctx, const std::string& name) { return insert_on(*database(), ctx, name); }
    // Takes the database as a parameter so that tests with pool options of their own can use it
    // too. A failing INSERT does not reach ok(): exec leaves the lambda and run() hands the
    // failure back as the Status.
    static Status insert_on(db::Database& d, const Context& ctx, const std::string& name) {
        return d.run<void>(ctx, [&](Session& s) -> Status {
            s.exec("INSERT INTO items (name) VALUES ($1)", Params().add(name));
            return ok();
        });
    }
    // Sees what the given context sees: with a transaction's context its uncommitted rows count
    // too, with an empty one just the committed rows. An aggregate without GROUP BY yields exactly
    // one row, so [0] is there even for an empty table.
    Result<std::int64_t> count(const Context& ctx) {
        return database()->run<std::int64_t>(ctx, [](Session& s) -> Result<std::int64_t> {
            return db::get_int(s.exec("SELECT count(*) AS n FROM items")[0], "n");
        });
    }
    // string_agg over no rows is NULL, which coalesce turns into "", the value tests expect for an
    // empty table. The ORDER BY makes the text independent of insertion order.
    std::string names() { return scalar("SELECT coalesce(string_agg(name, ',' ORDER BY name), '') FROM items"); }
    // The server process of the connection a statement runs on.
    static std::int64_t backend_pid(db::Database& d) {
        // The empty context makes run() lease a connection from the pool, so two calls that give
        // the same pid were served by the same connection.
        auto pid = d.run<std::int64_t>(Context{}, [](Session& s) -> Result<std::int64_t> {
            return db::get_int(s.exec("SELECT pg_backend_pid() AS pid")[0], "pid");
        });
        EXPECT_TRUE(pid.has_value()) << pid.error().text();
        return pid.value_or(-1);
    }
};

// ---------------------------------------------------------------- units of work

enum class Outcome { Succeeds, ReturnsError, Throws };

// One way for the work to end, with the rows expected afterwards in the form names() returns, ""
// for none.
struct UnitCase {
    const char* label;
    Outcome outcome;
    const char* rows_left;
};

TEST_F(DbTest, UnitOfWorkCommitsAllOrNothing) {
    const UnitCase cases[] = {
        {"succeeds", Outcome::Succeeds, "a,b"},
        {"returns an error", Outcome::ReturnsError, ""},
        {"throws", Outcome::Throws, ""},
    };
    db::TxManager tm(database());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The first case leaves a and b behind. Without this the next case would fail on the
        // duplicate "a" before it got to its own outcome.
        sql("TRUNCATE items");
        // Both inserts are done before the outcome is chosen, so the two failing cases have rows
        // to undo.
        auto work = [&](const Context& tx) -> Status {
            if (auto st = insert(tx, "a"); !st) return st;
            if (auto st = insert(tx, "b"); !st) return st;
            // wrap() puts its text in front of the original and keeps the kind: the caller reads
            // "order not found: record not found" and is_not_found() still holds.
            if (c.outcome == Outcome::ReturnsError) return fail(Error::not_found().wrap("order not found"));
            if (c.outcome == Outcome::Throws) throw std::logic_error("boom");
            return ok();
        };
        if (c.outcome == Outcome::Throws) {
            // An exception from the work is not turned into a Status: it passes through
            // WithTransaction to the caller, after the rows are undone.
            EXPECT_THROW((void)tm.WithTransaction(Context{}, work), std::logic_error);
        } else {
            Status st = tm.WithTransaction(Context{}, work);
            if (c.outcome == Outcome::Succeeds) {
                EXPECT_TRUE(st.has_value()) << st.error().text();
            } else {
                ASSERT_FALSE(st.has_value());
                EXPECT_EQ(st.error().text(), "order not found: record not found");
                EXPECT_TRUE(st.error().is_not_found());
            }
        }
        EXPECT_EQ(names(), c.rows_left);
    }
}

TEST_F(DbTest, RepositoryRunsInTheCarriedTransaction) {
    db::TxManager tm(database());
    Status st = tm.WithTransaction(Context{}, [&](const Context& tx) -> Status {
        EXPECT_TRUE(insert(tx, "inside").has_value());
        // The same transaction sees its uncommitted row; the outer context runs
        // on another connection, outside it, and does not.
        EXPECT_EQ(count(tx).value_or(-1), 1);
        // This needs a second connection while the unit holds the first. On a pool limited to one
        // open connection it would wait for a connection that this same thread is holding.
        EXPECT_EQ(count(Context{}).value_or(-1), 0);
        // A statement given the outer context is not part of the unit of work.
        EXPECT_TRUE(insert(Context{}, "outside").has_value());
        // Returning an error undoes "inside". The insert made with the empty context was committed
        // on its own connection and stays.
        return fail(Error::internal("give up"));
    });
    ASSERT_FALSE(st.has_value());
    EXPECT_EQ(names(), "outside");
}

// Runs three batches inside one unit of work, two failing and one succeeding, and goes on using
// the outer transaction after each of them.
TEST_F(DbTest, OwnTransactionInsideACarriedOneIsASavepoint) {
    db::TxManager tm(database());
    Status st = tm.WithTransaction(Context{}, [&](const Context& tx) -> Status {
        EXPECT_TRUE(insert(tx, "a").has_value());
        // A failing batch (an Error) undoes only its own rows.
        auto batch = database()->run_in_transaction<void>(tx, [&](Session& s) -> Status {
            s.exec("INSERT INTO items (name) VALUES ('b')");
            return fail(Error::invalid("bad batch"));
        });
        EXPECT_EQ(batch.error().text(), "bad batch");
        // A batch whose statement fails (duplicate name) does the same.
        auto dup = database()->run_in_transaction<void>(tx, [&](Session& s) -> Status {
            s.exec("INSERT INTO items (name) VALUES ('c')");
            // The duplicate aborts the work since the savepoint, so 'c' goes with it. Without the
            // savepoint PostgreSQL would refuse every later statement of the outer transaction,
            // and neither 'd' nor 'e' could be inserted.
            s.exec("INSERT INTO items (name) VALUES ('a')");
            return ok();
        });
        EXPECT_TRUE(!dup && dup.error().is(ErrorKind::Conflict));
        // A succeeding one joins the outer transaction.
        auto good = database()->run_in_transaction<void>(tx, [&](Session& s) -> Status {
            s.exec("INSERT INTO items (name) VALUES ('d')");
            return ok();
        });
        EXPECT_TRUE(good.has_value());
        EXPECT_EQ(count(Context{}).value_or(-1), 0);  // nothing committed yet
        // Runs after two failed batches, so its success shows that the outer transaction is still
        // usable. What is left is a, d and e.
        return insert(tx, "e");
    });
    EXPECT_TRUE(st.has_value()) << st.error().text();
    EXPECT_EQ(names(), "a,d,e");
}

TEST_F(DbTest, NestedUnitOfWorkIsASavepointOfTheOuterOne) {
    db::TxManager tm(database());
    Status st = tm.WithTransaction(Context{}, [&](const Context& tx) -> Status {
        EXPECT_TRUE(insert(tx, "outer").has_value());
        // Passing tx is what nests this unit. With Context{} it would be a separate transaction on
        // another connection and would not see "outer".
        Status inner = tm.WithTransaction(tx, [&](const Context& tx2) -> Status {
            EXPECT_TRUE(insert(tx2, "inner-undone").has_value());
            // Two rows: "outer", not yet committed, and "inner-undone". The inner unit works on
            // the same connection as the outer one.
            EXPECT_EQ(count(tx2).value_or(-1), 2);
            return fail(Error::internal("inner failed"));
        });
        EXPECT_EQ(inner.error().text(), "inner failed");
        // A second savepoint after the first was rolled back: the failure of one nested unit does
        // not spoil the next.
        Status kept = tm.WithTransaction(tx, [&](const Context& tx2) { return insert(tx2, "inner-kept"); });
        EXPECT_TRUE(kept.has_value());
        return ok();
    });
    EXPECT_TRUE(st.has_value()) << st.error().text();
    EXPECT_EQ(names(), "inner-kept,outer");
}

TEST_F(DbTest, FailedStatementInTheTransactionPreventsCommit) {
    // A unit of work that ignores a failed statement must not report success:
    // PostgreSQL has already discarded the transaction.
    db::TxManager tm(database());
    // Committed before the unit begins, so the clash below is with a row that the unit's rollback
    // cannot remove.
    sql("INSERT INTO items (name) VALUES ('taken')");
    Status st = tm.WithTransaction(Context{}, [&](const Context& tx) -> Status {
        EXPECT_TRUE(insert(tx, "new").has_value());
        EXPECT_FALSE(insert(tx, "taken").has_value());
        // Claims success on purpose. PostgreSQL answers COMMIT in an aborted transaction with a
        // ROLLBACK and no error, so the unit has to notice the failed statement by itself.
        return ok();
    });
    EXPECT_FALSE(st.has_value());
    EXPECT_EQ(names(), "taken");
}

// ---------------------------------------------------------------- queued statements

const db::Statement kQueueInsert{"db_test_queue_insert", "INSERT INTO items (name) VALUES ($1)"};
// $1 is the name and $2 the note, so callers add the name first. An UPDATE that matches no row is
// not an error.
const db::Statement kQueueNote{"db_test_queue_note", "UPDATE items SET note = $2 WHERE name = $1"};
const db::Statement kQueueNoteOf{"db_test_queue_note_of", "SELECT note FROM items WHERE name = $1"};

TEST_F(DbTest, QueuedStatementThatFailsFailsItsUnitOfWorkByTheNextWaitAtTheLatest) {
    // A queued insert of a taken name, then what the unit does next: its failure
    // (a Conflict with the driver's text) is the unit's, and nothing stays.
    struct Case {
        const char* label;
        // What the unit does after queueing. The first two wait for an answer and so meet the
        // failure inside the work; the last waits for nothing and leaves it to the commit.
        std::function<void(Session&)> then;
    };
    const Case cases[] = {
        {"an exec", [](Session& s) { s.exec("SELECT 1"); }},
        {"the rows of a later queued statement", [](Session& s) { (void)s.queue(kQueueNoteOf, Params().add("x")).rows(); }},
        {"nothing: the commit", [](Session&) {}},
    };
    sql("INSERT INTO items (name) VALUES ('taken')");
    db::TxManager tm(database());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Set only if then() returned. It tells a failure thrown inside the work from one that
        // came with the commit.
        bool went_on = false;
        Status st = tm.WithTransaction(Context{}, [&](const Context& tx) -> Status {
            return database()->run<void>(tx, [&](Session& s) -> Status {
                // exec waits for its answer, so "first" is known to be in before anything is
                // queued. It still has to vanish with the unit.
                s.exec(kQueueInsert, Params().add("first"));
                s.queue(kQueueInsert, Params().add("taken"));
                // Queued behind the failing insert and valid by itself; it must not survive
                // either.
                s.queue(kQueueInsert, Params().add("after"));
                c.then(s);
                went_on = true;
                return ok();
            });
        });
        ASSERT_FALSE(st.has_value());
        // The error is that of the failed insert itself and not PostgreSQL's later complaint that
        // the transaction is aborted, which would be no Conflict and would not name the
        // constraint.
        EXPECT_TRUE(st.error().is(ErrorKind::Conflict)) << st.error().text();
        EXPECT_NE(st.error().text().find("items_name_key"), std::string::npos) << st.error().text();
        // The label decides the expectation here: the case that goes on must have a label
        // beginning with "nothing".
        EXPECT_EQ(went_on, std::string(c.label).starts_with("nothing"));
        EXPECT_EQ(names(), "taken");
    }
}

TEST_F(DbTest, QueuedStatementsKeepTheirOrderAndGiveTheirRows) {
    db::TxManager tm(database());
    Status st = tm.WithTransaction(Context{}, [&](const Context& tx) -> Status {
        return database()->run<void>(tx, [&](Session& s) -> Status {
            s.queue(kQueueInsert, Params().add("a"));
            s.queue(kQueueNote, Params().add("a").add("one"));
            // Queued between the two updates, with its rows read only after both have run. It must
            // give "one" although the table holds "two" by then.
            auto first = s.queue(kQueueNoteOf, Params().add("a"));
            s.queue(kQueueNote, Params().add("a").add("two"));
            // exec is sent behind the queued statements, so its answer reflects the second update.
            EXPECT_EQ(db::get_text(s.exec(kQueueNoteOf, Params().add("a"))[0], "note"), "two");
            // Answered in the order sent: the read between the changes saw the first.
            EXPECT_EQ(db::get_text(first.rows()[0], "note"), "one");
            return ok();
        });
    });
    ASSERT_TRUE(st.has_value()) << st.error().text();
    EXPECT_EQ(scalar("SELECT note FROM items WHERE name = 'a'"), "two");

    // Outside a unit of work a queued statement simply runs.
    auto alone = database()->run<void>(Context{}, [&](Session& s) -> Status {
        s.queue(kQueueInsert, Params().add("b"));
        EXPECT_EQ(db::get_int(s.exec("SELECT count(*) AS n FROM items WHERE name = 'b'")[0], "n"), 1);
        return ok();
    });
    EXPECT_TRUE(alone.has_value()) << alone.error().text();
    EXPECT_EQ(names(), "a,b");
}

TEST_F(DbTest, QueuedStatementThatFailsInASavepointFailsOnlyTheSavepoint) {
    sql("INSERT INTO items (name) VALUES ('taken')");
    db::TxManager tm(database());
    Status st = tm.WithTransaction(Context{}, [&](const Context& tx) -> Status {
        EXPECT_TRUE(insert(tx, "outer").has_value());
        auto nested = database()->run_in_transaction<void>(tx, [&](Session& s) -> Status {
            s.queue(kQueueInsert, Params().add("inner"));
            // Clashes with the committed row. Nothing in this batch waits for the answer, so the
            // lambda returns ok() before the failure is known.
            s.queue(kQueueInsert, Params().add("taken"));
            return ok();   // the failure comes with the savepoint's release
        });
        EXPECT_TRUE(!nested && nested.error().is(ErrorKind::Conflict));
        // Works only if the failure was confined to the savepoint. "inner" is gone with it, which
        // leaves kept, outer and taken.
        return insert(tx, "kept");
    });
    EXPECT_TRUE(st.has_value()) << st.error().text();
    EXPECT_EQ(names(), "kept,outer,taken");
}

// ---------------------------------------------------------------- reads sent ahead

Result<std::string> note_of(const db::Rows& rows) {
    // No row is a NotFound of this one answer. The statement itself succeeded, so the transaction
    // around it is unharmed.
    if (rows.empty()) return fail(Error::not_found());
    return db::get_text(rows[0], "note");
}
// Reader for statements whose rows do not matter. The fixed text shows that the statement was
// answered; the tests use it for the UPDATE as well.
Result<std::string> inserted(const db::Rows&) { return std::string("inserted"); }

TEST_F(DbTest, ReadsSentAheadAnswerInOrderAfterTheCallThatSentThem) {
    sql("INSERT INTO items (name, note) VALUES ('a', 'zero')");
    db::TxManager tm(database());
    // Declared outside the unit so that the answer can be taken after the commit. It is optional
    // because the Pending comes from a queue() call inside the work.
    std::optional<db::Pending<std::string>> after_commit;
    Status st = tm.WithTransaction(Context{}, [&](const Context& tx) -> Status {
        EXPECT_TRUE(insert(tx, "first").has_value());
        // Each from a call of its own, as separate repository reads are.
        auto before = database()->queue<std::string>(tx, kQueueNoteOf, Params().add("a"), note_of);
        (void)database()->queue<std::string>(tx, kQueueNote, Params().add("a").add("one"), inserted);
        // Asks for a name that is not there. Its NotFound stays in this Pending, and the unit
        // still commits.
        auto missing = database()->queue<std::string>(tx, kQueueNoteOf, Params().add("nobody"), note_of);
        // Sent after the update whose Pending was thrown away. Reading "one" shows that dropping
        // an answer does not cancel its statement.
        auto changed = database()->queue<std::string>(tx, kQueueNoteOf, Params().add("a"), note_of);
        after_commit.emplace(database()->queue<std::string>(tx, kQueueNoteOf, Params().add("a"), note_of));
        // Taken out of order: each still has its own answer.
        EXPECT_EQ(changed.get().value_or("?"), "one");
        // Sent before the update, so it still gives "zero", even though a later answer was taken
        // first.
        EXPECT_EQ(before.get().value_or("?"), "zero");
        auto none = missing.get();
        EXPECT_TRUE(!none && none.error().is(ErrorKind::NotFound));
        EXPECT_EQ(changed.get().value_or("?"), "one");   // the same answer again
        return ok();
    });
    ASSERT_TRUE(st.has_value()) << st.error().text();
    // The commit waited for everything sent, so the answer outlives the unit.
    EXPECT_EQ(after_commit->get().value_or("?"), "one");

    // Outside a unit of work the read runs at once.
    auto alone = database()->queue<std::string>(Context{}, kQueueNote, Params().add("a").add("two"), inserted);
    // Looks at the table before get() is called on the Pending, so the update must have run within
    // queue() itself.
    EXPECT_EQ(scalar("SELECT note FROM items WHERE name = 'a'"), "two");
    EXPECT_EQ(alone.get().value_or("?"), "inserted");
}

TEST_F(DbTest, ReadSentAheadThatFailsFailsItsUnitOfWork) {
    // A statement sent ahead that fails: whoever waits next gets its failure,
    // the unit cannot commit, and nothing of it stays.
    sql("INSERT INTO items (name) VALUES ('taken')");
    db::TxManager tm(database());
    // Same failing insert twice: once the work waits for an answer and ignores the error, once it
    // returns without waiting.
    for (const bool look : {true, false}) {
        SCOPED_TRACE(look ? "its answer looked at" : "never looked at");
        std::optional<Error> seen_later;
        Status st = tm.WithTransaction(Context{}, [&](const Context& tx) -> Status {
            EXPECT_TRUE(insert(tx, "first").has_value());
            auto clash = database()->queue<std::string>(tx, kQueueInsert, Params().add("taken"), inserted);
            auto later = database()->queue<std::string>(tx, kQueueNoteOf, Params().add("first"), note_of);
            if (!look) return ok();
            // This read is valid, but it was sent behind the clash, so its get() brings the
            // clash's Conflict instead of a note.
            auto answer = later.get();
            if (!answer) seen_later = answer.error();
            EXPECT_FALSE(clash.get().has_value());
            return ok();
        });
        // Unlooked at, the failure is the commit's; looked at, the unit that
        // went on as if nothing happened is still refused its commit.
        ASSERT_FALSE(st.has_value());
        if (!look) {
            EXPECT_TRUE(st.error().is(ErrorKind::Conflict)) << st.error().text();
        } else {
            ASSERT_TRUE(seen_later.has_value());
            EXPECT_TRUE(seen_later->is(ErrorKind::Conflict)) << seen_later->text();
            EXPECT_NE(seen_later->text().find("items_name_key"), std::string::npos) << seen_later->text();
        }
        EXPECT_EQ(names(), "taken");
    }
}

TEST_F(DbTest, BeginAndCommitFailuresAreReturned) {
    db::TxManager tm(database());

    // Commit: a deferred uniqueness check fails only when the transaction ends.
    sql("CREATE TABLE codes (code text, CONSTRAINT codes_code_key UNIQUE (code) DEFERRABLE INITIALLY DEFERRED)");
    Status st = tm.WithTransaction(Context{}, [&](const Context& tx) -> Status {
        return database()->run<void>(tx, [](Session& s) -> Status {
            // Both rows go in without complaint, since the check is deferred. The duplicate is
            // found at COMMIT, after the work has returned ok().
            s.exec("INSERT INTO codes VALUES ('x'), ('x')");
            return ok();
        });
    });
    ASSERT_FALSE(st.has_value());
    EXPECT_TRUE(st.error().is(ErrorKind::Conflict));
    EXPECT_NE(st.error().text().find("codes_code_key"), std::string::npos) << st.error().text();
    EXPECT_EQ(scalar("SELECT count(*) FROM codes"), "0");

    // Begin: no connection can be had, so the work never runs.
    auto fresh = open(db::PoolOptions{0, 0, 0});
    // Connected to another database on purpose: PostgreSQL does not let a session disallow
    // connections to the database it is in.
    pqxx::connection admin(apitest::TestEnv::get().dsn("postgres"));
    auto allow = [&](bool yes) {
        pqxx::nontransaction n(admin);
        n.exec("ALTER DATABASE " + n.quote_name(database_name()) + " ALLOW_CONNECTIONS " + (yes ? "true" : "false"));
    };
    // The setting stops new connections and leaves existing ones alone. The pool must therefore be
    // opened before this and keep none idle, as {0, 0, 0} does; otherwise the unit would begin on
    // a connection it already had.
    allow(false);
    bool ran = false;
    db::TxManager tm2(fresh);
    Status begun = tm2.WithTransaction(Context{}, [&](const Context&) -> Status {
        ran = true;
        return ok();
    });
    // Switched back before the checks, so that whatever connects to this database next is let in
    // again.
    allow(true);
    EXPECT_FALSE(begun.has_value());
    EXPECT_FALSE(ran);
    EXPECT_NE(begun.error().text().find("not currently accepting connections"), std::string::npos)
        << begun.error().text();
}

// ---------------------------------------------------------------- errors and connections

TEST_F(DbTest, DriverFailuresBecomeErrors) {
    ASSERT_TRUE(insert(Context{}, "a").has_value());
    auto dup = insert(Context{}, "a");
    ASSERT_FALSE(dup.has_value());
    EXPECT_TRUE(dup.error().is(ErrorKind::Conflict));
    EXPECT_NE(dup.error().text().find("duplicate key value violates unique constraint \"items_name_key\""),
              std::string::npos)
        << dup.error().text();

    auto bad = database()->run<void>(Context{}, [](Session& s) -> Status {
        s.exec("SELECT * FROM no_such_table");
        return ok();
    });
    ASSERT_FALSE(bad.has_value());
    // A missing table is Internal, while the duplicate above is a Conflict, the kind that callers
    // can tell apart.
    EXPECT_TRUE(bad.error().is(ErrorKind::Internal));
    EXPECT_NE(bad.error().text().find("relation \"no_such_table\" does not exist"), std::string::npos);

    // A failure of the code inside the work (a missing column) is an error too.
    auto missing = database()->run<void>(Context{}, [](Session& s) -> Status {
        (void)db::get_text(s.exec("SELECT 1 AS one")[0], "two");
        return ok();
    });
    // Reading the absent column throws inside the work, and run() turns that into an error.
    // WithTransaction differs: it lets an exception of its work through.
    EXPECT_FALSE(missing.has_value());
}

TEST_F(DbTest, BrokenConnectionIsNotReused) {
    // The options are, in order, the idle connections kept, the open limit (0 for none) and the
    // lifetime in seconds (0 for no expiry).
    auto d = open(db::PoolOptions{2, 0, 0});
    const auto first = backend_pid(*d);
    auto killed = d->run<void>(Context{}, [](Session& s) -> Status {
        // The server process ends itself, so the connection is lost while its statement is still
        // running and the call fails.
        s.exec("SELECT pg_terminate_backend(pg_backend_pid())");
        return ok();
    });
    EXPECT_FALSE(killed.has_value());
    const auto next = backend_pid(*d);
    // With room for two idle connections the dead one could have been kept. A new pid shows that
    // it was dropped.
    EXPECT_NE(next, first);
    EXPECT_EQ(backend_pid(*d), next);  // the new one is kept and reused
}

TEST_F(DbTest, ConnectionsThatDiedWhileIdleAreNotHandedOut) {
    constexpr int kUnits = 12;
    // Both limits are above kUnits, so all 12 connections can be open together and all 12 stay
    // idle afterwards.
    auto d = open(db::PoolOptions{16, 16, 0});
    db::TxManager tm(d);
    // kUnits units of work at once, each holding its connection until all have
    // begun; the number that committed.
    auto concurrent_units = [&](const std::string& prefix) {
        std::atomic<int> begun{0};
        std::vector<std::future<Status>> units;
        for (int i = 0; i < kUnits; ++i) {
            units.push_back(std::async(std::launch::async, [&, i] {
                return tm.WithTransaction(Context{}, [&](const Context& tx) -> Status {
                    ++begun;
                    // Counted once its transaction has begun, each unit holds its connection until
                    // all 12 do, so no connection can serve two units. The wait is bounded at 500
                    // times 10 ms, about 5 seconds, so that a unit that cannot begin fails the
                    // test instead of hanging it.
                    for (int n = 0; n < 500 && begun < kUnits; ++n) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    }
                    return insert_on(*d, tx, prefix + std::to_string(i));
                });
            }));
        }
        int committed = 0;
        for (auto& u : units) committed += u.get().has_value() ? 1 : 0;
        return committed;
    };
    ASSERT_EQ(concurrent_units("a"), kUnits);
    // All 12 are back in the pool, so the second round, which needs 12 at once, has to meet every
    // one of them.
    ASSERT_EQ(d->counts().idle, kUnits);

    // The server ends them all, as a restart does; the pool is not told.
    const char* others = "FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()";
    sql(std::string("SELECT pg_terminate_backend(pid) ") + others);
    // pg_terminate_backend only sends a signal. Waiting until the processes have left
    // pg_stat_activity makes sure that the next round finds dead connections and not dying ones.
    for (int i = 0; i < 500 && scalar(std::string("SELECT count(*) ") + others) != "0"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Each unit must commit with no retry by the caller, although every idle connection in the
    // pool is dead.
    EXPECT_EQ(concurrent_units("b"), kUnits);
    EXPECT_EQ(scalar("SELECT count(*) FROM items"), std::to_string(2 * kUnits));
}

// ---------------------------------------------------------------- pool settings

struct PoolCase {
    // Two statements are run pause_ms apart on a fresh pool; reused says whether both should get
    // the same connection.
    const char* label;
    db::PoolOptions options;
    int pause_ms;
    bool reused;
};

TEST_F(DbTest, PoolSettingsDecideWhichConnectionsAreKept) {
    const PoolCase cases[] = {
        {"0/0/0: none idle, no limit, no expiry", {0, 0, 0}, 0, false},
        {"one idle kept", {1, 0, 0}, 0, true},
        {"negative values mean the same as 0", {-1, -1, -1}, 0, false},
        {"expired on its next lease", {1, 0, 1}, 1100, false},
        {"not yet expired", {1, 0, 60}, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto d = open(c.options);
        const auto a = backend_pid(*d);
        // 1100 ms is just past the one-second lifetime of the expiry case. The 60-second case
        // checks that a lifetime alone does not end reuse.
        if (c.pause_ms) std::this_thread::sleep_for(std::chrono::milliseconds(c.pause_ms));
        const auto b = backend_pid(*d);
        EXPECT_EQ(a == b, c.reused);
    }
}

TEST_F(DbTest, UnlimitedPoolServesConcurrentCallers) {
    auto d = open(db::PoolOptions{0, 0, 0});
    std::vector<std::future<Status>> calls;
    for (int i = 0; i < 8; ++i) {
        // launch::async gives each call a thread of its own. With the default policy the calls
        // could run one after another inside get(), with no concurrency at all.
        calls.push_back(std::async(std::launch::async, [&, i] {
            return insert_on(*d, Context{}, "n" + std::to_string(i));
        }));
    }
    for (auto& f : calls) EXPECT_TRUE(f.get().has_value());
    EXPECT_EQ(scalar("SELECT count(*) FROM items"), "8");
}

TEST_F(DbTest, CallersWaitForAConnectionAtTheOpenLimit) {
    auto d = open(db::PoolOptions{1, 1, 0});
    auto tx = d->begin();  // holds the only connection
    ASSERT_TRUE(tx.has_value()) << tx.error().text();
    auto waiting = std::async(std::launch::async, [&] { return insert_on(*d, Context{}, "later"); });
    // A timeout means that the insert is still waiting for the connection that tx holds. It
    // neither fails at the limit nor opens a second connection.
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    (*tx)->rollback();  // gives the connection back
    EXPECT_TRUE(waiting.get().has_value());
    EXPECT_EQ(names(), "later");
}

TEST_F(DbTest, DroppedTransactionGivesItsConnectionBack) {
    auto d = open(db::PoolOptions{1, 1, 0});
    {
        auto tx = d->begin();
        ASSERT_TRUE(tx.has_value());
        ASSERT_TRUE(insert_on(*d, Context{}.with_transaction(*tx), "dropped").has_value());
    }  // neither committed nor rolled back: destroyed
    // The pool has one connection, so this would wait without end if the destroyed transaction had
    // kept it. That "dropped" is missing below shows that its work was rolled back as well.
    EXPECT_TRUE(insert_on(*d, Context{}, "after").has_value());
    EXPECT_EQ(names(), "after");
}

// ---------------------------------------------------------------- parameters and readers

TEST_F(DbTest, ParamsAndReadersRoundTrip) {
    // Needs 17 significant digits. Sent as text with fewer, it could come back as 0.3 and fail the
    // exact comparison below.
    const double ratio = 0.1 + 0.2;  // 0.30000000000000004
    const auto ref = util::new_uuid();
    // 14:03:07 at +07:00 is 07:03:07 UTC. timestamptz keeps the instant to the microsecond and not
    // the offset, so all six decimals must survive.
    auto at = util::parse_rfc3339("2024-05-01T14:03:07.123456+07:00");
    ASSERT_TRUE(at.has_value());
    util::JsonMap meta = {{"b", 1}, {"a", {true, nullptr}}};

    auto st = database()->run<void>(Context{}, [&](Session& s) -> Status {
        s.exec("INSERT INTO items (name, note, amount, ratio, at, ref, meta) VALUES ($1,$2,$3,$4,$5,$6,$7)",
               Params().add("full").add("a note").add(12.5).add(ratio).add(*at).add(ref).add_json(meta));
        // Sends NULL both as empty optionals of each type and as a bare nullopt.
        s.exec("INSERT INTO items (name, note, amount, ratio, at, ref, meta) VALUES ($1,$2,$3,$4,$5,$6,$7)",
               Params()
                   .add("nulls")
                   .add(std::optional<std::string>{})
                   .add(std::optional<double>{})
                   .add(std::nullopt)
                   .add(std::optional<util::Timestamp>{})
                   .add(std::optional<util::Uuid>{})
                   .add(std::nullopt));
        return ok();
    });
    ASSERT_TRUE(st.has_value()) << st.error().text();

    // The rows are read after run() has returned, so they must stay valid without the session that
    // fetched them.
    auto rows = database()->run<db::Rows>(Context{}, [](Session& s) -> Result<db::Rows> {
        return s.exec("SELECT * FROM items ORDER BY name");
    });
    ASSERT_TRUE(rows.has_value()) << rows.error().text();
    ASSERT_EQ(rows->size(), 2u);
    const auto& full = (*rows)[0];
    EXPECT_EQ(db::get_text(full, "note"), "a note");
    // numeric(20,6) sends 12.5 back as 12.500000. The value is exact in binary, so plain equality
    // works.
    EXPECT_EQ(db::get_double(full, "amount"), 12.5);
    EXPECT_EQ(db::get_double(full, "ratio"), ratio);
    EXPECT_EQ(db::get_uuid(full, "ref"), ref);
    EXPECT_EQ(db::get_time(full, "at"), *at);
    EXPECT_EQ(db::get_metadata(full, "meta").value(), meta);

    const auto& nulls = (*rows)[1];
    // The plain readers turn NULL into the type's zero value, here "", while the get_opt_ readers
    // keep it apart as nullopt. Use the latter where the difference matters.
    EXPECT_EQ(db::get_text(nulls, "note"), "");
    EXPECT_EQ(db::get_opt_text(nulls, "note"), std::nullopt);
    EXPECT_EQ(db::get_opt_double(nulls, "amount"), std::nullopt);
    EXPECT_EQ(db::get_double(nulls, "ratio"), 0.0);
    EXPECT_FALSE(db::get_opt_time(nulls, "at").has_value());
    EXPECT_TRUE(db::get_time(nulls, "at").is_zero());
    EXPECT_TRUE(util::is_nil(db::get_uuid(nulls, "ref")));
    EXPECT_EQ(db::get_opt_uuid(nulls, "ref"), std::nullopt);
    EXPECT_EQ(db::get_metadata(nulls, "meta").value(), util::JsonMap::object());
    // Checked in SQL because get_text and get_metadata give the same result for NULL as for "" or
    // an empty object. A JSON null in meta would not pass IS NULL either.
    EXPECT_EQ(scalar("SELECT count(*) FROM items WHERE name = 'nulls' AND note IS NULL AND meta IS NULL"), "1");
}

// Columns are found by name as libpq finds them: a plain name folds to lower
// case, a quoted one keeps its case, and the first of two equal names wins.
TEST_F(DbTest, ColumnsAreFoundByTheirFoldedName) {
    auto rows = database()->run<db::Rows>(Context{}, [](Session& s) -> Result<db::Rows> {
        return s.exec(R"(SELECT 1 AS "Mixed", 2 AS mixed, 3 AS twice, 4 AS twice)");
    });
    ASSERT_TRUE(rows.has_value()) << rows.error().text();
    const auto& r = (*rows)[0];
    // The numbers are column positions from 0. "MIXED" folds to mixed and finds column 1; the
    // quotes inside the third name keep its case, so it finds column 0; twice stands at 2 and 3
    // and gives 2.
    const std::pair<const char*, int> cases[] = {{"mixed", 1}, {"MIXED", 1}, {"\"Mixed\"", 0}, {"twice", 2}};
    for (const auto& [name, column] : cases) EXPECT_EQ(r.column(name), column) << name;
    EXPECT_THROW(r.column("absent"), std::out_of_range);
}

TEST_F(DbTest, MetadataThatIsNotJsonFails) {
    auto r = database()->run<util::JsonMap>(Context{}, [](Session& s) -> Result<util::JsonMap> {
        // Cast to text because PostgreSQL would itself refuse this value as jsonb. The statement
        // succeeds and the failure comes from reading the column.
        return db::get_metadata(s.exec("SELECT 'not json'::text AS m")[0], "m");
    });
    EXPECT_FALSE(r.has_value());
}

TEST_F(DbTest, PreparedStatementsAreReusedPerConnection) {
    // Prepared statements belong to one server session. With a single connection each round meets
    // the names that earlier rounds prepared, and PostgreSQL refuses to prepare a name twice.
    auto d = open(db::PoolOptions{1, 1, 0});
    constexpr const char* kFind = "SELECT count(*) AS n FROM items WHERE name = $1";
    db::TxManager tm(d);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(insert_on(*d, Context{}, "p" + std::to_string(round)).has_value());
        // Autocommit and inside a transaction, on the same pooled connection.
        auto n = d->run<std::int64_t>(Context{}, [&](Session& s) -> Result<std::int64_t> {
            return db::get_int(s.exec_prepared("items_find", kFind, Params().add("p0"))[0], "n");
        });
        ASSERT_TRUE(n.has_value()) << n.error().text();
        // p0 was inserted in round 0 and names are unique, so the count stays 1 in each round.
        EXPECT_EQ(*n, 1);
        Status st = tm.WithTransaction(Context{}, [&](const Context& tx) -> Status {
            return d->run<void>(tx, [&](Session& s) -> Status {
                // Prepared outside a transaction just above and used inside one here, under the
                // same name.
                s.exec_prepared("items_find", kFind, Params().add("p1"));
                // First prepared inside a transaction, then reused by the next ones.
                s.exec_prepared("items_find_in_tx", kFind, Params().add("p2"));
                return ok();
            });
        });
        // Preparing a name again would abort the transaction, so a commit in each of the three
        // rounds shows that both statements were reused.
        EXPECT_TRUE(st.has_value()) << st.error().text();
    }
}

}  // namespace
}  // namespace pos
