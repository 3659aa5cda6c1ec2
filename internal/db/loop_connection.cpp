#include "internal/db/loop_connection.hpp"

#include <libpq-fe.h>

#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <vector>

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include "internal/db/pool.hpp"
#include "internal/util/fiber_asio.hpp"

namespace pos::db::detail {

namespace asio = boost::asio;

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

namespace {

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

}  // namespace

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

void submit(LoopConn& conn, Request* q) { conn.submit(q); }

}  // namespace pos::db::detail
