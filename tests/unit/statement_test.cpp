// Named statements: one name stands for one text. A name reused with the same
// text is one statement; with another text it is refused at start-up.

#include <gtest/gtest.h>

#include "internal/db/statement.hpp"

namespace pos::db {
namespace {

// Statements register themselves for the lifetime of the program, as the
// repositories' constants do; these never reach a database.
const Statement select_a{"test_stmt_a", "SELECT 1"};
const Statement same_a{"test_stmt_a", "SELECT 1"};
const Statement other_a{"test_stmt_a", "SELECT 2"};
const Statement b{"test_stmt_b", "SELECT 2"};

TEST(StatementNames, OneNameOneText) {
    struct Case {
        const char* name;
        std::vector<const Statement*> statements;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"none", {}, true},
        {"distinct names", {&select_a, &b}, true},
        {"same name, same text", {&select_a, &same_a, &b}, true},
        {"same name, different text", {&select_a, &b, &other_a}, false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        auto st = CheckStatementNames(tc.statements);
        EXPECT_EQ(st.has_value(), tc.accepted);
        if (!tc.accepted) {
            EXPECT_EQ(st.error().text(), "two statements named \"test_stmt_a\" have different texts");
        }
    }
}

TEST(StatementNames, KeepsNameAndTextTogether) {
    EXPECT_EQ(other_a.name(), "test_stmt_a");
    EXPECT_EQ(other_a.sql(), "SELECT 2");
}

}  // namespace
}  // namespace pos::db
