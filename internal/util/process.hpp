#pragma once
// Running an outside program as a child process: looked up on the search path,
// started with an argument array (never through a shell) in the server's
// working directory and environment, its standard output and standard error
// captured together, and killed with its whole process group when it runs
// past its time limit.

#include <chrono>
#include <string>
#include <vector>

namespace pos::util {

struct ProcessOutcome {
    bool found = true;          // false: not on the search path (nothing ran)
    bool timed_out = false;     // killed at the time limit
    int exit_status = -1;       // the exit code when it exited on its own, else -1
    std::string output;         // standard output and standard error as they came
    // Empty on success (exit status 0); otherwise what went wrong, as text:
    // "exec: \"<name>\": executable file not found in $PATH", "exit status 1",
    // "signal: killed", "killed after the time limit of 60s", ...
    std::string error;

    bool ok() const { return error.empty(); }
};

// program is looked up on PATH; args are the arguments after the program name.
ProcessOutcome RunProcess(const std::string& program, const std::vector<std::string>& args,
                          std::chrono::milliseconds time_limit);

}  // namespace pos::util
