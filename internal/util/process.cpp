/*
 * Starts a child with its output tied to a pipe, then alternates between asking whether it has
 * exited and reading what it wrote. The loop ends when the child is gone and the pipe has nothing
 * waiting, or at the deadline, when the child's process group is killed. The outcome is told
 * through the error text, which stays empty only for exit status 0.
 */
#include "internal/util/process.hpp"

#include "internal/util/fiber.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace pos::util {

namespace {

// Closes a descriptor once.
struct Fd {
    // -1 means nothing is held. A copy would close the same number a second time, so objects of
    // this type must not be copied.
    int fd = -1;
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

// The empty text for exit status 0 is what ProcessOutcome::ok() relies on. Signals other than
// SIGKILL appear by their short name, as in "signal: TERM".
std::string wait_text(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status) == 0 ? "" : "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        const char* name = sigabbrev_np(WTERMSIG(status));
        return std::string("signal: ") + (WTERMSIG(status) == SIGKILL ? "killed" : (name ? name : "unknown"));
    }
    return "unknown wait status";
}

}  // namespace

// RunProcess on the calling thread: waits for the child (up to the time limit).
static ProcessOutcome run_here(const std::string& program, const std::vector<std::string>& args,
                               std::chrono::milliseconds time_limit) {
    ProcessOutcome out;

    int pipe_fds[2];
    // With close-on-exec the child keeps only the copies made on 1 and 2, and programs started by
    // other threads do not inherit a write end that would hold off end of file.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        out.error = std::string("pipe: ") + std::strerror(errno);
        return out;
    }
    Fd read_end{pipe_fds[0]};
    Fd write_end{pipe_fds[1]};

    std::vector<std::string> argv_text;
    argv_text.reserve(args.size() + 1);
    argv_text.push_back(program);
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers reach into the strings of argv_text, so they are taken only once that vector
    // is complete.
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A program that reads its input meets end of file at once instead of waiting.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, write_end.fd, 1);
    posix_spawn_file_actions_adddup2(&actions, write_end.fd, 2);

    // Its own process group, so that a time-out ends every process it started.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Group 0 means a new group numbered like the child's pid, which the kill of -pid at the time
    // limit depends on.
    posix_spawnattr_setpgroup(&attr, 0);
    // Blocked and ignored signals survive an exec. The empty mask and the default actions keep the
    // child from inheriting the server's settings.
    sigset_t none, defaults;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigdefault(&attr, &defaults);

    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // While this process held a write end itself, the read end would never report end of file.
    write_end.reset();
    // posix_spawnp returns the error number rather than setting errno. There is no child to wait
    // for on this path.
    if (rc != 0) {
        if (rc == ENOENT) {
            out.found = false;
            out.error = "exec: \"" + program + "\": executable file not found in $PATH";
        } else {
            out.error = "fork/exec " + program + ": " + std::strerror(rc);
        }
        return out;
    }

    // Read until the program has exited and its output is drained (a helper it
    // left behind may hold the pipe open; the program's own exit decides), or
    // until the deadline.
    const auto deadline = std::chrono::steady_clock::now() + time_limit;
    char buf[8192];
    bool open = true;
    bool exited = false;
    int status = 0;
    while (true) {
        // Once reaped, the pid may be given to another process, so it must not be waited for
        // again.
        if (!exited) {
            const pid_t w = ::waitpid(pid, &status, WNOHANG);
            if (w == pid) exited = true;
        }
        if (exited && !open) break;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Only a child still running can time out; after its exit the remaining output is read
        // whatever the clock says.
        if (!exited && left.count() <= 0) {
            out.timed_out = true;
            break;
        }
        if (!open) {
            ::usleep(10'000);
            continue;
        }
        pollfd p{read_end.fd, POLLIN, 0};
        // The 50 ms cap brings the loop back to waitpid even when the child is silent. After the
        // exit the wait is 0, taking just what is already in the pipe.
        const int wait_ms = exited ? 0 : static_cast<int>(std::min<long long>(left.count(), 50));
        const int n = ::poll(&p, 1, wait_ms);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (exited) break;  // nothing more is waiting
            continue;
        }
        const ssize_t got = ::read(read_end.fd, buf, sizeof buf);
        if (got > 0) {
            out.output.append(buf, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            open = false;
        }
    }

    // The child has not been reaped here, so its pid and group number are still its own. The
    // blocking wait afterwards collects it, leaving no zombie.
    if (out.timed_out) {
        ::kill(-pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // Whole seconds are cut, not rounded: 1500 ms reads "1s", while 500 ms has no whole second
        // and reads "500ms".
        const auto secs = std::chrono::duration_cast<std::chrono::seconds>(time_limit).count();
        out.error = "killed after the time limit of " +
                    (secs > 0 ? std::to_string(secs) + "s" : std::to_string(time_limit.count()) + "ms");
        return out;
    }
    // After a death by signal exit_status keeps its -1, and the error text names the signal.
    if (WIFEXITED(status)) out.exit_status = WEXITSTATUS(status);
    out.error = wait_text(status);
    return out;
}

// A handler's fiber waits for the child on the blocking pool, so its I/O
// thread goes on serving other connections meanwhile.
ProcessOutcome RunProcess(const std::string& program, const std::vector<std::string>& args,
                          std::chrono::milliseconds time_limit) {
    return RunBlocking([&] { return run_here(program, args, time_limit); });
}

}  // namespace pos::util
