#include "internal/db/tx_manager.hpp"

#include <exception>

namespace pos::db {

// Runs work in one transaction. A failure to begin is returned unchanged and
// the work does not run; an Error of the work rolls back and is returned; an
// exception rolls back and continues; a failed commit is returned.
//
// When ctx already carries a transaction, the work runs in a savepoint of it
// instead of a second, independent transaction: what the work does still
// commits or rolls back with the outer transaction, and a failing inner unit
// undoes only its own statements, leaving the outer one free to go on.
Status TxManager::WithTransaction(const appcontext::Context& ctx,
                                  const std::function<Status(const appcontext::Context&)>& work) {
    Result<std::shared_ptr<TxState>> begun =
        ctx.transaction() ? ctx.transaction()->savepoint() : db_->begin();
    if (!begun) return fail(begun.error());
    std::shared_ptr<TxState> tx = std::move(*begun);

    const appcontext::Context txCtx = ctx.with_transaction(tx);
    Status st;
    std::exception_ptr thrown;
    try {
        st = work(txCtx);
    } catch (...) {
        // Rolled back outside the handler: the rollback may suspend a fiber,
        // which must not happen while it handles an exception.
        thrown = std::current_exception();
    }
    if (thrown) {
        tx->rollback();
        std::rethrow_exception(thrown);
    }
    if (!st) {
        tx->rollback();
        return st;
    }
    return tx->commit();
}

}  // namespace pos::db
