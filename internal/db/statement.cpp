/*
 * Keeps a process-wide list of the Statements built from a name and a text, and checks it for
 * conflicting names. Constructors append under a mutex; the registry check copies the list under
 * that mutex and compares with the lock released.
 */
#include "internal/db/statement.hpp"

#include <mutex>
#include <unordered_map>

namespace pos::db {

namespace {

// Statements are normally constants built during static initialisation; the
// lock only guards against one built later on another thread.
struct Registry {
    std::mutex mu;
    std::vector<const Statement*> all;
};

Registry& registry() {
    // Created on first use, so a Statement in any file can register whatever the order of static
    // initialisation.
    static Registry r;
    return r;
}

}  // namespace

Statement::Statement(std::string name, std::string sql, StatementKind kind)
    : name_(std::move(name)), sql_(std::move(sql)), kind_(kind) {
    auto& r = registry();
    std::lock_guard lock(r.mu);
    // Nothing removes this pointer, so the Statement must outlive every later registry check.
    r.all.push_back(this);
}

Status CheckStatementNames(const std::vector<const Statement*>& statements) {
    std::unordered_map<std::string, const Statement*> by_name;
    for (const auto* s : statements) {
        auto [it, inserted] = by_name.emplace(s->name(), s);
        // Repeating a name with an identical text is accepted.
        if (!inserted && it->second->sql() != s->sql()) {
            return fail(Error::internal("two statements named \"" + s->name() + "\" have different texts"));
        }
    }
    return ok();
}

Status CheckStatementRegistry() {
    auto& r = registry();
    std::vector<const Statement*> copy;
    {
        std::lock_guard lock(r.mu);
        copy = r.all;
    }
    return CheckStatementNames(copy);
}

}  // namespace pos::db
