#include "internal/db/connection.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <boost/system/system_error.hpp>

#include "internal/db/database.hpp"
#include "internal/util/fiber_asio.hpp"

namespace pos::db::detail {

namespace asio = boost::asio;

namespace {

// The driver's message without the line break libpq ends it with.
std::string trimmed(const char* what) {
    std::string s(what ? what : "");
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

Failure failure_of(const PGresult* r) {
    Failure f;
    f.text = trimmed(PQresultErrorMessage(r));
    if (const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE)) f.sqlstate = state;
    if (f.text.empty()) f.text = PQresStatus(PQresultStatus(r));
    return f;
}

// PostgreSQL's notices ("relation already exists, skipping", ...) are not
// failures; the server's own log has them.
void quiet_notices(void*, const char*) {}

using Ready = Connection::Ready;

// Waits until fd is ready or the deadline passes: a fiber through a descriptor
// of its own I/O context (and a timer beside it), any other caller in poll().
Ready wait_fd(int fd, bool write, Clock::time_point deadline) {
    const bool timed = deadline != Clock::time_point::max();
    if (util::Fiber* f = util::Fiber::current()) {
        const auto ex = util::executor_of(*f);
        asio::posix::stream_descriptor d(ex, fd);
        asio::steady_timer timer(ex);
        boost::system::error_code ec;
        bool timed_out = false;
        int pending = timed ? 2 : 1;
        // Resumed once both the wait and the timer have ended, so that neither
        // handler outlives what it refers to here.
        f->suspend([&](std::function<void()> resume) {
            auto ended = [&pending, resume] {
                if (--pending == 0) resume();
            };
            d.async_wait(write ? asio::posix::descriptor_base::wait_write : asio::posix::descriptor_base::wait_read,
                         [&, ended](boost::system::error_code e) {
                             ec = e;
                             timer.cancel();
                             ended();
                         });
            if (!timed) return;
            timer.expires_at(deadline);
            timer.async_wait([&, ended](boost::system::error_code e) {
                if (!e) {
                    timed_out = true;
                    d.cancel();
                }
                ended();
            });
        });
        d.release();
        if (timed_out) return Ready::TimedOut;
        return ec ? Ready::Failed : Ready::Yes;
    }
    pollfd p{fd, static_cast<short>(write ? POLLOUT : POLLIN), 0};
    for (;;) {
        int timeout_ms = -1;
        if (timed) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return Ready::TimedOut;
            timeout_ms = static_cast<int>(std::min<long long>(left, 24LL * 3600 * 1000));
        }
        const int n = ::poll(&p, 1, timeout_ms);
        if (n > 0) return Ready::Yes;
        if (n == 0) continue;   // the deadline is looked at again above
        if (errno != EINTR) return Ready::Failed;
    }
}

// Cancel requests go out one at a time from one thread of their own: a cancel
// waits for the server to answer, and a stalled server may keep it waiting for
// as long as the stall lasts, which must hold up neither an I/O thread nor the
// blocking pool. The connections they are for are given up at once, so when
// too many are waiting the newest are simply dropped.
class Canceller {
public:
    void post(PGcancel* c) {
        {
            std::lock_guard lk(mu_);
            if (queue_.size() >= kMaxWaiting) {
                PQfreeCancel(c);
                return;
            }
            queue_.push_back(c);
            if (!started_) {
                started_ = true;
                std::thread([this] { run(); }).detach();
            }
        }
        cv_.notify_one();
    }

private:
    static constexpr std::size_t kMaxWaiting = 64;
    void run() {
        for (;;) {
            PGcancel* c = nullptr;
            {
                std::unique_lock lk(mu_);
                cv_.wait(lk, [&] { return !queue_.empty(); });
                c = queue_.front();
                queue_.pop_front();
            }
            char err[256];
            (void)PQcancel(c, err, sizeof err);
            PQfreeCancel(c);
        }
    }
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<PGcancel*> queue_;
    bool started_ = false;
};

Canceller& canceller() {
    static Canceller* c = new Canceller();   // never destroyed: its thread may outlive main
    return *c;
}

}  // namespace

Error to_error(const Failure& f) {
    if (f.sqlstate == "23505") return Error::conflict(f.text);
    return Error::internal(f.text);
}

Failure timeout_failure() {
    Failure f;
    f.text = "timeout: the database did not answer in time";
    f.broken = true;
    f.timed_out = true;
    return f;
}

