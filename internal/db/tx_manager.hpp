#pragma once
// Units of work in one transaction.

#include <functional>
#include <memory>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/database.hpp"
#include "internal/util/error.hpp"

namespace pos::db {

class TxManager {
public:
    explicit TxManager(std::shared_ptr<Database> db) : db_(std::move(db)) {}
    virtual ~TxManager() = default;

    // Begins, runs work with a context carrying the transaction, commits when the
    // work succeeds; rolls back on an Error or an exception (rethrown).
    virtual Status WithTransaction(const appcontext::Context& ctx,
                                   const std::function<Status(const appcontext::Context&)>& work);

private:
    std::shared_ptr<Database> db_;
};

}  // namespace pos::db
