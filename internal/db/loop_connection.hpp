#pragma once
// The connection of each I/O thread (internal to the database layer): the
// statements of the thread's fibers go out together on it, pipelined.

#include "internal/db/connection.hpp"
#include "internal/db/database.hpp"
#include "internal/util/fiber.hpp"

namespace pos::db::detail {

class LoopConn;

// This thread's connection to the pool of core, opened on first use (giving up
// at the deadline); null when the fiber must take a pooled connection instead.
LoopConn* loop_for(const std::shared_ptr<Database::Core>& core, util::Fiber& f, Clock::time_point deadline);

// Queues a statement on the connection; its on_done runs when it is answered,
// failed, or marked to be sent again elsewhere (retry).
void submit(LoopConn& conn, Request* q);

}  // namespace pos::db::detail