Result<std::unique_ptr<Connection>> Connection::open(const std::string& dsn, Clock::time_point deadline) {
    PGconn* pg = PQconnectStart(dsn.c_str());
    if (pg == nullptr) return fail(Error::internal("out of memory"));
    auto bad = [&]() -> Result<std::unique_ptr<Connection>> {
        std::string text = trimmed(PQerrorMessage(pg));
        PQfinish(pg);
        return fail(Error::internal(std::move(text)));
    };
    if (PQstatus(pg) == CONNECTION_BAD) return bad();
    PostgresPollingStatusType st = PGRES_POLLING_WRITING;
    while (st != PGRES_POLLING_OK) {
        if (st == PGRES_POLLING_FAILED) return bad();
        // The socket may change between attempts (several addresses), so
        // each wait takes the current one.
        const Ready ready = wait_fd(PQsocket(pg), st == PGRES_POLLING_WRITING, deadline);
        if (ready == Ready::TimedOut) {
            PQfinish(pg);
            return fail(Error::internal(timeout_failure().text));
        }
        if (ready == Ready::Failed) return bad();
        st = PQconnectPoll(pg);
    }
    PQsetNoticeProcessor(pg, quiet_notices, nullptr);
    if (PQsetnonblocking(pg, 1) != 0 || PQenterPipelineMode(pg) != 1) return bad();
    return std::unique_ptr<Connection>(new Connection(pg));
}

Connection::~Connection() {
    detach();
    PQfinish(pg_);
}

Failure Connection::link_failure() const {
    Failure f;
    f.text = trimmed(PQerrorMessage(pg_));
    if (f.text.empty()) f.text = "server closed the connection unexpectedly";
    f.broken = true;
    return f;
}

bool Connection::send(Request& q) {
    const std::size_t n = q.params ? q.params->values().size() : 0;
    const char* small[16];
    std::vector<const char*> large;
    const char** values = small;
    if (n > std::size(small)) {
        large.resize(n);
        values = large.data();
    }
    for (std::size_t i = 0; i < n; ++i) {
        const auto& v = q.params->values()[i];
        values[i] = v ? v->c_str() : nullptr;
    }
    q.stage = Request::Stage::Exec;
    q.got = false;
    int ok = 1;
    if (q.name != nullptr) {
        if (!prepared_.contains(std::string_view(q.name))) {
            ok = PQsendPrepare(pg_, q.name, std::string(q.sql).c_str(), 0, nullptr);
            if (!ok) return false;
            prepared_.insert(q.name);
            q.stage = Request::Stage::Prepare;
        }
        ok = PQsendQueryPrepared(pg_, q.name, static_cast<int>(n), values, nullptr, nullptr, 0);
    } else {
        ok = PQsendQueryParams(pg_, std::string(q.sql).c_str(), static_cast<int>(n), nullptr, values, nullptr,
                               nullptr, 0);
    }
    if (!ok) return false;
    inflight_.push_back(&q);
    // Sent with its own sync point: whatever it does, the next one starts clean.
    if (q.sync && !PQpipelineSync(pg_)) return false;
    return true;
}

void Connection::complete(Request& q) {
    q.done = true;
    if (q.on_done) {
        auto done = std::move(q.on_done);
        q.on_done = nullptr;
        done();
    }
}

void Connection::process() {
    using Stage = Request::Stage;
    int empty_in_a_row = 0;
    while (!inflight_.empty() && !PQisBusy(pg_)) {
        PGresult* r = PQgetResult(pg_);
        Request& q = *inflight_.front();
        if (r == nullptr) {
            // The end of one statement's results.
            if (q.stage != Stage::Sync && q.got) {
                q.stage = q.stage == Stage::Prepare ? Stage::Exec : Stage::Sync;
                q.got = false;
                empty_in_a_row = 0;
                if (q.stage == Stage::Sync && !q.sync) {   // no sync point of its own to wait for
                    inflight_.pop_front();
                    complete(q);
                }
                continue;
            }
            if (++empty_in_a_row > 1) break;
            continue;
        }
        empty_in_a_row = 0;
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_PIPELINE_SYNC) {
            PQclear(r);
            inflight_.pop_front();
            complete(q);
            continue;
        }
        if (q.stage == Stage::Prepare) {
            if (status != PGRES_COMMAND_OK) {
                if (!q.failure) q.failure = failure_of(r);
                if (auto it = prepared_.find(std::string_view(q.name)); it != prepared_.end()) prepared_.erase(it);
            }
            PQclear(r);
            q.got = true;
        } else if (q.stage == Stage::Exec) {
            if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
                if (!q.failure) q.result = std::shared_ptr<pg_result>(r, PQclear);
                else PQclear(r);
            } else {
                if (!q.failure) q.failure = failure_of(r);
                PQclear(r);
            }
            q.got = true;
        } else {
            PQclear(r);
        }
    }
}

void Connection::fail_all(const Failure& f) {
    broken = true;
    while (!inflight_.empty()) {
        Request& q = *inflight_.front();
        inflight_.pop_front();
        // Sent, so it may have run: it fails and is never sent again.
        q.failure = f;
        q.result.reset();
        complete(q);
    }
}

bool Connection::check_link() {
    if (bad()) {
        broken = true;
        return false;
    }
    // An idle connection has nothing to read unless the server spoke: a
    // parameter report, or the error it sends as it goes away and then the end
    // of the stream. A few reads take in whatever is there.
    for (int i = 0; i < 3; ++i) {
        pollfd p{socket(), POLLIN, 0};
        const int n = ::poll(&p, 1, 0);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (PQconsumeInput(pg_) == 0 || PQstatus(pg_) == CONNECTION_BAD) {
            broken = true;
            return false;
        }
    }
    return true;
}

