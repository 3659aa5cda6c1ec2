/*
 * Hands out one Statement per prefix and text, made under a lock on first request and kept until
 * the process exits, so returned references stay valid meanwhile.
 */
#include "internal/db/statement_cache.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace pos::db {

const Statement& CachedStatement(const std::string& prefix, const std::string& sql) {
    static std::mutex mu;
    static std::map<std::pair<std::string, std::string>, std::unique_ptr<Statement>> made;
    static std::map<std::string, int> per_prefix;
    std::lock_guard lock(mu);
    auto& slot = made[{prefix, sql}];
    // With prefix "ins", the first text becomes ins_1 and the second ins_2.
    if (!slot) slot = std::make_unique<Statement>(prefix + "_" + std::to_string(++per_prefix[prefix]), sql);
    return *slot;
}

}  // namespace pos::db
