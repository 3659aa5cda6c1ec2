#include "internal/db/connection.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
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

// Waits until fd is ready: a fiber through a descriptor of its own I/O
// context, any other caller in poll(). False when waiting failed.
bool wait_fd(int fd, bool write) {
    if (util::Fiber* f = util::Fiber::current()) {
        asio::posix::stream_descriptor d(util::executor_of(*f), fd);
        boost::system::error_code ec;
        {
            util::FiberAway away(f);
            d.async_wait(write ? asio::posix::descriptor_base::wait_write : asio::posix::descriptor_base::wait_read,
                         util::yield_of(*f)[ec]);
        }
        d.release();
        return !ec;
    }
    pollfd p{fd, static_cast<short>(write ? POLLOUT : POLLIN), 0};
    for (;;) {
        int n = ::poll(&p, 1, -1);
        if (n >= 0) return true;
        if (errno != EINTR) return false;
    }
}

}  // namespace

Error to_error(const Failure& f) {
    if (f.sqlstate == "23505") return Error::conflict(f.text);
    return Error::internal(f.text);
}

Result<std::unique_ptr<Connection>> Connection::open(const std::string& dsn) {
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
        if (!wait_fd(PQsocket(pg), st == PGRES_POLLING_WRITING)) return bad();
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
        if (!prepared_.contains(q.name)) {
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
    // Sent with its own sync point: whatever it does, the next one starts clean.
    inflight_.push_back(&q);
    if (!PQpipelineSync(pg_)) return false;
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
                prepared_.erase(q.name);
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

bool Connection::wait(bool write) {
    util::Fiber* f = util::Fiber::current();
    if (f == nullptr) return wait_fd(socket(), write);
    attach(util::executor_of(*f));
    boost::system::error_code ec;
    util::FiberAway away(f);
    desc_->async_wait(write ? asio::posix::descriptor_base::wait_write : asio::posix::descriptor_base::wait_read,
                      util::yield_of(*f)[ec]);
    return !ec;
}

void Connection::run(Request& q) {
    if (bad()) {
        q.failure = link_failure();
        q.done = true;
        return;
    }
    auto lost = [&] {
        Failure f = link_failure();
        fail_all(f);
        if (!q.done) {
            q.failure = f;
            q.done = true;
        }
    };
    if (!send(q)) return lost();
    for (;;) {
        const int r = PQflush(pg_);
        if (r == 0) break;
        if (r < 0 || !wait(true)) return lost();
    }
    for (;;) {
        process();
        if (q.done) break;
        if (!wait(false) || PQconsumeInput(pg_) == 0) return lost();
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
}

void Connection::detach() {
    if (!desc_) return;
    ::close(desc_->release());
    desc_.reset();
    desc_ex_ = asio::any_io_executor();
}

void Connection::cork(bool on) {
    int v = on ? 1 : 0;
    (void)::setsockopt(socket(), IPPROTO_TCP, TCP_CORK, &v, sizeof v);
}

}  // namespace pos::db::detail
