#pragma once
// A named SQL statement: the name under which it is prepared on every
// connection and its text, held together in one constant so that the name can
// never drift from the text it stands for.
//
//   const db::Statement kSelectUnitById{"unit_get_by_id", "SELECT ... WHERE id = $1 AND organization_id = $2"};
//   auto rows = s.exec(kSelectUnitById, db::Params().add(id).add(org));
//
// A statement that can run long (a report, an unbounded list) says so, and then
// runs on a connection of its own instead of queueing short reads behind it:
//
//   const db::Statement kDailyReport{"report_daily", "SELECT ...", db::kLongRunning};
//
// Every Statement built at namespace scope registers itself; Database::open
// refuses to start when two of them share a name but differ in text (a reused
// name would otherwise silently run whichever text was prepared first).

#include <string>
#include <vector>

#include "internal/util/error.hpp"

namespace pos::db {

enum class StatementKind { Short, LongRunning };
inline constexpr StatementKind kLongRunning = StatementKind::LongRunning;

class Statement {
public:
    Statement(std::string name, std::string sql, StatementKind kind = StatementKind::Short);
    const std::string& name() const { return name_; }
    const std::string& sql() const { return sql_; }
    bool long_running() const { return kind_ == StatementKind::LongRunning; }

private:
    std::string name_;
    std::string sql_;
    StatementKind kind_;
};

// Fails with "two statements named \"x\" have different texts" for the first
// such pair among every Statement registered so far.
Status CheckStatementRegistry();

// The same check over an explicit list (tests).
Status CheckStatementNames(const std::vector<const Statement*>& statements);

}  // namespace pos::db
