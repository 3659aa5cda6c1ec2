// Child processes: argument arrays, captured output, exit status, programs
// missing from the search path, and the time limit.

#include <gtest/gtest.h>

#include <chrono>

#include "internal/util/process.hpp"

namespace pos::util {
namespace {

using namespace std::chrono_literals;

TEST(RunProcess, PassesArgumentsWithoutAShellAndCapturesBothStreams) {
    // A shell would expand $HOME and run the second command; an argument array does neither.
    auto o = RunProcess("sh", {"-c", "printf '%s|' \"$0\" \"$1\"; echo err >&2", "$HOME; echo no", "a b"}, 10s);
    EXPECT_TRUE(o.ok()) << o.error;
    EXPECT_EQ(o.exit_status, 0);
    EXPECT_EQ(o.output, "$HOME; echo no|a b|err\n");
}

TEST(RunProcess, ReportsAFailingExit) {
    auto o = RunProcess("sh", {"-c", "echo out; exit 3"}, 10s);
    EXPECT_FALSE(o.ok());
    EXPECT_TRUE(o.found);
    EXPECT_EQ(o.exit_status, 3);
    EXPECT_EQ(o.error, "exit status 3");
    EXPECT_EQ(o.output, "out\n");
}

TEST(RunProcess, ReportsAProgramMissingFromTheSearchPath) {
    auto o = RunProcess("no-such-program-for-tests", {}, 10s);
    EXPECT_FALSE(o.ok());
    EXPECT_FALSE(o.found);
    EXPECT_EQ(o.error, "exec: \"no-such-program-for-tests\": executable file not found in $PATH");
}

TEST(RunProcess, KillsTheProgramAndItsChildrenAtTheTimeLimit) {
    const auto started = std::chrono::steady_clock::now();
    // The background sleep keeps the output open; the whole group is killed.
    auto o = RunProcess("sh", {"-c", "sleep 30 & echo started; sleep 30"}, 300ms);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(o.ok());
    EXPECT_TRUE(o.timed_out);
    EXPECT_EQ(o.error, "killed after the time limit of 300ms");
    EXPECT_EQ(o.output, "started\n");
    EXPECT_LT(took, 20s);
}

TEST(RunProcess, AnExitedProgramIsDoneEvenWhenAChildKeepsTheOutputOpen) {
    auto o = RunProcess("sh", {"-c", "sleep 2 & echo done"}, 10s);
    EXPECT_TRUE(o.ok()) << o.error;
    EXPECT_FALSE(o.timed_out);
}

}  // namespace
}  // namespace pos::util
