// The database path inside fibers on I/O threads: statements pipelined on each
// thread's connection, units of work on connections of their own, the open
// limit, and links that break.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include "internal/db/database.hpp"
#include "internal/db/tx_manager.hpp"
#include "internal/util/fiber_asio.hpp"
#include "tests/api/fixture.hpp"

namespace pos {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using appcontext::Context;
using db::Params;
using db::Session;

// A few single-threaded I/O contexts, as the server runs them.
class IoThreads {
public:
    explicit IoThreads(int n) {
        for (int i = 0; i < n; ++i) {
            ctxs_.push_back(std::make_unique<asio::io_context>(1));
            guards_.emplace_back(ctxs_.back()->get_executor());
        }
        for (auto& c : ctxs_) threads_.emplace_back([io = c.get()] { io->run(); });
    }
    ~IoThreads() {
        for (auto& g : guards_) g.reset();
        for (auto& c : ctxs_) c->stop();
        for (auto& t : threads_) t.join();
    }
    // Runs body as a fiber on thread i; the future is ready when it returns.
    std::future<void> spawn(int i, std::function<void()> body) {
        auto done = std::make_shared<std::promise<void>>();
        auto f = done->get_future();
        util::SpawnFiber(ctxs_[i]->get_executor(), [body = std::move(body), done] {
            body();
            done->set_value();
        });
        return f;
    }
    asio::io_context& context(int i) { return *ctxs_[i]; }

private:
    std::vector<std::unique_ptr<asio::io_context>> ctxs_;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards_;
    std::vector<std::thread> threads_;
};

// Sleeps the calling fiber (its thread serves other fibers meanwhile).
void fiber_sleep(std::chrono::milliseconds d) {
    util::Fiber* f = util::Fiber::current();
    asio::steady_timer t(util::executor_of(*f), d);
    util::FiberAway away(f);
    t.async_wait(util::yield_of(*f));
}

Result<std::string> text_of(db::Database& d, const std::string& sql) {
    return d.run<std::string>(Context{}, [&](Session& s) -> Result<std::string> {
        return db::get_text(s.exec(sql)[0], "v");
    });
}

std::int64_t pid_of(db::Database& d) {
    auto r = text_of(d, "SELECT pg_backend_pid()::text AS v");
    EXPECT_TRUE(r.has_value()) << r.error().text();
    return r ? std::stoll(*r) : -1;
}

class DbLoopTest : public apitest::DbTest {};

TEST_F(DbLoopTest, FailingStatementInThePipelineLeavesItsNeighboursAlone) {
    auto d = open(db::PoolOptions{4, 8, 0});
    IoThreads io(1);
    // Three fibers queue their statements in the same turn of the loop, so the
    // three go out together on the thread's one connection.
    Result<std::string> first = std::string(), middle = std::string(), last = std::string();
    std::promise<void> go;
    std::shared_future<void> start = go.get_future().share();
    const db::Statement kPid{"loop_test_pid", "SELECT pg_backend_pid()::text || ':' || $1 AS v"};
    auto run = [&](Result<std::string>& out, std::string sql, std::string arg) {
        return io.spawn(0, [&, sql, arg] {
            out = d->run<std::string>(Context{}, [&](Session& s) -> Result<std::string> {
                auto rows = sql.empty() ? s.exec(kPid, Params().add(arg)) : s.exec(sql);
                return db::get_text(rows[0], "v");
            });
        });
    };
    // Warm the connection up (connect, prepare) before the three.
    io.spawn(0, [&] { (void)pid_of(*d); }).get();
    asio::post(io.context(0), [&] { start.wait(); });   // holds the loop until all three are queued
    auto a = run(first, "", "a");
    auto b = run(middle, "SELECT 1 / 0 AS v", "");
    auto c = run(last, "", "c");
    go.set_value();
    a.get();
    b.get();
    c.get();

    ASSERT_TRUE(first.has_value()) << first.error().text();
    ASSERT_TRUE(last.has_value()) << last.error().text();
    ASSERT_FALSE(middle.has_value());
    EXPECT_NE(middle.error().text().find("division by zero"), std::string::npos) << middle.error().text();
    const std::string pid = first->substr(0, first->find(':'));
    EXPECT_EQ(*first, pid + ":a");
    EXPECT_EQ(*last, pid + ":c");   // the same connection, after the failure
    EXPECT_EQ(d->counts().loop, 1);
}

TEST_F(DbLoopTest, UnitOfWorkWaitsForAFreeConnectionWithoutBlockingItsLoop) {
    // Two open at most: one for the I/O thread, one for units of work.
    auto d = open(db::PoolOptions{2, 2, 0});
    sql("CREATE TABLE items (name text)");
    db::TxManager tm(d);
    IoThreads io(1);
    std::atomic<bool> second_began{false};
    std::atomic<bool> read_done{false};
    std::atomic<bool> read_before_second{false};
    std::atomic<std::int64_t> most_open{0};
    auto watch = [&] { most_open = std::max<std::int64_t>(most_open, d->counts().open); };
    io.spawn(0, [&] { (void)pid_of(*d); }).get();   // the thread's connection is open
    ASSERT_EQ(d->counts().loop, 1);

    auto holder = io.spawn(0, [&] {
        Status st = tm.WithTransaction(Context{}, [&](const Context& tx) -> Status {
            auto ins = d->run<void>(tx, [](Session& s) -> Status {
                s.exec("INSERT INTO items VALUES ('first')");
                return ok();
            });
            watch();
            fiber_sleep(300ms);   // holds the connection while the others try
            return ins;
        });
        EXPECT_TRUE(st.has_value()) << st.error().text();
    });
    std::this_thread::sleep_for(50ms);
    auto waiter = io.spawn(0, [&] {
        Status st = tm.WithTransaction(Context{}, [&](const Context& tx) -> Status {
            second_began = true;
            watch();
            return d->run<void>(tx, [](Session& s) -> Status {
                s.exec("INSERT INTO items VALUES ('second')");
                return ok();
            });
        });
        EXPECT_TRUE(st.has_value()) << st.error().text();
    });
    auto reader = io.spawn(0, [&] {
        auto n = d->run<std::int64_t>(Context{}, [](Session& s) -> Result<std::int64_t> {
            return db::first_int(s.exec("SELECT count(*) FROM items"));
        });
        EXPECT_TRUE(n.has_value());
        watch();
        read_before_second = !second_began.load();
        read_done = true;
    });
    reader.get();
    holder.get();
    waiter.get();
    EXPECT_TRUE(read_done.load());
    EXPECT_TRUE(read_before_second.load());   // the loop served it while the unit of work waited
    EXPECT_LE(most_open.load(), 2);
    EXPECT_EQ(scalar("SELECT string_agg(name, ',' ORDER BY name) FROM items"), "first,second");
}

TEST_F(DbLoopTest, BrokenLoopConnectionIsReplacedAndNothingIsResent) {
    auto d = open(db::PoolOptions{4, 8, 0});
    sql("CREATE SEQUENCE sent");
    IoThreads io(1);
    std::int64_t before = 0, after = 0;
    Status killed;
    io.spawn(0, [&] { before = pid_of(*d); }).get();

    // Killed from outside while idle: noticed, and the next statement gets a new one.
    sql("SELECT pg_terminate_backend($1::int)", Params().add(before));
    for (int i = 0; i < 200 && d->counts().loop > 0; ++i) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(d->counts().loop, 0);
    io.spawn(0, [&] { after = pid_of(*d); }).get();
    EXPECT_NE(after, before);
    EXPECT_GT(after, 0);

    // The link breaks while a statement that has written is in flight: it
    // fails and is not sent again (the sequence moved exactly once).
    io.spawn(0, [&] {
        killed = d->run<void>(Context{}, [](Session& s) -> Status {
            s.exec("SELECT nextval('sent'), pg_terminate_backend(pg_backend_pid())");
            return ok();
        });
    }).get();
    EXPECT_FALSE(killed.has_value());
    EXPECT_EQ(scalar("SELECT last_value FROM sent"), "1");
    std::int64_t again = 0;
    io.spawn(0, [&] { again = pid_of(*d); }).get();
    EXPECT_GT(again, 0);
    EXPECT_NE(again, after);
}

TEST_F(DbLoopTest, StatementsPastTheirDeadlineFailAndAreCancelled) {
    db::PoolOptions options{4, 8, 0};
    options.statement_timeout = 300ms;
    options.long_statement_timeout = 5s;
    auto d = open(options);
    db::TxManager tm(d);
    IoThreads io(1);
    io.spawn(0, [&] { (void)pid_of(*d); }).get();
    auto run_sql = [&](const Context& ctx, const std::string& sql) {
        return d->run<void>(ctx, [&](Session& s) -> Status {
            s.exec(sql);
            return ok();
        });
    };
    const auto started = std::chrono::steady_clock::now();
    auto bounded = [&](Status& out, std::function<Status()> call) {
        return io.spawn(0, [&out, call = std::move(call)] { out = call(); });
    };

    // A slow statement on the thread's pipelined connection, one queued behind
    // it there, and a unit of work on a connection of its own: each fails soon
    // after the deadline, none waits for the slow statement.
    Status slow, behind, unit;
    auto a = bounded(slow, [&] { return run_sql(Context{}, "SELECT pg_sleep(30)"); });
    auto b = bounded(behind, [&] { return run_sql(Context{}, "SELECT 1"); });
    auto c = bounded(unit, [&] {
        return tm.WithTransaction(Context{}, [&](const Context& tx) { return run_sql(tx, "SELECT pg_sleep(30)"); });
    });
    a.get();
    b.get();
    c.get();
    EXPECT_FALSE(slow.has_value());
    EXPECT_FALSE(behind.has_value());
    EXPECT_FALSE(unit.has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);

    // A long-running statement has the longer deadline.
    const db::Statement kLongSleep{"loop_test_long_sleep", "SELECT pg_sleep(0.6)::text AS v", db::kLongRunning};
    Status long_one;
    bounded(long_one, [&] {
        return d->run<void>(Context{}, [&](Session& s) -> Status {
            s.exec(kLongSleep);
            return ok();
        });
    }).get();
    EXPECT_TRUE(long_one.has_value()) << long_one.error().text();

    // The server was asked to cancel both slow statements; service goes on.
    const std::string sleeping =
        "SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND query = 'SELECT pg_sleep(30)'";
    for (int i = 0; i < 500 && scalar(sleeping) != "0"; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(scalar(sleeping), "0");
    std::string v;
    io.spawn(0, [&] {
        auto r = text_of(*d, "SELECT 'again' AS v");
        v = r ? *r : r.error().text();
    }).get();
    EXPECT_EQ(v, "again");
}

TEST_F(DbLoopTest, ManyConcurrentFibersStayWithinTheOpenLimit) {
    constexpr int kThreads = 4;
    constexpr int kFibers = 400;
    auto d = open(db::PoolOptions{4, 6, 0});
    sql("CREATE TABLE items (n int)");
    db::TxManager tm(d);
    IoThreads io(kThreads);
    std::atomic<int> right{0};
    std::atomic<std::int64_t> most_open{0};
    std::vector<std::future<void>> all;
    for (int i = 0; i < kFibers; ++i) {
        all.push_back(io.spawn(i % kThreads, [&, i] {
            if (i % 10 == 0) {
                // Every tenth one is a unit of work.
                Status st = tm.WithTransaction(Context{}, [&](const Context& tx) -> Status {
                    return d->run<void>(tx, [&](Session& s) -> Status {
                        s.exec("INSERT INTO items VALUES ($1)", Params().add(i));
                        return ok();
                    });
                });
                if (st) ++right;
            } else {
                auto v = text_of(*d, "SELECT (" + std::to_string(i) + " * 2)::text AS v");
                if (v && *v == std::to_string(i * 2)) ++right;
            }
            most_open = std::max<std::int64_t>(most_open, d->counts().open);
        }));
    }
    for (auto& f : all) f.get();
    EXPECT_EQ(right.load(), kFibers);
    EXPECT_LE(most_open.load(), 6);
    EXPECT_LE(d->counts().loop, 3);   // at most half of the limit belongs to the loops
    EXPECT_EQ(scalar("SELECT count(*) FROM items"), std::to_string(kFibers / 10));
}

}  // namespace
}  // namespace pos