Clock::time_point Connection::oldest_deadline() const {
    Clock::time_point out = Clock::time_point::max();
    for (const Request* q : inflight_) out = std::min(out, q->deadline);
    return out;
}

void Connection::cancel_in_background() {
    if (PGcancel* c = PQgetCancel(pg_)) canceller().post(c);
}

void Connection::watch_deadline(Clock::time_point deadline) {
    wait_deadline_ = deadline;
    if (deadline == Clock::time_point::max()) return;
    if (timer_armed_ && timer_at_ <= deadline) return;
    timer_armed_ = true;
    timer_at_ = deadline;
    timer_->expires_at(deadline);   // a wait still pending ends as aborted
    timer_->async_wait([w = watch_, gen = ++timer_gen_](boost::system::error_code ec) {
        Connection* c = w->conn;
        if (c == nullptr || gen != c->timer_gen_) return;
        c->timer_armed_ = false;
        if (ec || !c->waiting_) return;   // the next wait arms it again
        if (Clock::now() < c->wait_deadline_) return c->watch_deadline(c->wait_deadline_);
        c->timed_out_ = true;
        c->desc_->cancel();
    });
}

Connection::Ready Connection::wait(bool write, Clock::time_point deadline) {
    util::Fiber* f = util::Fiber::current();
    if (f == nullptr) return wait_fd(socket(), write, deadline);
    attach(util::executor_of(*f));
    watch_deadline(deadline);
    waiting_ = true;
    timed_out_ = false;
    boost::system::error_code ec;
    {
        util::FiberAway away(f);
        desc_->async_wait(write ? asio::posix::descriptor_base::wait_write : asio::posix::descriptor_base::wait_read,
                          util::yield_of(*f)[ec]);
    }
    waiting_ = false;
    if (timed_out_) return Ready::TimedOut;
    return ec ? Ready::Failed : Ready::Yes;
}

void Connection::run(Request& q) {
    q.sync = true;
    queue_or_send(q);
    if (!q.done) finish(q);
}

void Connection::queue(Request& q) {
    q.sync = false;
    queue_or_send(q);
}

// Refuses a statement that cannot go out, else puts it into libpq's buffer.
void Connection::queue_or_send(Request& q) {
    if (bad()) {
        q.failure = link_failure();
        q.done = true;
        return;
    }
    if (Clock::now() >= q.deadline) {   // never sent, so it is only refused
        q.failure = timeout_failure();
        q.done = true;
        return;
    }
    if (!send(q)) lose(q, link_failure());
}

void Connection::lose(Request& q, const Failure& f) {
    fail_all(f);
    if (!q.done) {
        q.failure = f;
        q.done = true;
    }
}

void Connection::finish(Request& q) {
    if (q.done) return;
    // Past the deadline: the server is asked to cancel and the connection is
    // given up, whatever it is doing.
    auto given_up = [&] {
        cancel_in_background();
        lose(q, timeout_failure());
    };
    if (!q.sync && !PQsendFlushRequest(pg_)) return lose(q, link_failure());
    for (;;) {
        const int r = PQflush(pg_);
        if (r == 0) break;
        if (r < 0) return lose(q, link_failure());
        const Ready ready = wait(true, q.deadline);
        if (ready == Ready::TimedOut) return given_up();
        if (ready == Ready::Failed) return lose(q, link_failure());
    }
    for (;;) {
        process();
        if (q.done) break;
        const Ready ready = wait(false, q.deadline);
        if (ready == Ready::TimedOut) return given_up();
        if (ready == Ready::Failed || PQconsumeInput(pg_) == 0) return lose(q, link_failure());
    }
    if (PQstatus(pg_) == CONNECTION_BAD) broken = true;
}

void Connection::attach(const asio::any_io_executor& ex) {
    if (desc_ && desc_ex_ == ex) return;
    detach();
    const int fd = ::fcntl(socket(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) throw boost::system::system_error(errno, boost::system::system_category(), "dup");
    desc_.emplace(ex, fd);
    desc_ex_ = ex;
    timer_.emplace(ex);
    watch_ = std::make_shared<Watch>(Watch{this});
    timer_armed_ = false;
}

void Connection::detach() {
    if (!desc_) return;
    watch_->conn = nullptr;
    watch_.reset();
    timer_.reset();   // a pending wait ends as aborted and finds no connection
    ::close(desc_->release());
    desc_.reset();
    desc_ex_ = asio::any_io_executor();
}

void Connection::cork(bool on) {
    int v = on ? 1 : 0;
    (void)::setsockopt(socket(), IPPROTO_TCP, TCP_CORK, &v, sizeof v);
}

}  // namespace pos::db::detail
